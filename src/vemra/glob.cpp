/*
 * Compiles a glob in two passes and matches paths against it. Compiler::parse turns the text into
 * Pieces, collapses each "**" into one of four folder pieces, and collects the character classes.
 * emit then lowers the pieces into the Pattern's Char, Split, Jump and Match instructions, turning
 * each alternate group into a chain of splits. compile then calls determinize, which builds a
 * state table over character intervals unless that table passes its limits. matches walks the
 * table or, without one, falls back to run, which simulates the instruction states side by side;
 * both test characters through reads.
 */
#include "vemra/glob.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "vemra_text/utf8.hpp"

namespace vemra::glob {

namespace {

// Returns code point and byte length as a pair so callers can bind both at once.
std::pair<char32_t, size_t> decode(std::string_view s, size_t i) {
  vemra_text::utf8::Decoded d = vemra_text::utf8::decode(s, i);
  return {d.c, d.len};
}

// One piece of a parsed pattern.
struct Piece {
  enum Kind : uint8_t {
    Lit,        // c
    One,        // ?
    Star,       // *
    Class,      // [..], index in the classes
    AnyPrefix,  // **/ at the start: any leading folders, or none
    AnyMiddle,  // /**/: one slash, or folders between two
    AnySuffix,  // /** at the end: a slash and anything after it
    AnyAll,     // ** alone: anything
    AltOpen,
    AltNext,
    AltClose,
  } kind;
  // c is the character of a Lit; index is the position of a Class in Compiler::classes. Other
  // kinds use neither.
  char32_t c = 0;
  uint32_t index = 0;
};

}  // namespace

// Carries state from parse to emit. pieces_ is built by parse, classes is handed to the Pattern
// after emit, and next_ is where recursive or char_class stopped reading.
class Compiler {
 public:
  explicit Compiler(std::string_view text) : text_(text) {}

  // The error text, empty on success.
  std::string parse() {
    bool in_alt = false;
    size_t i = 0;
    while (i < text_.size()) {
      auto [c, n] = decode(text_, i);
      switch (c) {
        case U'\\': {
          // A backslash takes the next code point literally, whatever it is; one at the very end
          // has nothing to escape.
          if (i + n >= text_.size()) return "dangling '\\'";
          auto [e, m] = decode(text_, i + n);
          pieces_.push_back({Piece::Lit, e});
          i += n + m;
          continue;
        }
        case U'?': pieces_.push_back({Piece::One}); break;
        case U'*': {
          // Two stars go to recursive, which checks their placement and sets next_ to where
          // parsing resumes.
          if (i + 1 < text_.size() && text_[i + 1] == '*') {
            if (std::string e = recursive(i, in_alt); !e.empty()) return e;
            i = next_;
            continue;
          }
          pieces_.push_back({Piece::Star});
          break;
        }
        case U'[': {
          if (std::string e = char_class(i); !e.empty()) return e;
          i = next_;
          continue;
        }
        case U'{':
          if (in_alt) return "nested alternate groups are not allowed";
          in_alt = true;
          pieces_.push_back({Piece::AltOpen});
          break;
        case U'}':
          if (!in_alt) return "unopened alternate group; missing '{' (maybe escape '}' with '[}]'?)";
          in_alt = false;
          pieces_.push_back({Piece::AltClose});
          break;
        // A comma separates alternatives only inside braces; elsewhere it is an ordinary
        // character.
        case U',': pieces_.push_back(in_alt ? Piece{Piece::AltNext} : Piece{Piece::Lit, c}); break;
        default: pieces_.push_back({Piece::Lit, c});
      }
      i += n;
    }
    if (in_alt) return "unclosed alternate group; missing '}' (maybe escape '{' with '[{]'?)";
    return {};
  }

  // Lowers the pieces into p's instructions and appends Match. Example: "{a,b}" gives 0
  // split(1,3), 1 char a, 2 jump 5, 3 jump 4, 4 char b, 5 match; the last alternative's split
  // becomes a plain jump.
  void emit(Pattern& p) {
    ops_ = &p.ops_;
    size_t i = 0;
    while (i < pieces_.size()) {
      const Piece& piece = pieces_[i];
      if (piece.kind != Piece::AltOpen) {
        emit_piece(piece);
        ++i;
        continue;
      }
      // Each alternative starts with a split to it or to the next one, and
      // ends with a jump past the group; the last one needs no split.
      std::vector<size_t> jumps;
      ++i;
      for (;;) {
        size_t split = add({Pattern::Op::Split});
        (*ops_)[split].x = static_cast<uint32_t>(split + 1);
        while (pieces_[i].kind != Piece::AltNext && pieces_[i].kind != Piece::AltClose) emit_piece(pieces_[i++]);
        if (pieces_[i++].kind == Piece::AltClose) {
          (*ops_)[split].kind = Pattern::Op::Jump;
          break;
        }
        jumps.push_back(add({Pattern::Op::Jump}));
        (*ops_)[split].y = static_cast<uint32_t>(ops_->size());
      }
      // Each earlier alternative's jump is patched only now, once the end of the group is known.
      for (size_t j : jumps) (*ops_)[j].x = static_cast<uint32_t>(ops_->size());
    }
    add({Pattern::Op::Match});
  }

  // Filled by char_class and moved into the Pattern by compile after emit; Class instructions
  // refer to it by index.
  std::vector<Pattern::CharClass> classes;

 private:
  static constexpr size_t NONE = ~size_t{0};

  // Returns the new op's index; ops are patched by index rather than by reference because later
  // adds may reallocate the vector.
  size_t add(Pattern::Op op) {
    ops_->push_back(op);
    return ops_->size() - 1;
  }

  // A loop over one kind of character: L: split(L+1, out); c; jump L.
  void repeat(Pattern::Op::Kind each) {
    size_t split = add({Pattern::Op::Split});
    (*ops_)[split].x = static_cast<uint32_t>(split + 1);
    add({each});
    size_t back = add({Pattern::Op::Jump});
    (*ops_)[back].x = static_cast<uint32_t>(split);
    (*ops_)[split].y = static_cast<uint32_t>(ops_->size());
  }

  void slash() {
    size_t at = add({Pattern::Op::Char});
    (*ops_)[at].c = U'/';
  }

  // (anything, then a slash), or nothing.
  void any_folders() {
    size_t split = add({Pattern::Op::Split});
    (*ops_)[split].x = static_cast<uint32_t>(split + 1);
    repeat(Pattern::Op::Any);
    slash();
    (*ops_)[split].y = static_cast<uint32_t>(ops_->size());
  }

  void emit_piece(const Piece& piece) {
    switch (piece.kind) {
      case Piece::Lit: {
        size_t at = add({Pattern::Op::Char});
        (*ops_)[at].c = piece.c;
        break;
      }
      case Piece::One: add({Pattern::Op::AnyButSlash}); break;
      case Piece::Star: repeat(Pattern::Op::AnyButSlash); break;
      case Piece::Class: {
        size_t at = add({Pattern::Op::Class});
        (*ops_)[at].x = piece.index;
        break;
      }
      case Piece::AnyPrefix: any_folders(); break;
      case Piece::AnyMiddle:
        slash();
        any_folders();
        break;
      case Piece::AnySuffix:
        slash();
        repeat(Pattern::Op::Any);
        break;
      case Piece::AnyAll: repeat(Pattern::Op::Any); break;
      default: break;
    }
  }

  // "**" at text_[i]: a whole component, or the error.
  std::string recursive(size_t i, bool in_alt) {
    const std::string_view bad = "invalid use of **; must be one path component";
    const size_t after = i + 2;
    const bool at_start =
        pieces_.empty() || (in_alt && (pieces_.back().kind == Piece::AltOpen || pieces_.back().kind == Piece::AltNext));
    const bool after_slash = !pieces_.empty() && pieces_.back().kind == Piece::Lit && pieces_.back().c == U'/' &&
                             i > 0 && text_[i - 1] == '/';
    // "**/" already stands for any folders, so a "**" right after it adds
    // nothing but, at the end, the rest of the path.
    const bool after_any =
        !pieces_.empty() && (pieces_.back().kind == Piece::AnyPrefix || pieces_.back().kind == Piece::AnyMiddle);
    const bool at_end = after == text_.size() || (in_alt && (text_[after] == ',' || text_[after] == '}'));
    const bool slash_next = after < text_.size() && text_[after] == '/';
    if (!(at_start || after_slash || after_any) || !(at_end || slash_next)) return std::string(bad);
    if (after_any) {
      if (slash_next) {
        next_ = after + 1;
      } else {
        pieces_.back().kind = pieces_.back().kind == Piece::AnyPrefix ? Piece::AnyAll : Piece::AnySuffix;
        next_ = after;
      }
      return {};
    }
    // The literal '/' piece is dropped because AnyMiddle and AnySuffix emit their own slash.
    if (after_slash) pieces_.pop_back();
    if (slash_next) {
      pieces_.push_back({after_slash ? Piece::AnyMiddle : Piece::AnyPrefix});
      next_ = after + 1;
    } else {
      pieces_.push_back({after_slash ? Piece::AnySuffix : Piece::AnyAll});
      next_ = after;
    }
    return {};
  }

  // "[" at text_[i]: the class, or the error.
  std::string char_class(size_t i) {
    const std::string_view unclosed = "unclosed character class; missing ']'";
    Pattern::CharClass cls;
    size_t j = i + 1;
    if (j < text_.size() && (text_[j] == '!' || text_[j] == '^')) {
      cls.negated = true;
      ++j;
    }
    bool first = true;
    for (;;) {
      if (j >= text_.size()) return std::string(unclosed);
      auto [c, n] = decode(text_, j);
      if (c == U']' && !first) {
        j += n;
        break;
      }
      first = false;
      if (c == U'\\') {
        if (j + n >= text_.size()) return std::string(unclosed);
        auto [e, m] = decode(text_, j + n);
        c = e;
        j += n;
        n = m;
      }
      std::string_view lo_text = text_.substr(j, n);
      j += n;
      char32_t hi = c;
      if (j + 1 < text_.size() && text_[j] == '-' && text_[j + 1] != ']') {
        size_t h_at = j + 1;
        auto [h, m] = decode(text_, h_at);
        if (h == U'\\' && h_at + m < text_.size()) {
          h_at += m;
          std::tie(h, m) = decode(text_, h_at);
        }
        // Ranges compare code points; a reversed range such as "z-a" is an error naming both ends
        // as written.
        if (c > h) return fmt::format("invalid range; '{}' > '{}'", lo_text, text_.substr(h_at, m));
        hi = h;
        j = h_at + m;
      }
      cls.ranges.push_back({c, hi});
    }
    classes.push_back(std::move(cls));
    // The piece records the class by its index, which emit copies into the Class instruction's x.
    pieces_.push_back({Piece::Class, 0, static_cast<uint32_t>(classes.size() - 1)});
    next_ = j;
    return {};
  }

  std::string_view text_;
  std::vector<Piece> pieces_;
  std::vector<Pattern::Op>* ops_ = nullptr;
  size_t next_ = 0;
};

// Parser errors are wrapped with the pattern cut by utf8::cut. On success, determinize runs last
// because it reads both the instructions and the classes.
std::variant<Pattern, std::string> Pattern::compile(std::string_view pattern) {
  Compiler c(pattern);
  if (std::string e = c.parse(); !e.empty())
    return fmt::format("error parsing glob '{}': {}", vemra_text::utf8::cut(pattern), e);
  Pattern p;
  p.text_ = std::string(pattern);
  c.emit(p);
  p.classes_ = std::move(c.classes);
  p.determinize();
  return p;
}

void Pattern::determinize() {
  // Past this many table cells, or steps to build them, the pattern is run
  // as written: the table would cost more than it saves.
  constexpr size_t MAX_CELLS = size_t{1} << 14;
  constexpr size_t MAX_STEPS = size_t{1} << 20;
  size_t steps = 0;
  Table t;
  // Bounds start with 0 and both edges of '/', then add the first and one-past-last code point of
  // every literal and class range. After sorting and deduplicating, every instruction reads all
  // characters of an interval alike. Example: a single literal 'a' gives bounds 0, '/', '/'+1,
  // 'a', 'a'+1, five intervals.
  t.bounds = {0, U'/', U'/' + 1};
  for (const Op& op : ops_)
    if (op.kind == Op::Char) t.bounds.insert(t.bounds.end(), {op.c, op.c + 1});
  for (const CharClass& cls : classes_)
    for (const Range& r : cls.ranges) t.bounds.insert(t.bounds.end(), {r.lo, r.hi + 1});
  std::sort(t.bounds.begin(), t.bounds.end());
  t.bounds.erase(std::unique(t.bounds.begin(), t.bounds.end()), t.bounds.end());
  const size_t width = t.bounds.size();

  // A state is the sorted set of instructions that read a character or
  // match, reached without reading one.
  using Set = std::vector<uint32_t>;
  std::vector<uint32_t> stack;
  std::vector<uint32_t> seen(ops_.size(), 0);
  // seen marks ops with the round number, so each closure starts fresh without clearing the
  // vector.
  uint32_t round = 0;
  auto closure = [&](Set& from) {
    Set out;
    stack.assign(from.begin(), from.end());
    ++round;
    while (!stack.empty()) {
      ++steps;
      const uint32_t pc = stack.back();
      stack.pop_back();
      if (seen[pc] == round) continue;
      seen[pc] = round;
      const Op& op = ops_[pc];
      if (op.kind == Op::Split) stack.insert(stack.end(), {op.y, op.x});
      else if (op.kind == Op::Jump) stack.push_back(op.x);
      else out.push_back(pc);
    }
    // Sorting makes equal sets compare equal whatever order their targets were explored in, so the
    // map finds states already built.
    std::sort(out.begin(), out.end());
    return out;
  };
  std::map<Set, uint32_t> ids;
  std::vector<Set> sets;
  auto id = [&](Set s) {
    auto [at, fresh] = ids.try_emplace(s, static_cast<uint32_t>(sets.size()));
    if (fresh) sets.push_back(std::move(s));
    return at->second;
  };
  // The empty set is registered first so it gets id 0, the dead state from which nothing matches.
  id({});
  Set first{0};
  t.start = id(closure(first));
  // sets grows while this loop runs; each new set found becomes a later state to expand.
  for (uint32_t state = 0; state < sets.size(); ++state) {
    // Returning here leaves table_ empty, so matches falls back to run. Example: with 5 intervals,
    // more than 3276 states exceed the 16384 cells.
    if (sets.size() * width > MAX_CELLS || steps > MAX_STEPS) return;
    for (size_t k = 0; k < width; ++k) {
      const char32_t c = t.bounds[k];
      Set moved;
      steps += sets[state].size();
      for (uint32_t pc : sets[state])
        if (reads(ops_[pc], c)) moved.push_back(pc + 1);
      const uint32_t to = id(closure(moved));
      // Rows are appended state by state, giving the state * width + class layout that matches
      // reads.
      t.next.push_back(to);
    }
  }
  // A state accepts when its set holds the Match instruction.
  for (const Set& s : sets)
    t.accepts.push_back(std::any_of(s.begin(), s.end(), [&](uint32_t pc) { return ops_[pc].kind == Op::Match; }));
  table_ = std::move(t);
}

bool Pattern::matches(std::string_view path) const {
  if (!table_) return run(path);
  const Table& t = *table_;
  const size_t width = t.bounds.size();
  uint32_t state = t.start;
  for (size_t i = 0; i < path.size() && state != 0;) {
    auto [c, n] = decode(path, i);
    i += n;
    // upper_bound minus one finds the interval that holds c; since bounds[0] is 0, every code
    // point falls in one. The loop also stops at the dead state 0, which never accepts.
    const size_t k = static_cast<size_t>(std::upper_bound(t.bounds.begin(), t.bounds.end(), c) - t.bounds.begin()) - 1;
    state = t.next[state * width + k];
  }
  return t.accepts[state];
}

// Only Char, AnyButSlash, Any and Class read a character; Split, Jump and Match read none. A
// class, negated or not, never reads '/'.
bool Pattern::reads(const Op& op, char32_t c) const {
  switch (op.kind) {
    case Op::Char: return op.c == c;
    case Op::AnyButSlash: return c != U'/';
    case Op::Any: return true;
    case Op::Class: {
      if (c == U'/') return false;
      bool in = false;
      for (const Range& r : classes_[op.x].ranges) in = in || (r.lo <= c && c <= r.hi);
      return in != classes_[op.x].negated;
    }
    default: return false;
  }
}

bool Pattern::run(std::string_view path) const {
  // The automaton's states, run side by side over the path (no
  // backtracking, so no pattern costs more than its size times the path's).
  std::vector<uint32_t> now, next, stack;
  // seen holds the step number and starts at UINT32_MAX, so nothing counts as seen at step 0. One
  // add call per surviving instruction shares it, so duplicate states within a step are dropped.
  std::vector<uint32_t> seen(ops_.size(), UINT32_MAX);
  uint32_t step = 0;
  auto add = [&](std::vector<uint32_t>& set, uint32_t start) {
    stack.push_back(start);
    while (!stack.empty()) {
      uint32_t pc = stack.back();
      stack.pop_back();
      if (seen[pc] == step) continue;
      seen[pc] = step;
      const Op& op = ops_[pc];
      if (op.kind == Op::Split) {
        stack.push_back(op.y);
        stack.push_back(op.x);
      } else if (op.kind == Op::Jump) {
        stack.push_back(op.x);
      } else {
        set.push_back(pc);
      }
    }
  };
  add(now, 0);
  // Stops early once no state survives; the answer is then false.
  for (size_t i = 0; i < path.size() && !now.empty();) {
    auto [c, n] = decode(path, i);
    i += n;
    ++step;
    next.clear();
    for (uint32_t pc : now)
      if (reads(ops_[pc], c)) add(next, pc + 1);
    std::swap(now, next);
  }
  // The path matches only if a surviving state after its last character is Match.
  for (uint32_t pc : now)
    if (ops_[pc].kind == Op::Match) return true;
  return false;
}

}  // namespace vemra::glob
