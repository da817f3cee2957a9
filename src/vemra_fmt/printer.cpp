// The printer: an explicit stack of commands over the document, a fits test
// that looks no further than the rest of the current line (or, inside a
// group measured flat, than its last line), pending white space written
// lazily (so breaks merge and no line ends in a space), trial prints for
// Prefer, fills, hanging indentation and verbatim blocks. While printing it
// records where alignment cells start and which lines hang from which;
// `align` then pads the text.
//
// The author's line breaks (a document's `breaks`) break in every mode. One
// that stands right after a Line or SoftLine printed flat breaks as that
// Line would have in break mode, so the output does not depend on whether
// a group printed flat or broken around it: a second pass, which reads the
// breaks the first pass made as its author's, prints them the same.
#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "vemra_fmt/align.hpp"
#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::doc {

namespace {

using K = Doc::Kind;

// Where a hanging layout started: an output line and a byte offset.
struct Origin {
  uint64_t line = 0;
  uint64_t origin = 0;
};

// How the current output line relates to earlier ones: 0 for a plain line,
// else the index in Shared::origins of the hanging layout it continues.
using LineState = uint32_t;
inline constexpr LineState PLAIN = 0;

// White space asked for and not yet written.
struct Pending {
  enum class Kind : uint8_t { Nothing, Space, Breaks } kind = Kind::Nothing;
  // Breaks: `count` line breaks, after which the new line takes `state` and
  // is indented by `indent` spaces.
  LineState state = PLAIN;
  uint64_t count = 0;
  uint64_t indent = 0;
  // Of the `count` breaks, those already written: a token that ends in a
  // line break (an escaped name) has written one, and what follows it is
  // still to be indented.
  uint64_t written = 0;
};
using PK = Pending::Kind;

// A Line or SoftLine printed flat since the last text: an author's break
// right after it breaks where it would have.
struct Soft {
  bool set = false;
  LineState state = PLAIN;
  uint64_t indent = 0;
};

// One entry of the stack: documents still to print, in order, or the rest of
// a Fill, with the context they print in. A Concat is one command that is
// consumed in place, so a huge body costs one entry, not one per element.
struct Command {
  LineState line_state = PLAIN;
  uint32_t table = 0;
  uint64_t indent = 0;
  // Where an author's break that follows no Line goes.
  uint64_t cont = 0;
  const Doc* cur = nullptr;
  const Doc* end = nullptr;
  uint8_t strict = 2;  // 0 non-strict table, 1 strict, 2 outside every table
  Mode mode = Mode::Break;
  bool fill = false;  // [cur, end) is the rest of a Fill, starting with a content
};
static_assert(sizeof(Command) == 48, "commands are copied once per container printed");

// Documents the fits test still has to look at, with the indentation their
// lines would take.
struct Frame {
  Mode mode;
  const Doc* cur;
  const Doc* end;
  uint64_t indent;
  uint64_t cont;
};

// What a print and its trial prints share: the trials run on the real stack
// above its current top and read the rest of it in place.
struct Shared {
  std::vector<Origin> origins{Origin{}};  // entry 0 stands for plain lines
  std::vector<Command> stack;
  std::vector<Frame> work;
};

inline constexpr std::string_view SPACES = "                                ";

// Where a printer writes. A trial's output is dropped, so a trial keeps only
// what printing reads back: the length and the last byte.
class Out {
 public:
  explicit Out(std::string* buf) : buf_(buf) {}

  void append(std::string_view s) {
    if (s.empty()) return;
    if (buf_) buf_->append(s);
    size_ += s.size();
    last_ = s.back();
  }
  void push_back(char c) {
    if (buf_) buf_->push_back(c);
    ++size_;
    last_ = c;
  }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  char back() const { return last_; }

 private:
  std::string* buf_;
  size_t size_ = 0;
  char last_ = 0;
};

}  // namespace

class Printer {
 public:
  // A trial printer is given no buffer.
  Printer(const PrintOptions& options, Shared& shared, std::string* out)
      : out_(out), options_(options), sh_(shared), trial_(out == nullptr) {}

  void run(size_t base);
  // The output ends in a backslash outside a line comment: right before a
  // line end it would continue the line.
  bool stray_backslash() const { return !out_.empty() && out_.back() == '\\' && !comment_; }

  std::vector<align::Cell> cells;
  std::vector<align::Continuation> continuations;

 private:
  void step(const Command& c, const Doc& d);
  void cell(const Command& c, uint64_t column);
  // Whether [begin, end), printed flat in the context of `c`, and then the
  // top `remaining` commands of the stack fit: every line the author's
  // breaks (or hard lines) start within them fits, and so does the last one
  // up to the first break the remaining commands make.
  // With `pivot` (one of the given documents), only the line that holds it
  // must fit.
  bool measure(const Command& c, const Doc* begin, const Doc* end, size_t remaining, const Doc* pivot = nullptr);
  void fill(const Command& c);
  void prefer(const Command& c, const Doc& d);
  void verbatim(const Command& c, const Verbatim& v);
  void continued(std::string_view text, std::optional<std::pair<uint64_t, uint64_t>> target);
  // The author's `count` line breaks before the next text.
  void kept(const Command& c, uint64_t count);

  void push(Command c, const Doc& d, Mode mode) {
    c.cur = &d;
    c.end = &d + 1;
    c.mode = mode;
    c.fill = false;
    sh_.stack.push_back(c);
  }
  void breaks(const Command& c, uint64_t count) {
    uint64_t written = 0;
    if (pending_.kind == PK::Breaks) {
      count = std::max(count, pending_.count);
      written = pending_.written;
    }
    pending_ = Pending{PK::Breaks, c.line_state, count, c.indent, written};
    soft_.set = false;
  }
  void spaces(uint64_t n) {
    for (; n > SPACES.size(); n -= SPACES.size()) out_.append(SPACES);
    out_.append(SPACES.substr(0, n));
  }
  // 1 when a pending space will be written before the next text.
  uint64_t space_ahead() const { return pending_.kind == PK::Space && !out_.empty() && out_.back() != ' '; }
  void write(std::string_view s, uint64_t chars) {
    // What follows a line comment goes on the next line: the layout always
    // asks for that break, and this keeps the text safe if it did not.
    if (comment_ && pending_.kind != PK::Breaks) pending_ = Pending{PK::Breaks, line_state_, 1, line_indent_, 0};
    if (pending_.kind != PK::Nothing) flush();
    // A slash written against a comment or a slash would start a comment.
    if (!out_.empty() && out_.back() == '/' && !s.empty() && (s[0] == '/' || s[0] == '*')) {
      out_.push_back(' ');
      ++column_;
    }
    out_.append(s);
    comment_ = s.starts_with("//");
    soft_.set = false;
    column_ += chars;
    // A line comment passes the width where it stands: no code breaks for
    // it, as breaking would seldom bring it within the width.
    if (column_ > options_.width && !comment_) overflow_ = true;
  }
  void write(std::string_view s) {
    if (!s.empty()) write(s, width::chars(s));
  }
  void flush();
  void newline(std::string_view nl) {
    out_.append(nl);
    ++line_;
    column_ = line_indent_ = 0;
    line_state_ = PLAIN;
  }
  LineState hanging_at(uint64_t offset) {
    // A trial records no continuations: any hanging state will do.
    if (trial_) return std::numeric_limits<LineState>::max();
    sh_.origins.push_back({line_, offset});
    return static_cast<LineState>(sh_.origins.size() - 1);
  }

  LineState line_state_ = PLAIN;
  Pending pending_;
  Soft soft_;
  Out out_;
  const PrintOptions& options_;
  uint64_t column_ = 0;       // characters on the current line
  uint64_t line_ = 0;         // current output line
  uint64_t line_indent_ = 0;  // spaces at the start of the current line
  uint64_t blocks_ = 0;       // empty-line separations so far
  uint64_t tables_ = 0;       // tables opened so far
  bool overflow_ = false;     // a line passed the width, or hung past half of it
  bool comment_ = false;      // the last text written is a line comment
  Shared& sh_;
  bool trial_;
};

void Printer::flush() {
  switch (pending_.kind) {
    case PK::Nothing: return;
    case PK::Space:
      if (!out_.empty() && out_.back() != ' ') {
        out_.push_back(' ');
        ++column_;
      }
      break;
    case PK::Breaks: {
      const LineState st = pending_.state;
      if (!out_.empty()) {
        if (pending_.count > pending_.written && stray_backslash()) out_.push_back(' ');
        for (uint64_t i = pending_.written; i < pending_.count; ++i) out_.append(options_.newline);
        line_ += pending_.count - pending_.written;
        if (pending_.count >= 2) ++blocks_;
        if (st != PLAIN && !trial_) {
          const Origin& o = sh_.origins[st];
          continuations.push_back({o.line, o.origin, out_.size(), align::NO_LIMIT});
        }
      }
      comment_ = false;
      line_state_ = st;
      if (st != PLAIN && pending_.indent > options_.width / 2) overflow_ = true;
      spaces(pending_.indent);
      column_ = line_indent_ = pending_.indent;
      break;
    }
  }
  pending_.kind = PK::Nothing;
}

void Printer::kept(const Command& c, uint64_t count) {
  if (pending_.kind == PK::Breaks) {
    // A break the layout asked for already: it decides where the line goes.
    pending_.count = std::max(pending_.count, count);
  } else if (soft_.set) {
    pending_ = Pending{PK::Breaks, soft_.state, count, soft_.indent, 0};
  } else {
    pending_ = Pending{PK::Breaks, c.line_state, count, c.cont, 0};
  }
  soft_.set = false;
}

void Printer::run(size_t base) {
  std::vector<Command>& stack = sh_.stack;
  while (stack.size() > base) {
    // A trial that overflowed has failed; nothing it would print matters.
    if (trial_ && overflow_) {
      stack.resize(base);
      return;
    }
    Command& top = stack.back();
    if (top.fill) {
      Command c = top;
      stack.pop_back();
      fill(c);
      continue;
    }
    const Doc& d = *top.cur;
    // Leaves read the command in place; containers push commands, which may
    // move the stack, so they work on a copy.
    switch (d.kind_) {
      case K::Text:
        if (d.breaks_) kept(top, d.breaks_);
        if (d.len_) {
          const bool indents = d.strict_ && (pending_.kind == PK::Breaks || column_ == line_indent_);
          write({d.p_.chars, d.len_}, d.width_);
          if (indents) line_indent_ = column_;
        }
        break;
      case K::Space:
        if (pending_.kind == PK::Nothing) pending_.kind = PK::Space;
        break;
      case K::Line:
        if (top.mode == Mode::Break) {
          breaks(top, 1);
        } else {
          if (pending_.kind == PK::Nothing) pending_.kind = PK::Space;
          if (pending_.kind != PK::Breaks) soft_ = Soft{true, top.line_state, top.indent};
        }
        break;
      case K::SoftLine:
        if (top.mode == Mode::Break) breaks(top, 1);
        else if (pending_.kind != PK::Breaks) soft_ = Soft{true, top.line_state, top.indent};
        break;
      case K::HardLine: breaks(top, 1); break;
      case K::BlankLine: breaks(top, 2); break;
      case K::CellMark: cell(top, d.p_.column); break;
      default: {
        Command c = top;
        if (++top.cur == top.end) stack.pop_back();
        step(c, d);
        continue;
      }
    }
    if (++top.cur == top.end) stack.pop_back();
  }
}

void Printer::step(const Command& c, const Doc& d) {
  switch (d.kind_) {
    case K::Group: {
      const Doc* child = d.p_.child;
      bool flat = c.mode == Mode::Flat || measure(c, child, child + 1, sh_.stack.size());
      push(c, *child, flat ? Mode::Flat : Mode::Break);
      break;
    }
    case K::Indent: {
      Command n = c;
      n.indent += options_.indent;
      n.cont = n.indent;
      push(n, *d.p_.child, c.mode);
      break;
    }
    case K::Cont: {
      Command n = c;
      n.cont = n.indent + (d.strict_ ? 0 : options_.indent);
      push(n, *d.p_.child, c.mode);
      break;
    }
    case K::Anchor: {
      // Indented from the line it starts on, where that line is deeper
      // than its context.
      Command n = c;
      const uint64_t line = pending_.kind == PK::Breaks ? pending_.indent : d.strict_ ? 0 : line_indent_;
      if (line > n.indent) {
        n.indent = line;
        n.line_state = pending_.kind == PK::Breaks ? pending_.state : line_state_;
      }
      push(n, *d.p_.child, c.mode);
      break;
    }
    case K::ColumnZero: {
      Command n = c;
      n.line_state = PLAIN;
      n.indent = n.cont = 0;
      push(n, *d.p_.child, c.mode);
      break;
    }
    case K::Hang: {
      Command n = c;
      if (pending_.kind == PK::Breaks) {
        n.line_state = pending_.state;
        n.indent = pending_.indent;
      } else {
        uint64_t s = space_ahead();
        n.indent = column_ + s;
        n.line_state = line_state_ != PLAIN ? line_state_ : hanging_at(out_.size() + s);
      }
      n.cont = n.indent;
      push(n, *d.p_.child, c.mode);
      break;
    }
    case K::Prefer: prefer(c, d); break;
    case K::Fill: {
      Command n = c;
      std::span<const Doc> items = d.items();
      n.cur = items.data();
      n.end = items.data() + items.size();
      fill(n);
      break;
    }
    case K::Table: {
      Command n = c;
      n.table = static_cast<uint32_t>(++tables_);
      n.strict = d.strict_;
      push(n, *d.p_.child, c.mode);
      break;
    }
    case K::Concat:
      if (d.len_) {
        Command n = c;
        n.cur = d.p_.child;
        n.end = n.cur + d.len_;
        n.fill = false;
        sh_.stack.push_back(n);
      }
      break;
    case K::Verbatim:
      if (d.breaks_) kept(c, d.breaks_);
      verbatim(c, *d.p_.verbatim);
      break;
    default: break;  // leaves are handled by `run`
  }
}

void Printer::cell(const Command& c, uint64_t column) {
  if (c.strict == 2 || pending_.kind == PK::Breaks || trial_) return;
  // A comment trailing a line that hangs from another lines up with
  // nothing: that line moves with the padding of the line it hangs from.
  if (column == TRAILING && line_state_ != PLAIN) return;
  // A pending space is not written yet: the cell starts where the text
  // before it ends.
  uint64_t t = !out_.empty() && out_.back() == ' ';
  cells.push_back({c.table, column, blocks_, line_, out_.size() - t, column_ - t, c.strict});
}

bool Printer::measure(const Command& c, const Doc* begin, const Doc* end, size_t remaining, const Doc* pivot) {
  // The simulated line: where it starts and where it has got to, and the
  // white space and soft break pending.
  uint64_t line_start = pending_.kind == PK::Breaks ? pending_.indent : line_indent_;
  int64_t col = static_cast<int64_t>(pending_.kind == PK::Breaks ? pending_.indent : column_);
  const int64_t width = static_cast<int64_t>(options_.width);
  PK sim = pending_.kind;
  uint64_t sim_indent = pending_.indent;
  std::optional<uint64_t> soft;
  if (soft_.set) soft = soft_.indent;
  std::vector<Frame>& work = sh_.work;
  work.clear();
  size_t next = remaining;
  // With a pivot, only the line that holds it must fit: a line before it
  // that does not (`over`) is forgiven once a later one starts.
  bool passed = pivot == nullptr, over = false;
  // A new line, indented by `indent`, unless a break is pending already;
  // false when it ends the line the answer depends on.
  auto new_line = [&](uint64_t indent) {
    if (pivot && passed) return false;
    over = false;
    if (sim != PK::Breaks) sim_indent = indent;
    sim = PK::Breaks;
    soft.reset();
    return true;
  };
  auto text = [&](uint64_t chars) {
    if (sim == PK::Breaks) {
      col = static_cast<int64_t>(sim_indent);
      line_start = sim_indent;
    } else if (sim == PK::Space) {
      col += 1;
    }
    sim = PK::Nothing;
    soft.reset();
    col += static_cast<int64_t>(chars);
    if (col <= width) return true;
    over = true;
    return !passed;
  };
  // The author's breaks before a text: false when they end the measure (in
  // break mode, where the line before them is all that is asked).
  auto author = [&](const Frame& f, uint8_t breaks) {
    if (!breaks) return true;
    if (f.mode == Mode::Break) return false;
    return new_line(soft ? *soft : f.cont);
  };
  for (;;) {
    if (work.empty()) {
      // The given documents one by one, then the remaining commands.
      if (begin != end) {
        if (begin == pivot) passed = true;
        work.push_back({Mode::Flat, begin, begin + 1, c.indent, c.cont});
        ++begin;
        continue;
      }
      if (next == 0) return !over;
      const Command& r = sh_.stack[--next];
      work.push_back({r.mode, r.cur, r.end, r.indent, r.cont});
      continue;
    }
    Frame& f = work.back();
    const Doc& d = *f.cur;
    const Frame here = f;
    if (++f.cur == f.end) work.pop_back();
    switch (d.kind_) {
      case K::Text:
        if (!author(here, d.breaks_)) return !over;
        // A line comment takes no room (see `write`).
        if (d.len_ != 0 && !text(d.len_ >= 2 && d.p_.chars[0] == '/' && d.p_.chars[1] == '/' ? 0 : d.width_))
          return false;
        break;
      case K::Line:
        if (here.mode == Mode::Break) return !over;
        if (sim == PK::Nothing) sim = PK::Space;
        if (sim != PK::Breaks) soft = here.indent;
        break;
      case K::Space:
        if (sim == PK::Nothing) sim = PK::Space;
        break;
      case K::SoftLine:
        if (here.mode == Mode::Break) return !over;
        if (sim != PK::Breaks) soft = here.indent;
        break;
      case K::HardLine:
      case K::BlankLine:
        if (here.mode == Mode::Break || !new_line(here.indent)) return !over;
        break;
      case K::Group:
      case K::Table: work.push_back({here.mode, d.p_.child, d.p_.child + 1, here.indent, here.cont}); break;
      case K::Prefer: work.push_back({here.mode, d.p_.child, d.p_.child + 1, here.indent, here.cont}); break;
      case K::Indent:
        work.push_back(
            {here.mode, d.p_.child, d.p_.child + 1, here.indent + options_.indent, here.indent + options_.indent});
        break;
      case K::Cont:
        work.push_back(
            {here.mode, d.p_.child, d.p_.child + 1, here.indent, here.indent + (d.strict_ ? 0 : options_.indent)});
        break;
      case K::Anchor:
        work.push_back({here.mode, d.p_.child, d.p_.child + 1,
                        std::max(here.indent, sim == PK::Breaks ? sim_indent
                                              : d.strict_       ? 0
                                                                : line_start),
                        here.cont});
        break;
      case K::ColumnZero: work.push_back({here.mode, d.p_.child, d.p_.child + 1, 0, 0}); break;
      case K::Hang: {
        const uint64_t at = sim == PK::Breaks ? sim_indent : static_cast<uint64_t>(col) + (sim == PK::Space ? 1 : 0);
        work.push_back({here.mode, d.p_.child, d.p_.child + 1, at, at});
        break;
      }
      case K::Fill:
      case K::Concat: {
        std::span<const Doc> items = d.items();
        if (!items.empty())
          work.push_back({here.mode, items.data(), items.data() + items.size(), here.indent, here.cont});
        break;
      }
      case K::CellMark: break;
      case K::Verbatim: {
        if (!author(here, d.breaks_)) return !over;
        const Verbatim& v = *d.p_.verbatim;
        if (!text(width::chars(v.first))) return false;
        // Its later lines keep their shape wherever it lands: what matters
        // is its first line.
        if (!v.lines.empty() && (!pivot || passed)) return !over;
        break;
      }
    }
  }
}

void Printer::fill(const Command& c) {
  const Doc* cur = c.cur;
  const size_t n = static_cast<size_t>(c.end - c.cur);
  if (n == 0) return;
  std::vector<Command>& stack = sh_.stack;
  if (c.mode == Mode::Flat) {
    Command all = c;
    all.fill = false;
    stack.push_back(all);
    return;
  }
  if (n == 1) {
    push(c, *cur, measure(c, cur, cur + 1, stack.size()) ? Mode::Flat : Mode::Break);
    return;
  }
  const bool content = measure(c, cur, cur + 1, 0);
  bool pair = content;
  if (n >= 3) {
    // The separator stays flat when the next content fits after it on the
    // line where this one ends.
    pair = measure(c, cur, cur + 3, n == 3 ? stack.size() : 0, cur + 1);
    Command rest = c;
    rest.cur = cur + 2;
    rest.mode = Mode::Break;
    rest.fill = true;
    stack.push_back(rest);
  }
  push(c, cur[1], pair ? Mode::Flat : Mode::Break);
  push(c, cur[0], content ? Mode::Flat : Mode::Break);
}

void Printer::prefer(const Command& c, const Doc& d) {
  const Doc& first = d.p_.child[0];
  const Doc& second = d.p_.child[1];
  if (c.mode == Mode::Flat) return push(c, first, Mode::Flat);
  if (trial_) return push(c, second, Mode::Break);
  // Print the first alternative on a scratch printer, on top of the real
  // stack, then ask whether the rest of its last line still fits.
  Printer t(options_, sh_, nullptr);
  t.pending_ = pending_;
  t.soft_ = soft_;
  t.column_ = column_;
  t.line_indent_ = line_indent_;
  t.comment_ = comment_;
  t.out_.push_back(out_.empty() ? '\n' : out_.back());
  const size_t base = sh_.stack.size();
  push(c, first, Mode::Break);
  t.run(base);
  Command rest = c;
  bool fits = !t.overflow_ && t.measure(rest, nullptr, nullptr, base);
  push(c, fits ? first : second, Mode::Break);
}

void Printer::continued(std::string_view text, std::optional<std::pair<uint64_t, uint64_t>> target) {
  if (!target) return write(text);
  size_t slash = text.rfind('\\');
  if (slash == std::string_view::npos) slash = text.size();
  write(text.substr(0, slash));
  uint64_t pad = target->second - target->first;
  spaces(pad);
  column_ += pad;
  write(text.substr(slash));
}

void Printer::verbatim(const Command& cmd, const Verbatim& v) {
  flush();
  soft_.set = false;
  const int64_t c = static_cast<int64_t>(column_);
  const int64_t first_col = static_cast<int64_t>(v.column);
  std::optional<int64_t> least;
  for (const VerbatimLine& l : v.lines)
    if (l.kind == VerbatimLine::Kind::Indented && !l.text.empty())
      least = std::min<int64_t>(least.value_or(l.indent), l.indent);

  // Where the later lines go: kept relative to the first token when none is
  // indented less than it was; else relative to the first line's
  // indentation, but never right of the current column.
  int64_t shift;
  bool hangs = true;
  const bool was_hanging = line_state_ != PLAIN;
  const LineState origin = was_hanging ? line_state_ : hanging_at(out_.size());
  uint64_t limit = align::NO_LIMIT;
  if (!least || *least >= first_col) {
    shift = c - first_col;
  } else {
    shift = static_cast<int64_t>(line_indent_) - static_cast<int64_t>(v.indent);
    int64_t z = *least + shift - c;
    if (z <= 0) {
      hangs = was_hanging;
    } else {
      shift = c - *least;
      if (!was_hanging) limit = static_cast<uint64_t>(z);
    }
  }
  auto indented_at = [&](const VerbatimLine& l) {
    return static_cast<uint64_t>(std::max<int64_t>(0, l.indent + shift));
  };

  // Backslash targets: each run of consecutive lines puts its backslashes one
  // column after its widest line. Pairs of (width before, target).
  std::vector<std::pair<uint64_t, uint64_t>> targets(v.backslashes.size());
  for (size_t i = 0; i < v.backslashes.size(); ++i) {
    uint64_t k = v.backslashes[i];
    if (k > v.lines.size())
      vemra_text::fatal::internal_error(fmt::format("backslash line {} of a block of {} lines", k, v.lines.size() + 1));
    uint64_t start = 0;
    std::string_view text = v.first;
    if (k == 0) {
      start = column_;
    } else {
      const VerbatimLine& l = v.lines[k - 1];
      text = l.text;
      if (l.kind == VerbatimLine::Kind::Indented) start = indented_at(l);
    }
    targets[i].first = start + width::display(text.substr(0, std::min(text.rfind('\\'), text.size())));
  }
  // The column is that of the widest line whose backslash still ends within
  // the width; a line wider than that keeps its backslash one space after
  // it, so one long header line does not push every other line past the
  // width.
  for (size_t i = 0; i < targets.size();) {
    size_t j = i;
    std::optional<uint64_t> widest;
    for (; j < targets.size() && (j == i || v.backslashes[j] == v.backslashes[j - 1] + 1); ++j)
      if (targets[j].first + 2 <= options_.width) widest = std::max(widest.value_or(0), targets[j].first);
    for (; i < j; ++i) targets[i].second = widest && targets[i].first <= *widest ? *widest + 1 : targets[i].first + 1;
  }
  size_t next = 0;
  auto target_of = [&](uint64_t k) -> std::optional<std::pair<uint64_t, uint64_t>> {
    if (next < targets.size() && v.backslashes[next] == k) return targets[next++];
    return std::nullopt;
  };

  continued(v.first, target_of(0));
  for (size_t i = 0; i < v.lines.size(); ++i) {
    const VerbatimLine& l = v.lines[i];
    auto target = target_of(i + 1);
    if (l.kind == VerbatimLine::Kind::Raw) {
      newline("\n");
      comment_ = false;
      continued(l.text, target);
      // The line keeps its own indentation: a block that starts on it
      // measures its shift from there.
      line_indent_ = width::leading(l.text);
      continue;
    }
    newline(options_.newline);
    comment_ = false;
    if (l.text.empty()) {
      ++blocks_;
      continue;
    }
    uint64_t n = indented_at(l);
    if (hangs) {
      if (!trial_) {
        const Origin& o = sh_.origins[origin];
        continuations.push_back({o.line, o.origin, out_.size(), limit});
      }
      line_state_ = origin;
    }
    spaces(n);
    column_ = line_indent_ = n;
    continued(l.text, target);
  }
  // A token that ends in a line break (an escaped name) has ended its line:
  // what follows is indented as after any break.
  if (!v.lines.empty() && v.lines.back().kind == VerbatimLine::Kind::Raw && v.lines.back().text.empty())
    pending_ = Pending{PK::Breaks, cmd.line_state, 1, cmd.indent, 1};
}

std::string print(const Doc& doc, const PrintOptions& options) {
  Shared shared;
  std::string out;
  out.reserve(options.reserve);
  Printer p(options, shared, &out);
  shared.stack.push_back(Command{PLAIN, 0, 0, 0, &doc, &doc + 1, 2, Mode::Break, false});
  p.run(0);
  // Whitespace still pending is dropped: the text ends in one line end (a
  // token that ends in one has written it), never in a backslash before it.
  if (!out.empty() && out.back() != '\n') {
    if (p.stray_backslash()) out += ' ';
    out += options.newline;
  }
  std::stable_sort(p.continuations.begin(), p.continuations.end(),
                   [](const align::Continuation& a, const align::Continuation& b) { return a.line < b.line; });
  return align::align(std::move(out), std::move(p.cells), p.continuations, options.width, options.max_pad);
}

}  // namespace vemra_fmt::doc
