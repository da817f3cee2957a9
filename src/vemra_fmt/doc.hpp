// The formatter's document: what the layout rules build instead of writing
// text. A document says what to print, where a line may or must break, what
// is indented, which alternatives exist and where alignment cells start;
// `print` fits it within the line width and aligns the cells.
//
// The author's line breaks are part of the document: a piece of source text
// (a Text or a Verbatim) carries the number of line breaks its author wrote
// before it (`breaks`: 0, 1, or 2 for an empty line before it), and the
// printer breaks the line there in every mode. Such a break goes where a
// Line or SoftLine right before it would break; where there is none, to the
// continuation indentation of its context (Cont, Hang, Indent, Anchor). The
// fits test reads past it onto the next line, so a group stays flat where
// every line the author made fits.
//
// Ownership: a Doc owns its children (a tree, moved, never shared), except
// the element list of a Fill, which is immutable and shared by copies. Text
// pieces are borrowed: a Text refers to bytes that must outlive every print
// of the document (the file's source text, or a string literal). Copies are
// explicit (`copy`), since a copy of a large body is rarely meant. A document
// and its copies belong to one thread. Documents built while an `Arena` is
// current live in it instead (see there).
//
// Nesting: copying and dropping a document walk it recursively, which the
// layout keeps bounded (documents nest as deep as the syntax tree, whose depth
// the parser limits); printing and measuring never recurse on it.
#pragma once

#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemra_fmt::doc {

// One later line of a Verbatim block.
struct VerbatimLine {
  enum class Kind : uint8_t {
    // A line re-indented with its block: `text` without its leading
    // whitespace, `indent` the display width of that whitespace in the source
    // (a tab to the next multiple of 8).
    Indented,
    // A line printed exactly as it stands after a bare line feed: the lines
    // of a token that spans lines (a block comment, a line continuation). A
    // carriage return ending the line before stays at that line's end.
    Raw,
  };
  Kind kind = Kind::Indented;
  std::string text;
  uint32_t indent = 0;  // Indented only

  static VerbatimLine indented(std::string text, uint32_t indent) { return {Kind::Indented, std::move(text), indent}; }
  static VerbatimLine raw(std::string text) { return {Kind::Raw, std::move(text), 0}; }
  friend bool operator==(const VerbatimLine&, const VerbatimLine&) = default;
};

// Text kept as written that may span lines, moved as a block.
struct Verbatim {
  std::string first;                // the first line, without its line end
  std::vector<VerbatimLine> lines;  // the later lines, in order
  // Lines ending in a define's line continuation whose backslashes the
  // printer lines up: 0 is `first`, k the k-th later line. Ascending.
  std::vector<uint64_t> backslashes;
  // Display column of the first token in its source line, and display width
  // of that line's leading whitespace (tabs to the next multiple of 8).
  uint32_t column = 0;
  uint32_t indent = 0;

  friend bool operator==(const Verbatim&, const Verbatim&) = default;
};

enum class Mode : uint8_t {
  Flat,   // Line prints a space, SoftLine nothing, every group inside is flat
  Break,  // Line and SoftLine break
};

// What one print needs. `newline` is the line end the printer writes ("\n" or
// "\r\n"); `indent` is one indentation step; `max_pad` the most spaces
// alignment adds to line up one column of a table that is not strict.
struct PrintOptions {
  std::string_view newline = "\n";
  uint64_t width = 100;
  uint64_t indent = 2;
  uint64_t max_pad = 12;
  // Bytes to make room for in the output at once: a guess at its size.
  uint64_t reserve = 0;
};

class Arena;

// The column index of a CellMark that marks a trailing comment: alignment
// treats it as the last column of its table.
inline constexpr uint64_t TRAILING = std::numeric_limits<uint64_t>::max();

class Doc {
 public:
  // The variants, in this order.
  enum class Kind : uint8_t {
    Text,        // a piece of text without line feed; empty prints nothing
    Space,       // one space, unless a space or line break is pending
    Line,        // a break in break mode, a Space in flat mode
    SoftLine,    // a break in break mode, nothing in flat mode
    HardLine,    // a break in every mode; consecutive breaks merge
    BlankLine,   // two breaks (one empty line) in every mode; merges likewise
    Group,       // flat if it and what follows up to the next break fit
    Indent,      // its lines one indentation step deeper
    ColumnZero,  // its lines at column 0, outside any hanging layout
    Hang,        // its later lines at the column where it starts, recorded as
                 // continuations of its first line for alignment to shift
    Prefer,      // the first alternative when it prints within the width in
                 // break mode and the rest of its line fits; else the second
    Fill,        // content, separator, content...: a separator breaks only
                 // where the content after it does not fit
    Table,       // an alignment table around the cells marked inside it
    CellMark,    // the start of an alignment cell of a column
    Concat,      // the documents one after another
    Verbatim,    // text kept as written, re-indented as a block
    Cont,        // lines its author broke inside it (not at a Line) one
                 // indentation step deeper than its indentation
    Anchor,      // its indentation is that of the line it starts on (or
                 // comes right after a break to), where that is deeper
  };

  // The empty Concat: prints nothing.
  Doc() = default;
  // Moves and drops are inline: documents are moved about a great deal,
  // and most of them own nothing.
  Doc(Doc&& other) noexcept
      : kind_(other.kind_),
        strict_(other.strict_),
        pooled_(other.pooled_),
        breaks_(other.breaks_),
        len_(other.len_),
        width_(other.width_),
        p_(other.p_) {
    other.forget();
  }
  Doc& operator=(Doc&& other) noexcept {
    if (this != &other) {
      if (owning()) release();
      kind_ = other.kind_;
      strict_ = other.strict_;
      pooled_ = other.pooled_;
      breaks_ = other.breaks_;
      len_ = other.len_;
      width_ = other.width_;
      p_ = other.p_;
      other.forget();
    }
    return *this;
  }
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;
  ~Doc() {
    if (owning()) release();
  }

  // A deep copy; a Fill's element list is shared, not copied.
  Doc copy() const;

  // A Text of borrowed bytes; its width is its number of characters (a tab
  // counts one). A line feed in it is a fatal internal error.
  static Doc text(std::string_view s);
  // One piece of source text: a Text when it holds no line feed, else a
  // Verbatim of its first line and Raw later lines (split at every line feed,
  // the piece after a final one kept even when empty), printed as written
  // from wherever it starts.
  static Doc token(std::string_view s);
  // The same, after `breaks` line breaks of its author's (0, 1, or 2 for an
  // empty line before it).
  static Doc token(std::string_view s, uint8_t breaks) {
    Doc d = token(s);
    d.breaks_ = breaks;
    return d;
  }
  // Spaces that, at the start of a line, count as its indentation.
  static Doc indentation(std::string_view spaces) {
    Doc d = text(spaces);
    d.strict_ = true;
    return d;
  }
  // An author's line breaks alone, before what follows.
  static Doc kept(uint8_t breaks) {
    if (breaks == 0) return Doc();
    Doc d(Kind::Text);
    d.p_.chars = "";
    d.breaks_ = breaks;
    return d;
  }
  static Doc space() { return Doc(Kind::Space); }
  static Doc line() { return Doc(Kind::Line); }
  static Doc soft_line() { return Doc(Kind::SoftLine); }
  static Doc hard_line() { return Doc(Kind::HardLine); }
  static Doc blank_line() { return Doc(Kind::BlankLine); }
  static Doc group(Doc d) { return boxed(Kind::Group, std::move(d)); }
  static Doc indent(Doc d) { return boxed(Kind::Indent, std::move(d)); }
  static Doc column_zero(Doc d) { return boxed(Kind::ColumnZero, std::move(d)); }
  static Doc hang(Doc d) { return boxed(Kind::Hang, std::move(d)); }
  // Lines its author broke inside `d` one step deeper than its indentation;
  // with `deeper` false, at its indentation.
  static Doc cont(Doc d, bool deeper = true) { return boxed(Kind::Cont, std::move(d)).with_strict(!deeper); }
  static Doc anchor(Doc d) { return boxed(Kind::Anchor, std::move(d)); }
  // An anchor only where a break is pending before it: after a Line that
  // broke, at that line's indentation; else where its context puts it.
  static Doc anchor_after_break(Doc d) { return boxed(Kind::Anchor, std::move(d)).with_strict(true); }
  static Doc prefer(Doc first, Doc second);
  // Alternating contents and separators, starting with a content.
  static Doc fill(std::vector<Doc> elements);
  // A table whose columns align across all rows (strict), or only within
  // runs of rows whose cells lie at most `max_pad` columns apart.
  static Doc table(Doc d, bool strict);
  static Doc strict_table(Doc d) { return table(std::move(d), true); }
  // A cell of column `column` (TRAILING for a trailing comment) in the
  // current row of the innermost table; ignored outside every table.
  static Doc cell_mark(uint64_t column);
  static Doc concat(std::vector<Doc> docs);
  // The same print as `concat`, in fewer nodes: empty Concats left out, and
  // a single document returned as it is.
  static Doc join(std::vector<Doc> docs);
  // The same, moving the documents out of `docs`.
  static Doc join(std::span<Doc> docs);
  // Whether this is a Concat of nothing, which prints nothing.
  bool empty() const { return kind_ == Kind::Concat && len_ == 0; }
  // Concat of the arguments, in order, as `join` leaves it: empty ones left
  // out, a single one itself. One allocation at most.
  template <class... D>
  static Doc cat(D&&... docs) {
    const uint32_t n = (0u + ... + (docs.empty() ? 0u : 1u));
    Doc out;
    if (n == 1) {
      ((docs.empty() ? void() : void(out = std::forward<D>(docs))), ...);
    } else if (n > 1) {
      out.p_.child = out.slots(n);
      out.len_ = n;
      Doc* at = out.p_.child;
      ((docs.empty() ? void() : out.put(at++, std::forward<D>(docs))), ...);
    }
    return out;
  }
  static Doc verbatim(Verbatim v);

  Kind kind() const { return kind_; }
  // Line breaks its author wrote before this Text or Verbatim.
  uint8_t breaks() const { return breaks_; }

  // The payload of each variant. Asking a document of another variant is a
  // fatal internal error.
  std::string_view text() const;          // Text
  uint64_t width() const;                 // Text: its characters
  const Doc& child() const;               // Group, Indent, ColumnZero, Hang, Table, Cont, Anchor
  const Doc& first() const;               // Prefer
  const Doc& second() const;              // Prefer
  std::span<const Doc> elements() const;  // Fill, Concat
  bool strict() const;                    // Table
  uint64_t column() const;                // CellMark
  const Verbatim& verbatim() const;       // Verbatim

 private:
  friend class Printer;
  friend class Arena;
  struct FillList;

  explicit Doc(Kind k) : kind_(k) {}
  static Doc boxed(Kind k, Doc d);
  // Room for `n` children of this Concat or Prefer, constructed by `put`:
  // from the current arena, which makes this document pooled, else from the
  // heap.
  inline Doc* slots(uint32_t n);
  // Moves `child` into a slot.
  void put(Doc* slot, Doc&& child) const {
    adopt(child);
    new (slot) Doc(std::move(child));
  }
  // Checks a child this document takes: a pooled document frees nothing,
  // so it must not take one that owns heap memory.
  void adopt(const Doc& child) const {
    if (pooled_ && child.owning()) foreign();
  }
  [[noreturn]] static void foreign();
  Doc with_strict(bool strict) && {
    strict_ = strict;
    return std::move(*this);
  }
  // The kinds that own one child.
  static constexpr bool boxes(Kind k) {
    return (k >= Kind::Group && k <= Kind::Hang) || k == Kind::Table || k == Kind::Cont || k == Kind::Anchor;
  }
  // Whether dropping this document frees anything.
  bool owning() const noexcept {
    if (pooled_) return false;
    switch (kind_) {
      case Kind::Concat:
      case Kind::Prefer: return p_.child != nullptr;
      case Kind::Text:
      case Kind::Space:
      case Kind::Line:
      case Kind::SoftLine:
      case Kind::HardLine:
      case Kind::BlankLine:
      case Kind::CellMark: return false;
      default: return true;
    }
  }
  // Becomes the empty Concat without freeing anything.
  void forget() noexcept {
    kind_ = Kind::Concat;
    len_ = 0;
    p_.child = nullptr;
  }
  void release() noexcept;
  [[noreturn]] void wrong(std::string_view asked) const;

  // Unchecked access for the printer, which switches on the kind first.
  inline std::span<const Doc> items() const;

  Kind kind_ = Kind::Concat;
  bool strict_ = false;  // Table; Cont: breaks at its own indentation; Text: indentation;
                         // Anchor: only after a pending break
  bool pooled_ = false;  // its parts are in an arena, which frees them
  uint8_t breaks_ = 0;   // Text, Verbatim: the author's line breaks before it
  uint32_t len_ = 0;     // Text: bytes; Concat: elements; Prefer: 2
  uint32_t width_ = 0;   // Text: characters
  // Trivially copyable: moving a document copies the union whole.
  union Payload {
    const char* chars = nullptr;  // Text
    Doc* child;                   // Group .. Hang, Table: one; Prefer, Concat:
                                  // an array of `len_` (null when empty)
    FillList* fill;               // Fill: shared, counted
    Verbatim* verbatim;           // Verbatim
    uint64_t column;              // CellMark
  } p_;
};

struct Doc::FillList {
  std::vector<Doc> elements;
  uint32_t refs = 1;
};

class Arena {
 public:
  // Becomes the thread's current arena.
  Arena();
  // The arena current before this one is current again.
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // The thread's current arena; none outside every arena.
  static Arena* current() { return current_; }

 private:
  friend class Doc;
  struct Block;

  // `bytes` of memory aligned for any part of a document.
  void* allocate(size_t bytes) {
    bytes = (bytes + 15) & ~size_t{15};
    if (static_cast<size_t>(end_ - at_) < bytes) grow(bytes);
    void* p = at_;
    at_ += bytes;
    return p;
  }
  void grow(size_t bytes);

  static inline thread_local Arena* current_ = nullptr;
  Arena* previous_;
  Block* blocks_ = nullptr;
  char* at_ = nullptr;
  char* end_ = nullptr;
  // Parts with destructors to run when the arena goes.
  std::vector<Verbatim*> verbatims_;
  std::vector<Doc::FillList*> fills_;
};

Doc* Doc::slots(uint32_t n) {
  Arena* a = Arena::current();
  if (!a) return static_cast<Doc*>(::operator new(n * sizeof(Doc)));
  pooled_ = true;
  return static_cast<Doc*>(a->allocate(n * sizeof(Doc)));
}

std::span<const Doc> Doc::items() const {
  if (kind_ == Kind::Fill) return p_.fill->elements;
  return {p_.child, len_};
}

// The formatted text of `doc`: printed within `options.width` where it can
// be, with the cells of its tables aligned. Ends in exactly one line end
// unless nothing was printed. Never fails; a line that cannot fit is longer.
std::string print(const Doc& doc, const PrintOptions& options);

}  // namespace vemra_fmt::doc
