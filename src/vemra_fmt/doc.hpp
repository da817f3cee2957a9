// The formatter's document: what the layout rules build instead of writing
// text. A document says what to print, where a line may or must break, what
// is indented, which alternatives exist and where alignment cells start;
// `print` fits it within the line width and aligns the cells.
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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vemra_fmt/reading.hpp"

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
  // The text is a token that ends its line (an escaped name takes in the
  // line break after it): what follows is indented as after a line break.
  bool ends_line = false;
  // The text is comments: a later line already past the width where it was
  // written passes it wherever it goes, so no code breaks for a comment.
  // The later lines of any other block fit or not where they would print.
  bool comments = false;
  // The text is an argument of a macro call: its later lines stand no
  // further left than a break of its argument list puts the others.
  bool argument = false;
  // Its later lines keep their places relative to its first line's
  // indentation, wherever its first token lands: a list kept as written
  // whose parenthesis the layout moves onto the line before.
  bool from_line = false;
  // For each of `backslashes`, the display column its backslash stood at as
  // written where its author padded it there (two blank characters or more
  // before it),
  // else 0: a run of lines whose padded backslashes stood in one column
  // keeps that column, which may line them up with other defines'.
  std::vector<uint32_t> backslash_columns = {};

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

// What a CellMark marks: where a cell of a table starts, or a fact of the
// row it stands in that alignment needs.
struct Mark {
  enum class Kind : uint8_t {
    // The start of a cell of column `column`; among the argument columns of
    // a run of macro calls, of the run's macro number `macro` (argument
    // columns line up only among calls of one macro).
    Cell,
    // A comment trailing the row: the table's last column.
    Trailing,
    // Where a row starts (before the first token of an item). Cells of the
    // same table on later lines of that row, other than trailing comments,
    // are not padded: padding there would line up with cells the row does
    // not have on its first line, and reads as a stray gap.
    Row,
    // Where the row the last Row mark started ends. A comment trailing one
    // of its earlier lines (inside a broken argument list, say) is not lined
    // up: trailing comments line up only at the ends of rows.
    RowEnd,
    // After a Row mark: which column of the row is its main one (`column`:
    // the declared names, the operator of an assignment), and in which of
    // the sub-tables of its run the author lined that column up (`sub`,
    // counted from 1; LONE for a row the author lined up with no other, 0
    // for one whose main column is not on its first line). Alignment keeps
    // the sub-tables apart; a row in none keeps its main column and the
    // later ones as printed unless it lies close to one.
    Main,
    // After a Row mark: the row's first line was already past the width as
    // written, so padding may push its trailing comment past it, as its
    // author's did. A row that fitted as written lines up only as far as its
    // whole line, comment and all, still fits.
    WideAsWritten,
    // Made by the printer at each Row mark, on the row's first line: where
    // the rows of a table start, those with no cell on that line too.
    RowStart,
    // Before a token its author lined up by hand (runs::Reading::lined):
    // the cells that start with it are lined (align::Cell::lined).
    Lined,
  };
  // No initializers: a mark lives in a document's payload union. Made by
  // the functions below.
  Kind kind;
  // Main: a comment line stands right above the row as written, and its
  // author lined up the rows below it apart from those above (the rows of
  // sub-tables apart on either side of it stay apart). Trailing: the
  // comment heads a comment column (column_head).
  bool below_comment;
  // Main: its author lined the row's main column up with the row's before
  // or after it. Trailing: its author lined the comment up with a
  // neighbour's.
  bool beside;
  // Cell: the macros of a run past the 255th share the last number.
  uint8_t macro;
  uint16_t column;  // Cell, Main
  uint16_t sub;     // Main

  static constexpr Mark cell(uint16_t column, uint16_t macro = 0) {
    return {Kind::Cell, false, false, static_cast<uint8_t>(macro < UINT8_MAX ? macro : UINT8_MAX), column, 0};
  }
  static constexpr Mark trailing() { return {Kind::Trailing, false, false, 0, 0, 0}; }
  static constexpr Mark row() { return {Kind::Row, false, false, 0, 0, 0}; }
  static constexpr Mark row_end() { return {Kind::RowEnd, false, false, 0, 0, 0}; }
  static constexpr Mark main(uint16_t column, uint16_t sub, bool below_comment = false, bool beside = false) {
    return {Kind::Main, below_comment, beside, 0, column, sub};
  }
  static constexpr Mark wide_as_written() { return {Kind::WideAsWritten, false, false, 0, 0, 0}; }
  static constexpr Mark lined() { return {Kind::Lined, false, false, 0, 0, 0}; }
  // A trailing comment its author lined up with one on the line above or
  // below: the printer records it as a plain Trailing cell that is lined
  // (align::Cell::lined).
  static constexpr Mark trailing_lined() { return {Kind::Trailing, false, true, 0, 0, 0}; }
  // A comment on a line of its own that heads the column of the comments
  // trailing the lines below it, as its author set it: it lines up with
  // them. Recorded as a plain Trailing cell.
  static constexpr Mark column_head() { return {Kind::Trailing, true, false, 0, 0, 0}; }

  // Cells in their order along a row: by macro, then column; trailing
  // comments last. The flags of a row's main mark come last: cells never
  // carry them, and most comparisons end at the column.
  [[gnu::always_inline]] friend constexpr std::strong_ordering operator<=>(const Mark& a, const Mark& b) {
    if (a.kind != b.kind) return a.kind <=> b.kind;
    if (a.macro != b.macro) return a.macro <=> b.macro;
    if (a.column != b.column) return a.column <=> b.column;
    if (a.sub != b.sub) return a.sub <=> b.sub;
    if (a.below_comment != b.below_comment) return a.below_comment <=> b.below_comment;
    return a.beside <=> b.beside;
  }
  [[gnu::always_inline]] friend constexpr bool operator==(const Mark& a, const Mark& b) {
    return a.column == b.column && a.kind == b.kind && a.macro == b.macro && a.sub == b.sub &&
           a.below_comment == b.below_comment && a.beside == b.beside;
  }
};
static_assert(sizeof(Mark) == 8 && std::is_trivial_v<Mark>, "a mark lives in a document's payload union");
// The sub-table of a Main mark whose row the author lined up with no other;
// sub-tables are numbered below it.
inline constexpr uint16_t LONE = reading::LONE;

// The columns of the tables of declarations, ports and parameters, in their
// order along a row: what the layout rules mark and alignment reads.
namespace column {
inline constexpr uint16_t KEYWORDS = 0;    // after the attributes and keywords
inline constexpr uint16_t DIMENSIONS = 1;  // before packed dimensions the author set apart from their type
inline constexpr uint16_t NAMES = 2;       // after the type, before the declared names
inline constexpr uint16_t VALUE = 3;       // after a name, before its `=`
// The operator of an immediate assertion's condition, and its `else`.
inline constexpr uint16_t OPERATOR = 4;
inline constexpr uint16_t ELSE = 5;
// The second of several declared names, after the first one's comma.
inline constexpr uint16_t SECOND_NAME = 6;
// The unpacked dimensions after a declared name, which the layout glues to
// the name where the author did not set them apart in a column.
inline constexpr uint16_t UNPACKED = 7;
// The arguments of a macro call in a run, after the first: one column each
// from here on, past every column of the other rows (Mark::macro tells the
// macros of the run apart).
inline constexpr uint16_t ARGUMENTS = 16;
// Tokens inside values that their author lined up with those of the rows
// around (runs::Reading::operands): one column each from here on, in the
// order they stand along the rows.
inline constexpr uint16_t OPERANDS = 4096;
}  // namespace column

// How a table lines up: the reading of the author's layout it was made
// from, carried to alignment by name.
struct TableReading {
  // Its columns line up whatever the padding (the author lined it up by
  // hand); else a column lines up only when no cell moves more than
  // `max_pad` columns.
  bool strict : 1 = false;
  // Only its trailing comments line up.
  bool comments_only : 1 = false;
  // The author lined up column::DIMENSIONS (packed dimensions set apart
  // from their type). Where no cell of it is padded, the column reads as
  // not lined up on the next pass: the table lines up as if it had no
  // cells.
  bool lined_second : 1 = false;
  // The author lined up the main column, which lines up only where the
  // author did so (the statements of case items, the names of typedefs).
  // Where no cell of it is padded, it reads as not lined up on the next
  // pass: only the trailing comments line up.
  bool lined_main : 1 = false;
  // Its code lines up only where the author lined it up by hand (a list the
  // layout would not put one entry per line): once its output reads as not,
  // only the trailing comments line up.
  bool hand_only : 1 = false;
  // The author lined up column::VALUE (the `=` of declarations, whose values
  // the rules line up only where the author did). Where no cell of it is
  // padded, the column reads as not lined up on the next pass: it is left
  // as printed.
  bool lined_value : 1 = false;
  // Likewise column::SECOND_NAME, the second of several declared names.
  bool lined_names : 1 = false;
  // Its rows line up across the empty lines between them, as one group.
  bool across_blocks : 1 = false;
  // Likewise column::UNPACKED, set apart from the names.
  bool lined_unpacked : 1 = false;
  // It is strict where its author lined it up by hand (not by rule, as the
  // connections of an instance are): when strict, a column whose cells its
  // author lined up (align::Cell::lined) stands where they stand, and the
  // others join it where they stand left of it.
  bool by_hand : 1 = false;
  // With across_blocks: the author lined up the groups on both sides of
  // every empty line between its rows, each read on its own (the
  // assignments of a body), not the list as a whole (a port list).
  bool every_block : 1 = false;
  // With by_hand: the author wrote every `=` of a value (column::VALUE) one
  // blank after what precedes it. Where it would pad one more than
  // `max_pad`, that column lines up as in a table lined up by rule: not.
  bool unpadded_values : 1 = false;
  // The rows of a chain its author lined up in columns: its trailing
  // comments line up only along with its columns inside values. Where
  // those are given up, the next pass reads no table: nothing lines up.
  bool chain_rows : 1 = false;

  friend bool operator==(const TableReading&, const TableReading&) = default;
};
static_assert(sizeof(TableReading) == 2, "a table's reading fits its document's flags");

// The flag of a Group made by `Doc::whole_group`.
inline constexpr uint8_t WHOLE = 1;
// The flag of a Group made by `Doc::group_with_comments`.
inline constexpr uint8_t WITH_COMMENTS = 2;
// The flag of a Group made by `Doc::one_line_group`.
inline constexpr uint8_t ONE_LINE = 4;
// Flags added to a Group by `Doc::linked`: the group that leads, and the
// one that follows it.
inline constexpr uint8_t LEADS = 8;
inline constexpr uint8_t FOLLOWS = 16;
// The flag of a Prefer made by `Doc::prefer_first_line`.
inline constexpr uint8_t FIRST_LINE = 1;
// The flag of a Prefer made by `Doc::prefer_at_any_depth`.
inline constexpr uint8_t ANY_DEPTH = 2;
// The flag of a Prefer made by `Doc::prefer_no_longer`.
inline constexpr uint8_t NO_LONGER = 3;
// The flag of a Text made by `Doc::ends_item`.
inline constexpr uint8_t ENDS_ITEM = 1;
// The flag of a Text made by `Doc::indentation`.
inline constexpr uint8_t INDENTATION = 2;
// The flag of a Text made by `Doc::ends_item` with `fitted`.
inline constexpr uint8_t ENDS_FITTED_ITEM = 4;
// The flag of a Text made by `Doc::starts_line`.
inline constexpr uint8_t STARTED_LINE = 8;
// The flag of a HardLine or SoftLine made by `Doc::hard_line_measured_past`
// or `Doc::soft_line_measured_past`.
inline constexpr uint8_t MEASURED_PAST = 1;
// The flag of a BlankLine made by `Doc::blank_line_within`.
inline constexpr uint8_t WITHIN_BLOCK = 1;

class Doc {
 public:
  // The sixteen variants, in this order.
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
  };

  // The empty Concat: prints nothing.
  Doc() = default;
  // Moves and drops are inline: documents are moved about a great deal,
  // and most of them own nothing.
  Doc(Doc&& other) noexcept
      : kind_(other.kind_),
        flags_(other.flags_),
        pooled_(other.pooled_),
        len_(other.len_),
        width_(other.width_),
        p_(other.p_) {
    other.forget();
  }
  Doc& operator=(Doc&& other) noexcept {
    if (this != &other) {
      if (owning()) release();
      kind_ = other.kind_;
      flags_ = other.flags_;
      pooled_ = other.pooled_;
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
  static Doc space() { return Doc(Kind::Space); }
  // `n` spaces (at most 64) that, written at the start of a line, count as
  // part of its indentation: what is kept as written re-indents from them.
  static Doc indentation(uint64_t n);
  static Doc line() { return Doc(Kind::Line); }
  static Doc soft_line() { return Doc(Kind::SoftLine); }
  static Doc hard_line() { return Doc(Kind::HardLine); }
  // A HardLine that the fits test reads past, as if what follows it stood
  // on its line: the break after the opening bracket of a list kept one
  // entry per line, measured as the list filled would be, so that a second
  // pass, finding it one per line, judges the line before it alike.
  static Doc hard_line_measured_past() { return Doc(Kind::HardLine).with_flags(MEASURED_PAST); }
  // A SoftLine that the fits test reads past likewise: the break after the
  // opening bracket of a list kept in its author's rows, measured as the
  // list filled after its bracket would be.
  static Doc soft_line_measured_past() { return Doc(Kind::SoftLine).with_flags(MEASURED_PAST); }
  static Doc blank_line() { return Doc(Kind::BlankLine); }
  // An empty line inside a block of a table: the rows on both sides line
  // up as one group, as their author lined them up across it.
  static Doc blank_line_within() { return Doc(Kind::BlankLine).with_flags(WITHIN_BLOCK); }
  static Doc group(Doc d) { return boxed(Kind::Group, std::move(d)); }
  // A Group that the fits test of a group before it measures flat, as one
  // piece: that group breaks rather than leave this one to break for it.
  static Doc whole_group(Doc d) { return group(std::move(d)).with_flags(WHOLE); }
  // A Group that breaks where the comments trailing its line do not fit
  // either: any other group that fits but for them stays flat, as no code
  // breaks for a comment. For a break its author made, which joining would
  // push a comment past the width.
  static Doc group_with_comments(Doc d) { return group(std::move(d)).with_flags(WITH_COMMENTS); }
  // A Group that the trial print of a Prefer's first alternative must print
  // flat: where it would break, that alternative does not fit. Printed for
  // real, a Group.
  static Doc one_line_group(Doc d) { return group(std::move(d)).with_flags(ONE_LINE); }
  // A comment that trails the end of an item (a declaration, a statement,
  // an entry of a list), as opposed to one inside an expression: a group
  // that fits but for it stays flat, as no code breaks for its trailing
  // comment. With `fitted` (the line its author wrote it on fitted the
  // width), the group breaks where its broken form then fits, comment and
  // all: a layout does not push past the width what fitted there. Other
  // documents come back as they are.
  static Doc ends_item(Doc comment, bool fitted = false) {
    if (comment.kind_ == Kind::Text || comment.kind_ == Kind::Verbatim)
      comment.flags_ = fitted ? ENDS_FITTED_ITEM : ENDS_ITEM;
    return comment;
  }
  // A token its author started a line with: where a group fits but for a
  // comment that fitted as written, the group breaks only where its author
  // broke it. Other documents come back as they are.
  static Doc starts_line(Doc token) {
    if (token.kind_ == Kind::Text) token.flags_ = STARTED_LINE;
    return token;
  }
  // A Group (else the document as it is) linked to another: where the
  // group flagged LEADS breaks, the next group flagged FOLLOWS breaks too,
  // as the two branches of an `if` its author broke alike.
  static Doc linked(Doc d, uint8_t link) {
    if (d.kind_ == Kind::Group) d.flags_ |= link;
    return d;
  }
  [[gnu::always_inline]] static Doc indent(Doc d) { return boxed(Kind::Indent, std::move(d)); }
  static Doc column_zero(Doc d) { return boxed(Kind::ColumnZero, std::move(d)); }
  static Doc hang(Doc d) { return boxed(Kind::Hang, std::move(d)); }
  static Doc prefer(Doc first, Doc second);
  // A Prefer whose first alternative is taken when its trial print fits up
  // to its first line break (where its later lines may go, they went in the
  // second alternative too).
  static Doc prefer_first_line(Doc first, Doc second) {
    return prefer(std::move(first), std::move(second)).with_flags(FIRST_LINE);
  }
  // A Prefer whose first alternative is taken wherever its lines fit, a line
  // hung past half the width included.
  static Doc prefer_at_any_depth(Doc first, Doc second) {
    return prefer(std::move(first), std::move(second)).with_flags(ANY_DEPTH);
  }
  // A Prefer whose first alternative is taken where it prints within the
  // width on no more lines than the second.
  static Doc prefer_no_longer(Doc first, Doc second) {
    return prefer(std::move(first), std::move(second)).with_flags(NO_LONGER);
  }
  // Alternating contents and separators, starting with a content.
  static Doc fill(std::vector<Doc> elements);
  // `d` as a fill of one element: it prints as `d`, and its copies share
  // `d`, so that the alternatives of a Prefer may both hold it cheaply.
  static Doc shared(Doc d) {
    std::vector<Doc> one;
    one.push_back(std::move(d));
    return fill(std::move(one));
  }
  // A table that lines up as its reading says.
  static Doc table(Doc d, TableReading reading);
  static Doc strict_table(Doc d) { return table(std::move(d), TableReading{.strict = true}); }
  // A table that lines up only the comments trailing its rows.
  static Doc comments_table(Doc d) { return table(std::move(d), TableReading{.comments_only = true}); }
  // A mark in the current row of the innermost table; ignored outside every
  // table.
  static Doc cell_mark(Mark mark);
  // A cell of column `column`.
  static Doc cell_mark(uint16_t column) { return cell_mark(Mark::cell(column)); }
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

  // The payload of each variant. Asking a document of another variant is a
  // fatal internal error.
  std::string_view text() const;          // Text
  uint64_t width() const;                 // Text: its characters
  const Doc& child() const;               // Group, Indent, ColumnZero, Hang, Table
  const Doc& first() const;               // Prefer
  const Doc& second() const;              // Prefer
  std::span<const Doc> elements() const;  // Fill, Concat
  bool strict() const;                    // Table
  TableReading reading() const;           // Table
  Mark mark() const;                      // CellMark
  const Verbatim& verbatim() const;       // Verbatim

 private:
  friend class Printer;
  friend class Arena;
  friend std::optional<uint64_t> flat_width(const Doc& doc);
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
  Doc with_flags(uint16_t flags) && {
    flags_ = flags;
    return std::move(*this);
  }
  // The kinds that own one child.
  static constexpr bool boxes(Kind k) { return (k >= Kind::Group && k <= Kind::Hang) || k == Kind::Table; }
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
  // Table: its TableReading; Group: WHOLE, WITH_COMMENTS, ONE_LINE or none,
  // with LEADS or FOLLOWS;
  // Text: ENDS_ITEM, ENDS_FITTED_ITEM, INDENTATION, STARTED_LINE or none; Prefer: FIRST_LINE, ANY_DEPTH, NO_LONGER or
  // none; HardLine, SoftLine: MEASURED_PAST or none.
  uint16_t flags_ = 0;
  bool pooled_ = false;  // its parts are in an arena, which frees them
  uint32_t len_ = 0;     // Text: bytes; Concat: elements; Prefer: 2
  uint32_t width_ = 0;   // Text: characters
  // Trivially copyable: moving a document copies the union whole.
  union Payload {
    const char* chars = nullptr;  // Text
    Doc* child;                   // Group .. Hang, Table: one; Prefer, Concat:
                                  // an array of `len_` (null when empty)
    FillList* fill;               // Fill: shared, counted
    Verbatim* verbatim;           // Verbatim
    Mark mark;                    // CellMark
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

// The characters of `doc` printed flat on one line, from its first text to
// its last; none when it holds a hard line, an empty line or a block of
// several lines.
std::optional<uint64_t> flat_width(const Doc& doc);

// The formatted text of `doc`: printed within `options.width` where it can
// be, with the cells of its tables aligned. Ends in exactly one line end
// unless nothing was printed. Never fails; a line that cannot fit is longer.
// A row its author broke that prints joined and so leaves its table, being
// too wide once padded, prints again broken where its author broke it,
// where it then stays in the table.
std::string print(const Doc& doc, const PrintOptions& options);

}  // namespace vemra_fmt::doc
