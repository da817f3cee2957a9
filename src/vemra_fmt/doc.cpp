/*
 * Builds documents, reads their payloads and manages the per-thread arena they may live in. Each
 * constructor that needs storage takes it from the current Arena, marking the document pooled so
 * that dropping it frees nothing, or else from the heap, where `release` frees it. `copy` rebuilds
 * a tree recursively in whichever storage is current, sharing a Fill's list. Every accessor checks
 * the kind first and reports a wrong request as a fatal internal error naming the variant. The
 * Arena bump-allocates from a chain of blocks and runs the destructors of the Verbatim and
 * FillList parts placed in it when it goes.
 */
#include "vemra_fmt/doc.hpp"

#include <bit>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "vemra_fmt/width.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::doc {

namespace {

std::string_view name(Doc::Kind k) {
  // Indexed by the kind's numeric value, so the order here must follow the enum's.
  static constexpr std::string_view NAMES[] = {"Text",  "Space",    "Line",       "SoftLine", "HardLine", "BlankLine",
                                               "Group", "Indent",   "ColumnZero", "Hang",     "Prefer",   "Fill",
                                               "Table", "CellMark", "Concat",     "Verbatim"};
  return NAMES[static_cast<size_t>(k)];
}

}  // namespace

struct Arena::Block {
  Block* previous;
};

// Arenas nest as a per-thread stack: each remembers the one current before it and restores it on
// destruction, so they must end in reverse order of creation.
Arena::Arena() : previous_(current_) { current_ = this; }

Arena::~Arena() {
  current_ = previous_;
  // Freeing the blocks runs no destructors, so the parts that own strings or vectors are destroyed
  // first; the Docs in arena slots own nothing, since `adopt` refused any that did.
  for (Verbatim* v : verbatims_) v->~Verbatim();
  for (Doc::FillList* f : fills_) f->~FillList();
  while (blocks_) {
    Block* b = blocks_;
    blocks_ = b->previous;
    ::operator delete(b);
  }
}

void Arena::grow(size_t bytes) {
  // Blocks double up to 1 MiB: small files take little, large ones few blocks.
  static constexpr size_t HEAD = (sizeof(Block) + 15) & ~size_t{15};
  // The first block is 16 KiB; each later one is twice the size of the newest block, capped at 1
  // MiB: 16, 32, 64, … 1024 KiB.
  size_t size =
      blocks_ ? std::min<size_t>(2 * static_cast<size_t>(end_ - reinterpret_cast<char*>(blocks_)), size_t{1} << 20)
              : size_t{16} << 10;
  // A request larger than the planned block gets a block just big enough for it.
  size = std::max(size, HEAD + bytes);
  auto* b = static_cast<Block*>(::operator new(size));
  b->previous = blocks_;
  blocks_ = b;
  at_ = reinterpret_cast<char*>(b) + HEAD;
  end_ = reinterpret_cast<char*>(b) + size;
}

void Doc::foreign() {
  vemra_text::fatal::internal_error("a document built in an arena was given one built outside it");
}

void Doc::release() noexcept {
  // Only reached when `owning()` holds. Child arrays came from `::operator new` in `slots`, so
  // their elements are destroyed by hand and the memory is freed to match.
  if (boxes(kind_)) {
    delete p_.child;
  } else if (kind_ == Kind::Prefer || kind_ == Kind::Concat) {
    for (uint32_t i = 0; i < len_; ++i) p_.child[i].~Doc();
    ::operator delete(p_.child);
  } else if (kind_ == Kind::Fill) {
    if (--p_.fill->refs == 0) delete p_.fill;
  } else if (kind_ == Kind::Verbatim) {
    delete p_.verbatim;
  }
  forget();
}

Doc Doc::copy() const {
  // Boxed and Verbatim copies go through their constructors, so they land in the current arena
  // when there is one.
  if (boxes(kind_)) return boxed(kind_, p_.child->copy()).with_flags(flags_);
  if (kind_ == Kind::Verbatim) return verbatim(Verbatim(*p_.verbatim));
  Doc d(kind_);
  d.flags_ = flags_;
  d.len_ = len_;
  d.width_ = width_;
  // Copying the union keeps a Text's bytes, a CellMark's column and a Fill's list; a Concat or
  // Prefer replaces the child pointer below.
  d.p_ = p_;
  if (kind_ == Kind::Prefer || kind_ == Kind::Concat) {
    d.p_.child = len_ ? d.slots(len_) : nullptr;
    for (uint32_t i = 0; i < len_; ++i) d.put(d.p_.child + i, p_.child[i].copy());
  } else if (kind_ == Kind::Fill) {
    // The list is shared: a pooled one lives as long as its arena.
    d.pooled_ = pooled_;
    // Only heap lists are counted; the arena destroys pooled lists itself.
    if (!pooled_) ++p_.fill->refs;
  }
  return d;
}

Doc Doc::text(std::string_view s) {
  if (s.find('\n') != std::string_view::npos) vemra_text::fatal::internal_error("a Text document holds a line feed");
  Doc d(Kind::Text);
  d.p_.chars = s.data();
  d.len_ = static_cast<uint32_t>(s.size());
  d.width_ = static_cast<uint32_t>(width::chars(s));
  return d;
}

Doc Doc::token(std::string_view s) {
  const auto text = [&](uint64_t chars) {
    Doc d(Kind::Text);
    d.p_.chars = s.data();
    d.len_ = static_cast<uint32_t>(s.size());
    d.width_ = static_cast<uint32_t>(chars);
    return d;
  };
  // Most tokens are short and plain ASCII: eight bytes at a time tell
  // whether one is a line feed or starts no character of its own.
  if (s.size() <= 32) {
    // XOR with FEEDS turns each line-feed byte into zero, and (x - ONES) & ~x sets the high bit of
    // a word's bytes only when one of them is zero; `high` collects every byte, so any byte of
    // 0x80 or more shows in its top bit.
    constexpr uint64_t ONES = 0x0101010101010101, HIGH = 0x8080808080808080, FEEDS = ONES * '\n';
    uint64_t high = 0, feeds = 0;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      const uint64_t x = w ^ FEEDS;
      high |= w;
      feeds |= (x - ONES) & ~x;
    }
    bool feed = (feeds & HIGH) != 0;
    bool plain = (high & HIGH) == 0;
    // The last size % 8 bytes are checked one at a time; tokens over 32 bytes skip the word test
    // and take the search below.
    for (; i < s.size(); ++i) {
      feed = feed || s[i] == '\n';
      plain = plain && static_cast<unsigned char>(s[i]) < 0x80;
    }
    if (!feed) {
      if (plain) return text(s.size());
      return text(width::chars(s));
    }
  }
  size_t lf = s.find('\n');
  if (lf == std::string_view::npos) return text(width::chars(s));
  Verbatim v;
  v.first = std::string(s.substr(0, lf));
  // Splits at every line feed: "a\nb\n" gives first "a" and the raw lines "b" and "", the empty
  // piece after the final feed kept.
  while (lf != std::string_view::npos) {
    s.remove_prefix(lf + 1);
    lf = s.find('\n');
    v.lines.push_back(VerbatimLine::raw(std::string(s.substr(0, lf))));
  }
  return verbatim(std::move(v));
}

Doc Doc::boxed(Kind k, Doc d) {
  Doc out(k);
  if (Arena* a = Arena::current()) {
    out.pooled_ = true;
    // A pooled box never frees its child, so a child that owns heap memory is a fatal error here
    // instead of a leak.
    out.adopt(d);
    out.p_.child = new (a->allocate(sizeof(Doc))) Doc(std::move(d));
  } else {
    out.p_.child = new Doc(std::move(d));
  }
  return out;
}

Doc Doc::prefer(Doc first, Doc second) {
  Doc out(Kind::Prefer);
  out.len_ = 2;
  out.p_.child = out.slots(2);
  out.put(out.p_.child, std::move(first));
  out.put(out.p_.child + 1, std::move(second));
  return out;
}

Doc Doc::fill(std::vector<Doc> elements) {
  Doc out(Kind::Fill);
  if (Arena* a = Arena::current()) {
    out.pooled_ = true;
    for (const Doc& e : elements) out.adopt(e);
    out.p_.fill = new (a->allocate(sizeof(FillList))) FillList{std::move(elements)};
    // Recorded so that the arena's destructor frees the list's vector.
    a->fills_.push_back(out.p_.fill);
  } else {
    out.p_.fill = new FillList{std::move(elements)};
  }
  return out;
}

Doc Doc::indentation(uint64_t n) {
  static constexpr std::string_view SPACES = "                                                                ";
  // Counts above the length of SPACES are capped to it.
  Doc out = text(SPACES.substr(0, std::min<uint64_t>(n, SPACES.size())));
  out.flags_ = INDENTATION;
  return out;
}

Doc Doc::table(Doc d, TableReading reading) {
  return boxed(Kind::Table, std::move(d)).with_flags(std::bit_cast<uint16_t>(reading));
}

Doc Doc::cell_mark(Mark mark) {
  Doc out(Kind::CellMark);
  out.p_.mark = mark;
  return out;
}

Doc Doc::concat(std::vector<Doc> docs) {
  Doc out(Kind::Concat);
  // No elements gives the empty Concat with no allocation.
  if (docs.empty()) return out;
  out.p_.child = out.slots(static_cast<uint32_t>(docs.size()));
  out.len_ = static_cast<uint32_t>(docs.size());
  for (size_t i = 0; i < docs.size(); ++i) out.put(out.p_.child + i, std::move(docs[i]));
  return out;
}

Doc Doc::join(std::vector<Doc> docs) { return join(std::span<Doc>(docs)); }

Doc Doc::join(std::span<Doc> docs) {
  uint32_t kept = 0;
  // Counts the non-empty documents first so that exactly that many slots are taken; the moved-from
  // entries are left in `docs` as empty Concats.
  for (const Doc& d : docs) kept += !d.empty();
  Doc out;
  if (kept == 0) return out;
  if (kept == 1) {
    for (Doc& d : docs)
      if (!d.empty()) return std::move(d);
  }
  out.p_.child = out.slots(kept);
  out.len_ = kept;
  Doc* at = out.p_.child;
  for (Doc& d : docs)
    if (!d.empty()) out.put(at++, std::move(d));
  return out;
}

Doc Doc::verbatim(Verbatim v) {
  Doc out(Kind::Verbatim);
  if (Arena* a = Arena::current()) {
    out.pooled_ = true;
    out.p_.verbatim = new (a->allocate(sizeof(Verbatim))) Verbatim(std::move(v));
    a->verbatims_.push_back(out.p_.verbatim);
  } else {
    out.p_.verbatim = new Verbatim(std::move(v));
  }
  return out;
}

void Doc::wrong(std::string_view asked) const {
  vemra_text::fatal::internal_error(fmt::format("the {} of a {} document was asked for", asked, name(kind_)));
}

std::string_view Doc::text() const {
  if (kind_ != Kind::Text) wrong("text");
  return {p_.chars, len_};
}

uint64_t Doc::width() const {
  if (kind_ != Kind::Text) wrong("width");
  return width_;
}

const Doc& Doc::child() const {
  if (!boxes(kind_)) wrong("child");
  return *p_.child;
}

const Doc& Doc::first() const {
  if (kind_ != Kind::Prefer) wrong("first alternative");
  return p_.child[0];
}

const Doc& Doc::second() const {
  if (kind_ != Kind::Prefer) wrong("second alternative");
  return p_.child[1];
}

std::span<const Doc> Doc::elements() const {
  if (kind_ != Kind::Fill && kind_ != Kind::Concat) wrong("elements");
  return items();
}

bool Doc::strict() const { return reading().strict; }

TableReading Doc::reading() const {
  if (kind_ != Kind::Table) wrong("reading");
  return std::bit_cast<TableReading>(flags_);
}

Mark Doc::mark() const {
  if (kind_ != Kind::CellMark) wrong("mark");
  return p_.mark;
}

const Verbatim& Doc::verbatim() const {
  if (kind_ != Kind::Verbatim) wrong("block");
  return *p_.verbatim;
}

}  // namespace vemra_fmt::doc
