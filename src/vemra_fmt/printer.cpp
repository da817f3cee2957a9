// The printer: an explicit stack of commands over the document, a fits test
// that looks no further than the rest of the current line, pending white
// space written lazily (so breaks merge and no line ends in a space), trial
// prints for Prefer, fills, hanging indentation and verbatim blocks. While
// printing it records where alignment cells start and which lines hang from
// which; `align` then pads the text.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

#include "vemra_fmt/align.hpp"
#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::doc {

namespace {

using K = Doc::Kind;

// How the current output line relates to earlier ones: 0 for a plain line,
// else the index in Shared::origins of the hanging layout it continues.
using LineState = uint32_t;
inline constexpr LineState PLAIN = 0;

// Where a hanging layout started: an output line and a byte offset. One
// that starts on a line continuing another's also continues that one
// (`outer`): its lines move with both.
struct Origin {
  uint64_t line = 0;
  uint64_t origin = 0;
  LineState outer = PLAIN;
};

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
  // Its empty line stands inside a block of a table (Doc::blank_line_within).
  bool within = false;
};
using PK = Pending::Kind;

// One entry of the stack: documents still to print, in order, or the rest of
// a Fill, with the context they print in. A Concat is one command that is
// consumed in place, so a huge body costs one entry, not one per element.
struct Command {
  LineState line_state = PLAIN;
  uint32_t table = 0;  // its innermost table, counted from 1; 0 outside every table
  uint64_t indent = 0;
  const Doc* cur = nullptr;
  const Doc* end = nullptr;
  TableReading reading;  // of its innermost table
  Mode mode = Mode::Break;
  bool fill = false;  // [cur, end) is the rest of a Fill, starting with a content
};
static_assert(sizeof(Command) == 40, "commands are copied once per container printed");

// Documents the fits test still has to look at.
struct Frame {
  Mode mode;
  const Doc* cur;
  const Doc* end;
};

// What a print and its trial prints share: the trials run on the real stack
// above its current top and read the rest of it in place.
struct Shared {
  std::vector<Origin> origins{Origin{}};  // entry 0 stands for plain lines
  std::vector<Command> stack;
  std::vector<Frame> work;        // the fits test's stack, its size its capacity
  std::vector<uint32_t> columns;  // the padded backslash columns of a define's run of lines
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
  // What was written; nothing for a trial, which keeps no text.
  std::string_view text() const { return buf_ ? std::string_view(*buf_) : std::string_view(); }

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
      : out_(out), options_(options), width_(options.width), sh_(shared), trial_(out == nullptr) {}

  void run(size_t base);
  // The output ends in a backslash outside a line comment.
  bool stray_backslash() const { return !out_.empty() && out_.back() == '\\' && !comment_; }

  std::vector<align::Cell> cells;
  std::vector<align::Continuation> continuations;
  // A row printed on one line: its table, its line and its RowEnd mark.
  struct OneLine {
    uint64_t table, line;
    const Doc* end;
  };
  std::vector<OneLine> one_line;
  // The rows, by the Row mark that starts them, that print as if already
  // padded by `spaces`: a row its author broke that fits the width only
  // unpadded then breaks where it was written and stays in its table.
  // Those that did go to `reserved`, with their table and the line they
  // start on; those that broke elsewhere, to `spoiled`.
  struct Room {
    const Doc* row;
    uint64_t spaces;
    uint64_t table = 0, line = 0;
  };
  std::span<const Room> reserves;  // sorted by row
  std::vector<Room> reserved, spoiled;
  // Whether a token of the row whose RowEnd mark is `end`, after its first,
  // started a line where it was written: its Row mark where one did, else
  // null.
  static const Doc* row_broken_as_written(const Doc* end);

 private:
  // Texts written so far; the first cell recorded after the last of them
  // (since_text_), where any was (cells_at_text_ == texts_).
  uint64_t texts_ = 0, cells_at_text_ = UINT64_MAX;
  size_t since_text_ = 0;
  void step(const Command& c, const Doc& d);
  void cell(const Command& c, Mark mark);
  // Whether [begin, end), printed flat, and then the top `remaining`
  // commands of the stack fit on the current line. With `prefix`, also
  // whether [begin, prefix) alone fits, with nothing after it and hard lines
  // not fitting, which the same pass finds on its way.
  bool measure(const Doc* begin, const Doc* end, size_t remaining, bool hard_fits, const Doc* prefix = nullptr,
               bool* prefix_fits = nullptr);
  // A line comment: met by the fits test, it trails code on its line.
  static bool line_comment(const Doc& d) { return d.len_ >= 2 && d.p_.chars[0] == '/' && d.p_.chars[1] == '/'; }
  // Whether `d` and the rest of the line fit flat when comments trailing
  // the line take no room; `met_fitted_` then tells whether one of those
  // comments fitted the width as written.
  bool fits_without_comments(const Doc* d, uint64_t& comment_at) {
    free_comments_ = find_comment_ = true;
    met_fitted_ = false;
    comment_at_ = NOWHERE;
    const bool fits = measure(d, d + 1, sh_.stack.size(), false);
    comment_at = comment_at_;
    free_comments_ = find_comment_ = false;
    return fits;
  }
  // Whether a token of [begin, end) after its first started a line where
  // it was written (`Doc::starts_line`): its author broke what it prints.
  static bool broken_as_written(const Doc* begin, const Doc* end);
  // At a row's start, the room it leaves for its padding (`reserves`).
  void reserve(const Command& c);
  // Whether `d` printed broken, on a scratch printer on top of the real
  // stack, keeps within the width, and the rest of its last line fits.
  // With `deep_fails`, a line hung past half the width fails it too.
  // With `comment_at`, also where the comment trailing that line starts
  // (NOWHERE when the print failed before it). With `lines`, how many
  // line breaks it printed.
  bool fits_broken(const Command& c, const Doc& d, bool deep_fails = true, uint64_t* comment_at = nullptr,
                   bool first_line = false, uint64_t* lines = nullptr);
  // Whether the later lines of `v` that move with its first token, and fit
  // the width where they were written, fit it when it starts at `column`.
  bool moved_lines_fit(const Verbatim& v, int64_t column) const;
  // Whether the later lines of `v` fit, each moved `shift` columns.
  bool lines_fit(const Verbatim& v, int64_t shift) const;
  // Whether no later line of `v` stands left of its first token as written:
  // all of them keep their place relative to it.
  static bool moves_with_first(const Verbatim& v);
  void fill(const Command& c);
  // Whether `d` prints a line break before any text (the comments on lines
  // of their own before an entry).
  static bool starts_with_break(const Doc& d);
  void prefer(const Command& c, const Doc& d);
  // Out of line: inlined, its rare work slows the loop of run().
  [[gnu::noinline]] void verbatim(const Command& c, const Verbatim& v);
  void continued(std::string_view text, std::optional<std::pair<uint64_t, uint64_t>> target);

  void push(Command c, const Doc& d, Mode mode) {
    c.cur = &d;
    c.end = &d + 1;
    c.mode = mode;
    c.fill = false;
    sh_.stack.push_back(c);
  }
  void breaks(const Command& c, uint64_t count, bool within = false) {
    uint64_t written = 0;
    within = within || count < 2;
    if (pending_.kind == PK::Breaks) {
      within = within && (pending_.within || pending_.count < 2);
      count = std::max(count, pending_.count);
      written = pending_.written;
    }
    pending_ = Pending{PK::Breaks, c.line_state, count, c.indent, written, within};
  }
  void spaces(uint64_t n) {
    for (; n > SPACES.size(); n -= SPACES.size()) out_.append(SPACES);
    out_.append(SPACES.substr(0, n));
  }
  // Whether the lines written after the one `offset` lies on hold only
  // comments: a trailing comment continued below, the row's end.
  bool comment_lines_after(size_t offset) const {
    const std::string_view out = out_.text();
    for (size_t nl = out.find('\n', offset); nl != std::string_view::npos; nl = out.find('\n', nl + 1)) {
      const size_t at = out.find_first_not_of(" \t\r", nl + 1);
      if (at == std::string_view::npos) return true;
      if (out[at] == '\n') return false;
      if (out.compare(at, 2, "//") != 0 && out.compare(at, 2, "/*") != 0) return false;
    }
    return true;
  }
  // Whether the line written so far holds only its indentation and a comma,
  // and blanks after it.
  bool after_leading_comma() const {
    const std::string_view out = out_.text();
    size_t i = out.size();
    while (i > 0 && out[i - 1] == ' ') --i;
    if (i == 0 || out[i - 1] != ',') return false;
    --i;
    while (i > 0 && (out[i - 1] == ' ' || out[i - 1] == '\t')) --i;
    return i == 0 || out[i - 1] == '\n';
  }
  // 1 when a pending space will be written before the next text.
  uint64_t space_ahead() const { return pending_.kind == PK::Space && !out_.empty() && out_.back() != ' '; }
  void write(std::string_view s, uint64_t chars) {
    if (pending_.kind != PK::Nothing) flush();
    // A slash written against a comment or a slash would start a comment.
    if (!out_.empty() && out_.back() == '/' && !s.empty() && (s[0] == '/' || s[0] == '*')) {
      out_.push_back(' ');
      ++column_;
    }
    out_.append(s);
    ++texts_;
    comment_ = s.starts_with("//");
    if (comment_ && comment_at_ == NOWHERE) comment_at_ = column_;
    const bool trailing = comment_ && column_ > line_indent_;
    column_ += chars;
    if (column_ > width_ && !(trailing && beyond_reach(chars))) overflow_ = true;
  }
  // Whether `d`, measured with `before` room left on a line whose measure
  // started at column `start`, is a comment after code (some text measured,
  // or written before) that passes the width wherever it goes: it takes no
  // room (beyond_reach).
  [[gnu::cold, gnu::noinline]] bool free_trailing(const Doc& d, int64_t before, uint64_t start) const {
    const bool code = before < static_cast<int64_t>(width_) - static_cast<int64_t>(start) ||
                      (pending_.kind != PK::Breaks && column_ > line_indent_);
    return code && beyond_reach(d.width_) && line_comment(d);
  }
  // A line comment of `chars` characters after code passes the width on
  // any line of the current indentation: no code breaks for it, as it fits
  // nowhere. On a trial, the indentation is that of the line the trial
  // started on: its later lines may hang deeper than another layout's.
  bool beyond_reach(uint64_t chars) const { return reach_base() + chars >= width_; }
  uint64_t reach_base() const {
    return trial_ ? reach_indent_ : pending_.kind == PK::Breaks ? pending_.indent : line_indent_;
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
  LineState hanging_at(uint64_t offset, LineState outer = PLAIN) {
    // A trial records no continuations: any hanging state will do.
    if (trial_) return std::numeric_limits<LineState>::max();
    sh_.origins.push_back({line_, offset, outer});
    return static_cast<LineState>(sh_.origins.size() - 1);
  }
  // Records the line starting here as continuing the hanging layout `st`,
  // and those it continues in turn.
  void continues(LineState st, uint64_t limit) {
    for (; st != PLAIN; st = sh_.origins[st].outer) {
      const Origin& o = sh_.origins[st];
      continuations.push_back({o.line, o.origin, out_.size(), limit});
    }
  }

  LineState line_state_ = PLAIN;
  Pending pending_;
  Out out_;
  const PrintOptions& options_;
  uint64_t column_ = 0;        // characters on the current line
  uint64_t line_ = 0;          // current output line
  uint64_t line_indent_ = 0;   // spaces at the start of the current line
  uint64_t reach_indent_ = 0;  // on a trial, those of the line it started on (beyond_reach)
  uint64_t blocks_ = 0;        // empty-line separations so far
  uint64_t tables_ = 0;        // tables opened so far
  // The width that lines are fitted to: less than the option's on a row
  // that makes room for its padding (`reserves`).
  uint64_t width_;
  uint32_t reserving_ = 0;  // the table of that row, else 0
  Room reserving_row_{};
  // Where that row's documents end (they start past its Row mark,
  // `reserving_row_.row`), and where its text starts.
  const Doc* reserving_end_ = nullptr;
  size_t reserving_at_ = 0;
  // Whether the row that made room for its padding, printed from
  // `reserving_at_` on, broke only before texts its author started a line
  // with.
  bool broke_only_as_written() const;
  // By table id: the output line where its current row started, or NO_ROW.
  std::vector<uint64_t> row_lines_;
  // By table id: the number of cells recorded when its current row started.
  std::vector<size_t> row_cells_;
  static constexpr uint64_t NO_ROW = std::numeric_limits<uint64_t>::max();
  bool overflow_ = false;   // a line passed the width
  bool hung_deep_ = false;  // a line hung past half of it
  // Whether a hang past half the width fails a trial: for a choice between
  // layouts, not for whether a group breaks.
  bool deep_fails_ = true;
  bool failed() const { return overflow_ || (deep_fails_ && hung_deep_); }
  // A trial that judges its first line alone ends at its first line break.
  bool first_line_only_ = false;
  // A trial that counts its lines (Doc::prefer_no_longer).
  bool counting_ = false;
  bool first_line_done_ = false;
  bool first_line_failed_ = false;  // as it stood at the end of the first line
  bool comment_ = false;            // the last text written is a line comment
  // Trailing line comments take no room in the fits test: how a layout
  // would fit but for them.
  bool free_comments_ = false;
  // Where the first line comment that a trial wrote, or that a fits test
  // looking for it (find_comment_) met, starts.
  static constexpr uint64_t NOWHERE = std::numeric_limits<uint64_t>::max();
  uint64_t comment_at_ = NOWHERE;
  uint64_t comment_width_ = 0;  // of that comment, where a fits test met it
  bool met_fitted_ = false;
  bool free_unfitted_ = false;  // comments trailing items past the width as written take no room
  bool led_flat_ = true;        // how the last group flagged LEADS printed
  bool find_comment_ = false;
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
        // A stray backslash right before a line end would continue the line.
        if (pending_.count > pending_.written && stray_backslash()) out_.push_back(' ');
        for (uint64_t i = pending_.written; i < pending_.count; ++i) out_.append(options_.newline);
        line_ += pending_.count - pending_.written;
        if (pending_.count >= 2 && !pending_.within) ++blocks_;
        if (st != PLAIN && !trial_) continues(st, align::NO_LIMIT);
      }
      line_state_ = st;
      if (first_line_only_ && !first_line_done_) {
        first_line_done_ = true;
        first_line_failed_ = failed();
      }
      if (st != PLAIN && pending_.indent > options_.width / 2) hung_deep_ = true;
      spaces(pending_.indent);
      column_ = line_indent_ = pending_.indent;
      break;
    }
  }
  pending_.kind = PK::Nothing;
}

void Printer::run(size_t base) {
  std::vector<Command>& stack = sh_.stack;
  while (stack.size() > base) {
    // A trial that overflowed has failed, or that judges its first line
    // alone is done: nothing it would print matters.
    if (trial_ && (failed() || first_line_done_)) {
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
        if (d.len_) {
          const bool indents =
              d.flags_ == doc::INDENTATION &&
              (pending_.kind == PK::Breaks || (pending_.kind == PK::Nothing && column_ == line_indent_));
          // On a trial, a comment trailing an item that was past the width as
          // written fails nothing: no code breaks for it.
          const bool overflowed = overflow_;
          write({d.p_.chars, d.len_}, d.width_);
          if (trial_ && d.flags_ == doc::ENDS_ITEM) overflow_ = overflowed;
          if (indents) line_indent_ = column_;
        }
        break;
      case K::Space:
        if (pending_.kind == PK::Nothing) pending_.kind = PK::Space;
        break;
      case K::Line:
        if (top.mode == Mode::Break) breaks(top, 1);
        else if (pending_.kind == PK::Nothing) pending_.kind = PK::Space;
        break;
      case K::SoftLine:
        if (top.mode == Mode::Break) breaks(top, 1);
        break;
      case K::HardLine: breaks(top, 1); break;
      case K::BlankLine: breaks(top, 2, d.flags_ == doc::WITHIN_BLOCK); break;
      case K::CellMark: cell(top, d.p_.mark); break;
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
      bool flat = c.mode == Mode::Flat || measure(child, child + 1, sh_.stack.size(), false);
      // A group that fits but for a comment trailing its line stays flat:
      // no code breaks for a comment, unless that comment fitted where it
      // was written and breaking the group brings it within the width.
      // One that keeps its comments within the width breaks for them only
      // where breaking brings them within it: a comment past the width
      // either way is past it on the next pass too, which joins it.
      uint64_t flat_at = NOWHERE;
      if (!flat && fits_without_comments(child, flat_at)) {
        flat = (d.flags_ & doc::WITH_COMMENTS)
                   ? !fits_broken(c, *child)
                   : !met_fitted_ || !broken_as_written(child, child + 1) || !fits_broken(c, *child);
        // Where its author broke it and its comment passes the width either
        // way, it breaks where that brings the comment's line nearer the
        // width: joined, the line would pass it further.
        if (flat && (d.flags_ & doc::WITH_COMMENTS) && flat_at != NOWHERE && flat_at + comment_width_ > width_) {
          const uint64_t width = width_;
          width_ = flat_at + comment_width_ - 1;
          flat = !fits_broken(c, *child);
          width_ = width;
        }
      }
      if (d.flags_ & doc::FOLLOWS) {
        flat = flat && led_flat_;
        led_flat_ = true;
      }
      if (d.flags_ & doc::LEADS) led_flat_ = flat;
      if (!flat && trial_ && (d.flags_ & doc::ONE_LINE)) overflow_ = true;
      push(c, *child, flat ? Mode::Flat : Mode::Break);
      break;
    }
    case K::Indent: {
      Command n = c;
      n.indent += options_.indent;
      push(n, *d.p_.child, c.mode);
      break;
    }
    case K::ColumnZero: {
      Command n = c;
      n.line_state = PLAIN;
      n.indent = 0;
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
        // On a line that continues another layout, its lines continue both:
        // they move with the cells padded before it on its own line too.
        n.line_state = hanging_at(out_.size() + s, line_state_);
      }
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
      n.reading = std::bit_cast<TableReading>(d.flags_);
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
    case K::Verbatim: {
      // On a trial, as a comment text trailing an item past the width.
      const bool overflowed = overflow_;
      verbatim(c, *d.p_.verbatim);
      if (trial_ && d.flags_ == doc::ENDS_ITEM) overflow_ = overflowed;
      break;
    }
    default: break;  // leaves are handled by `run`
  }
}

void Printer::cell(const Command& c, Mark mark) {
  if (c.table == 0 || trial_) return;
  if (mark.kind == Mark::Kind::Row) {
    // The row starts on the line its next text goes to: past the breaks
    // still pending, but for those before the text's first, never written.
    if (row_lines_.size() <= c.table) row_lines_.resize(c.table + 1, NO_ROW);
    row_lines_[c.table] =
        pending_.kind == PK::Breaks && !out_.empty() ? line_ + pending_.count - pending_.written : line_;
    if (row_cells_.size() <= c.table) row_cells_.resize(c.table + 1, 0);
    cells.push_back({c.table, Mark{Mark::Kind::RowStart, false, false, 0, 0, 0}, blocks_, row_lines_[c.table],
                     out_.size(), column_, c.reading});
    row_cells_[c.table] = cells.size();
    if (!reserves.empty()) reserve(c);
    return;
  }
  if (mark.kind == Mark::Kind::RowEnd) {
    // The row's last line is the current one, a line break after a comment
    // being still pending.
    if (c.table < row_cells_.size() && row_cells_[c.table] != 0) {
      for (size_t i = row_cells_[c.table]; i < cells.size(); ++i)
        if (cells[i].table == c.table && cells[i].mark.kind == Mark::Kind::Trailing && cells[i].line < line_ &&
            !comment_lines_after(cells[i].offset))
          cells[i].mark = Mark::row();
      if (row_lines_[c.table] == line_) one_line.push_back({c.table, line_, c.cur});
    }
    if (c.table == reserving_) {
      width_ = options_.width;
      reserving_ = 0;
      // A row that makes room for its padding breaks only where its author
      // did, or it prints as it did without.
      (broke_only_as_written() ? reserved : spoiled).push_back(reserving_row_);
    }
    return;
  }
  if (mark.kind == Mark::Kind::Lined) {
    // The token that follows starts the cells recorded where the output
    // stands, past the space still pending before it.
    if (cells_at_text_ == texts_)
      for (size_t i = since_text_; i < cells.size(); ++i)
        if (cells[i].mark.kind == Mark::Kind::Cell) cells[i].lined = true;
    return;
  }
  if (mark.kind == Mark::Kind::Main || mark.kind == Mark::Kind::WideAsWritten) {
    // Marks the row started by the Row mark before it.
    if (c.table < row_lines_.size() && row_lines_[c.table] != NO_ROW)
      cells.push_back({c.table, mark, blocks_, row_lines_[c.table], out_.size(), column_, c.reading});
    return;
  }
  // The head of a comment column starts its line: the line is begun.
  if (pending_.kind == PK::Breaks) {
    if (!(mark.kind == Mark::Kind::Trailing && mark.below_comment)) return;
    flush();
  }
  // Nor does one right after a comma that leads its line: a row of a list
  // written comma first starts there as another does at its indentation.
  if (mark.kind == Mark::Kind::Cell && after_leading_comma()) return;
  if (mark.kind != Mark::Kind::Trailing && c.table < row_lines_.size() && row_lines_[c.table] != NO_ROW &&
      line_ > row_lines_[c.table])
    return;
  // A pending space is not written yet: the cell starts where the text
  // before it ends.
  uint64_t t = !out_.empty() && out_.back() == ' ';
  if (cells_at_text_ != texts_) {
    cells_at_text_ = texts_;
    since_text_ = cells.size();
  }
  // Only a trailing comment's mark carries flags here (Mark::trailing_lined,
  // Mark::column_head): they become the cell's, and the mark a plain one.
  cells.push_back({c.table, mark, blocks_, line_, out_.size() - t, column_ - t, c.reading});
  align::Cell& added = cells.back();
  added.lined = mark.beside;
  added.head = mark.below_comment;
  added.mark.beside = added.mark.below_comment = false;
}

// Wrappers measure as their child, a Prefer as its first alternative.
constexpr uint32_t WRAPPERS = 1u << static_cast<int>(K::Group) | 1u << static_cast<int>(K::Indent) |
                              1u << static_cast<int>(K::ColumnZero) | 1u << static_cast<int>(K::Hang) |
                              1u << static_cast<int>(K::Prefer) | 1u << static_cast<int>(K::Table);

void Printer::reserve(const Command& c) {
  const auto it = std::lower_bound(reserves.begin(), reserves.end(), c.cur,
                                   [](const Room& r, const Doc* d) { return std::less<const Doc*>()(r.row, d); });
  if (it == reserves.end() || it->row != c.cur) return;
  width_ = options_.width - std::min(it->spaces, options_.width);
  reserving_ = c.table;
  reserving_row_ = {c.cur, it->spaces, c.table, row_lines_[c.table]};
  // The Row mark stands among the row's documents, which its RowEnd ends.
  reserving_end_ = c.end;
  reserving_at_ = out_.size();
}

const Doc* Printer::row_broken_as_written(const Doc* end) {
  // The Row mark stands before the RowEnd mark among the same documents.
  const Doc* row = end;
  while (!(row->kind_ == K::CellMark && row->p_.mark.kind == Mark::Kind::Row)) --row;
  return broken_as_written(row + 1, end) ? row : nullptr;
}

bool Printer::broke_only_as_written() const {
  // The row's texts in order against what it printed: a line break may
  // stand only before one its author started a line with. A text the walk
  // does not find where it expects it (another alternative printed) fails.
  const std::string_view out = out_.text();
  size_t at = reserving_at_;
  std::vector<Frame> work{{Mode::Flat, reserving_row_.row + 1, reserving_end_}};
  bool first = true;
  while (!work.empty()) {
    Frame& f = work.back();
    if (f.cur == f.end) {
      work.pop_back();
      continue;
    }
    const Doc* dp = f.cur++;
    while (WRAPPERS >> static_cast<int>(dp->kind_) & 1) dp = dp->p_.child;
    switch (dp->kind_) {
      case K::Text: {
        const std::string_view t(dp->p_.chars, dp->len_);
        if (t.find_first_not_of(' ') == std::string_view::npos) break;
        bool broke = false;
        for (; at < out.size() && (out[at] == ' ' || out[at] == '\n' || out[at] == '\r'); ++at)
          broke = broke || out[at] == '\n';
        if (out.substr(at, t.size()) != t) return false;
        if (broke && !first && dp->flags_ != doc::STARTED_LINE) return false;
        first = false;
        at += t.size();
        break;
      }
      case K::CellMark:
        if (dp->p_.mark.kind == Mark::Kind::RowEnd) return true;
        break;
      case K::Fill:
      case K::Concat: {
        std::span<const Doc> items = dp->items();
        if (!items.empty()) work.push_back({Mode::Flat, items.data(), items.data() + items.size()});
        break;
      }
      case K::Verbatim: return false;
      default: break;
    }
  }
  return true;
}

bool Printer::broken_as_written(const Doc* begin, const Doc* end) {
  // Met only where a group fits but for a comment, or a row leaves its
  // table: rare enough to allocate.
  std::vector<const Doc*> work;
  for (const Doc* d = end; d-- != begin;) work.push_back(d);
  bool first = true;
  while (!work.empty()) {
    const Doc* dp = work.back();
    work.pop_back();
    while (WRAPPERS >> static_cast<int>(dp->kind_) & 1) dp = dp->p_.child;
    switch (dp->kind_) {
      case K::Text:
        if (dp->len_ == 0) break;
        if (!first && dp->flags_ == doc::STARTED_LINE) return true;
        first = false;
        break;
      case K::Verbatim:
        if (!dp->p_.verbatim->lines.empty()) return true;
        first = false;
        break;
      case K::Concat:
        for (uint32_t i = dp->len_; i-- > 0;) work.push_back(dp->p_.child + i);
        break;
      case K::Fill: {
        const std::vector<Doc>& e = dp->p_.fill->elements;
        for (size_t i = e.size(); i-- > 0;) work.push_back(&e[i]);
        break;
      }
      default: break;
    }
  }
  return false;
}

bool Printer::measure(const Doc* begin, const Doc* end, size_t remaining, bool hard_fits, const Doc* prefix,
                      bool* prefix_fits) {
  const uint64_t start = pending_.kind == PK::Breaks ? pending_.indent : column_;
  int64_t room = static_cast<int64_t>(width_) - static_cast<int64_t>(start);
  PK sim = pending_.kind;
  // A stack kept by hand: its pushes stay inline in this loop.
  std::vector<Frame>& work = sh_.work;
  if (work.size() < 32) work.resize(32);
  size_t top = 0;
  const auto push = [&](Frame f) {
    if (top == work.size()) work.resize(2 * top);
    work[top++] = f;
  };
  size_t next = remaining;
  bool in_rest = false;  // past the given documents, in what follows them
  // Until the prefix is passed, any answer is "no" for the prefix alone: it
  // stops only where it runs out of room or meets a hard line.
  if (prefix_fits) *prefix_fits = false;
  auto text = [&](uint64_t chars) {
    room -= static_cast<int64_t>(chars) + (sim == PK::Space);
    sim = PK::Nothing;
    return room >= 0;
  };
  for (;;) {
    if (top == 0) {
      // The given documents one by one, then the remaining commands.
      if (begin != end) {
        if (begin == prefix) *prefix_fits = true;
        push({Mode::Flat, begin, begin + 1});
        ++begin;
        continue;
      }
      if (next == 0) return true;
      in_rest = true;
      const Command& c = sh_.stack[--next];
      push({c.mode, c.cur, c.end});
      continue;
    }
    Frame& f = work[top - 1];
    const Doc* dp = f.cur;
    Mode mode = f.mode;
    if (++f.cur == f.end) --top;
    while (WRAPPERS >> static_cast<int>(dp->kind_) & 1) {
      if (dp->kind_ == K::Group && (dp->flags_ & doc::WHOLE)) mode = Mode::Flat;
      dp = dp->p_.child;
    }
    const Doc& d = *dp;
    switch (d.kind_) {
      case K::Text:
        if (find_comment_ && line_comment(d) && comment_at_ == NOWHERE) {
          comment_at_ = static_cast<uint64_t>(static_cast<int64_t>(width_) - room) + (sim == PK::Space);
          comment_width_ = d.width_;
        }
        if (d.len_ == 0) {
          if (room < 0) return false;
        } else if (((free_comments_ && d.flags_ == doc::ENDS_FITTED_ITEM) ||
                    ((free_comments_ || free_unfitted_) && d.flags_ == doc::ENDS_ITEM)) &&
                   line_comment(d)) {
          met_fitted_ |= d.flags_ == doc::ENDS_FITTED_ITEM;
          sim = PK::Nothing;
        } else if (!text(d.width_)) {
          // A comment too long for any line takes no room, nor does the
          // space before it: read only where a text does not fit, which
          // such a comment never does.
          const int64_t before = room + static_cast<int64_t>(d.width_);
          if (!free_trailing(d, before, start)) return false;
          room = std::max<int64_t>(before, 0);
        }
        break;
      case K::Line:
        if (mode == Mode::Break) return true;
        [[fallthrough]];
      case K::Space:
        if (sim == PK::Nothing) sim = PK::Space;
        break;
      case K::SoftLine:
        if (mode == Mode::Break && d.flags_ != doc::MEASURED_PAST) return true;
        break;
      case K::HardLine:
      case K::BlankLine:
        // A break right after a pending one merges with it (the comments
        // before an entry that starts a line): what follows is measured
        // from the start of that line, not taken as fitting.
        if (sim == PK::Breaks) break;
        if (d.kind_ == K::HardLine && d.flags_ == doc::MEASURED_PAST) break;
        return mode == Mode::Break || hard_fits;
      case K::Group:
      case K::Indent:
      case K::ColumnZero:
      case K::Hang:
      case K::Table:
      case K::Prefer: break;  // not reached: passed through above
      case K::Fill:
      case K::Concat: {
        std::span<const Doc> items = d.items();
        if (!items.empty()) push({mode, items.data(), items.data() + items.size()});
        break;
      }
      case K::CellMark: break;
      case K::Verbatim: {
        const Verbatim& v = *d.p_.verbatim;
        // A trailing comment continued on the lines below, as a lone one.
        if (v.comments && ((free_comments_ && d.flags_ == doc::ENDS_FITTED_ITEM) ||
                           ((free_comments_ || free_unfitted_) && d.flags_ == doc::ENDS_ITEM))) {
          met_fitted_ |= d.flags_ == doc::ENDS_FITTED_ITEM;
          if (v.lines.empty()) {
            sim = PK::Nothing;
            break;
          }
          return mode == Mode::Break || hard_fits;
        }
        uint64_t chars = width::chars(v.first);
        if (v.lines.empty()) {
          if (chars == 0) {
            if (room < 0) return false;
          } else if (!text(chars)) {
            return false;
          }
          break;
        }
        if (!(mode == Mode::Break || hard_fits) || static_cast<int64_t>(chars + (sim == PK::Space)) > room)
          return false;
        // Later lines that keep their place relative to the first token move
        // with it: they too must fit where it would start. After the given
        // documents, lines placed from their line's indentation go where
        // they go whatever those documents do: the measure ends at them.
        if (in_rest && !moves_with_first(v)) return true;
        return moved_lines_fit(v, static_cast<int64_t>(width_) - room + (sim == PK::Space));
      }
    }
  }
}

bool Printer::lines_fit(const Verbatim& v, int64_t shift) const {
  for (const VerbatimLine& l : v.lines)
    if (l.kind == VerbatimLine::Kind::Indented &&
        l.indent + shift + static_cast<int64_t>(width::chars(l.text)) > static_cast<int64_t>(width_))
      return false;
  return true;
}

bool Printer::moves_with_first(const Verbatim& v) {
  for (const VerbatimLine& l : v.lines)
    if (l.kind == VerbatimLine::Kind::Indented && !l.text.empty() && (l.indent < v.column || v.from_line)) return false;
  return true;
}

bool Printer::moved_lines_fit(const Verbatim& v, int64_t column) const {
  int64_t least = std::numeric_limits<int64_t>::max();
  for (const VerbatimLine& l : v.lines)
    if (l.kind == VerbatimLine::Kind::Indented && !l.text.empty()) least = std::min<int64_t>(least, l.indent);
  // Judged where the lines would print (`verbatim` places them), whatever
  // their place as written, so that the next pass, reading them where they
  // printed, judges them the same: kept relative to the first token, or,
  // indented less than it, relative to the line's indentation but never
  // right of where the block starts. A comment line already past the width
  // where it was written passes it wherever it goes.
  int64_t shift = column - static_cast<int64_t>(v.column);
  if (least < static_cast<int64_t>(v.column) || v.from_line) {
    if (v.comments) return true;
    const int64_t indent = static_cast<int64_t>(pending_.kind == PK::Breaks ? pending_.indent : line_indent_);
    shift = indent - static_cast<int64_t>(v.indent);
    if (least + shift - column > 0) shift = column - least;
  }
  const int64_t width = static_cast<int64_t>(width_);
  for (const VerbatimLine& l : v.lines) {
    if (l.kind != VerbatimLine::Kind::Indented) continue;
    const int64_t end = l.indent + static_cast<int64_t>(width::chars(l.text));
    if ((!v.comments || end <= width) && end + shift > width) return false;
  }
  return true;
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
    push(c, *cur, measure(cur, cur + 1, stack.size(), false) ? Mode::Flat : Mode::Break);
    return;
  }
  bool content;
  bool pair;
  if (n >= 3) {
    // The content alone and the content with the separator and the next
    // content, in one pass.
    // No entry breaks off for a comment trailing the item that was past
    // the width as written, as no group breaks for it.
    free_unfitted_ = true;
    pair = measure(cur, cur + 3, n == 3 ? stack.size() : 0, true, cur + 1, &content);
    free_unfitted_ = false;
    // An entry that starts on a line of its own is measured there, after a
    // break of the separator (the two merge), not as fitting where its
    // break stops the measure: a second pass, reading that break, must
    // lay the rest of the line out as the first did.
    if (starts_with_break(cur[2])) pair = false;
    // A separator that breaks in every mode is no flat one: the rest of the
    // line measured after it ends there.
    if (cur[1].kind_ == K::HardLine) pair = false;
    Command rest = c;
    rest.cur = cur + 2;
    rest.mode = Mode::Break;
    rest.fill = true;
    stack.push_back(rest);
  } else {
    pair = content = measure(cur, cur + 1, 0, false);
  }
  push(c, cur[1], pair ? Mode::Flat : Mode::Break);
  push(c, cur[0], content ? Mode::Flat : Mode::Break);
}

bool Printer::starts_with_break(const Doc& d) {
  const Doc* p = &d;
  for (;;) {
    switch (p->kind_) {
      case K::HardLine:
      case K::BlankLine: return true;
      case K::Group:
      case K::Indent:
      case K::ColumnZero:
      case K::Hang:
      case K::Table: p = p->p_.child; break;
      case K::CellMark: return false;
      case K::Fill:
      case K::Concat: {
        // The first element that prints anything; marks print nothing.
        std::span<const Doc> items = p->items();
        const Doc* next = nullptr;
        for (const Doc& e : items) {
          if (e.kind_ == K::CellMark || e.empty() || (e.kind_ == K::Text && e.len_ == 0)) continue;
          next = &e;
          break;
        }
        if (!next) return false;
        p = next;
        break;
      }
      default: return false;
    }
  }
}

void Printer::prefer(const Command& c, const Doc& d) {
  const Doc& first = d.p_.child[0];
  const Doc& second = d.p_.child[1];
  if (c.mode == Mode::Flat) return push(c, first, Mode::Flat);
  if (trial_ && !counting_) return push(c, second, Mode::Break);
  uint64_t lines = 0, other = 0;
  const bool no_longer = d.flags_ == doc::NO_LONGER;
  bool fits = fits_broken(c, first, d.flags_ != doc::ANY_DEPTH, nullptr, d.flags_ == doc::FIRST_LINE,
                          no_longer ? &lines : nullptr);
  if (fits && no_longer) {
    fits_broken(c, second, true, nullptr, false, &other);
    fits = lines <= other;
  }
  push(c, fits ? first : second, Mode::Break);
}

bool Printer::fits_broken(const Command& c, const Doc& d, bool deep_fails, uint64_t* comment_at, bool first_line,
                          uint64_t* lines) {
  Printer t(options_, sh_, nullptr);
  t.width_ = width_;
  t.deep_fails_ = deep_fails;
  t.first_line_only_ = first_line;
  // Counted, its lines are those the real print makes: the alternatives
  // inside it are chosen, not the second taken.
  t.counting_ = lines != nullptr;
  t.column_ = pending_.kind == PK::Breaks ? pending_.indent : column_ + space_ahead();
  t.line_indent_ = line_indent_;
  t.reach_indent_ = reach_base();
  const size_t base = sh_.stack.size();
  push(c, d, Mode::Break);
  t.run(base);
  if (lines) *lines = t.line_;
  t.find_comment_ = comment_at != nullptr;
  // What follows it on its last line fits but for a comment trailing an
  // item that was past the width as written: no code breaks for it.
  t.free_unfitted_ = true;
  const bool fits =
      t.first_line_done_ ? !t.first_line_failed_ : !t.failed() && t.measure(nullptr, nullptr, base, false);
  if (comment_at) *comment_at = t.comment_at_;
  return fits;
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
  // Lines kept relative to the first token that also continue an earlier
  // line's hanging layout move with both: with that line, and with the
  // padding of cells before the block on its own line.
  LineState own = PLAIN;
  if (!least || (*least >= first_col && !v.from_line)) {
    shift = c - first_col;
    if (was_hanging && !v.lines.empty() && !trial_) own = hanging_at(out_.size());
  } else {
    shift = static_cast<int64_t>(line_indent_) - static_cast<int64_t>(v.indent);
    // An argument's lines stand no further left than the list's others,
    // where they still fit there: a line that did not would read otherwise
    // on the next pass. A bracket that ends its first line opens a block,
    // indented from the line as written.
    const int64_t floor = static_cast<int64_t>(cmd.indent);
    const char end = v.first.empty() ? '\0' : v.first.back();
    if (v.argument && end != '{' && end != '(' && end != '[' && *least + shift < floor && floor <= c &&
        lines_fit(v, floor - *least))
      shift = floor - *least;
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
  // width. A run whose author padded its backslashes to one column further
  // right keeps that column, within the width.
  for (size_t i = 0; i < targets.size();) {
    size_t j = i;
    std::optional<uint64_t> widest;
    // The column most of the padded backslashes stood in, two thirds of
    // them at least: a line its author padded one column off joins it.
    std::vector<uint32_t>& padded = sh_.columns;
    padded.clear();
    for (; j < targets.size() && (j == i || v.backslashes[j] == v.backslashes[j - 1] + 1); ++j) {
      if (targets[j].first + 2 <= options_.width) widest = std::max(widest.value_or(0), targets[j].first);
      const uint32_t w = j < v.backslash_columns.size() ? v.backslash_columns[j] : 0;
      if (w != 0) padded.push_back(w);
    }
    std::sort(padded.begin(), padded.end());
    uint32_t written = 0;
    size_t most = 0;
    for (size_t a = 0, b = 0; a < padded.size(); a = b) {
      while (b < padded.size() && padded[b] == padded[a]) ++b;
      if (b - a > most) {
        most = b - a;
        written = padded[a];
      }
    }
    const bool one_column = most * 3 >= padded.size() * 2;
    uint64_t column = widest ? *widest + 1 : 0;
    if (one_column && written > column && written + 1 <= options_.width) column = written;
    // A column right of the padded lines but left of a line its author did
    // not pad (the `define line, its backslash one blank after it): the
    // padded lines keep it, the others their blank.
    // A line its author did not pad whose backslash stood in that column,
    // glued to its text, moves them all one column on instead.
    bool per_line = one_column && written != 0 && column != written && written + 1 <= options_.width;
    bool beyond = false;
    for (size_t k = i; k < j && per_line; ++k) {
      per_line = v.backslash_columns[k] == 0 || targets[k].first < written;
      beyond = beyond || (v.backslash_columns[k] == 0 && targets[k].first > written);
    }
    per_line = per_line && beyond;
    if (per_line) {
      for (; i < j; ++i) targets[i].second = v.backslash_columns[i] != 0 ? written : targets[i].first + 1;
      continue;
    }
    for (; i < j; ++i) targets[i].second = widest && targets[i].first <= *widest ? column : targets[i].first + 1;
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
      continued(l.text, target);
      // The line keeps its own indentation: a block that starts on it
      // measures its shift from there.
      line_indent_ = width::leading(l.text);
      continue;
    }
    newline(options_.newline);
    if (l.text.empty()) {
      ++blocks_;
      continue;
    }
    uint64_t n = indented_at(l);
    if (hangs) {
      if (!trial_) {
        continues(origin, limit);
        if (own != PLAIN) {
          const Origin& b = sh_.origins[own];
          continuations.push_back({b.line, b.origin, out_.size(), limit});
        }
      }
      line_state_ = origin;
    }
    spaces(n);
    column_ = line_indent_ = n;
    continued(l.text, target);
  }
  // A token that ends in a line break (an escaped name) has ended its line:
  // what follows is indented as after any break.
  if (v.ends_line) pending_ = Pending{PK::Breaks, cmd.line_state, 1, cmd.indent, 1};
}

std::optional<uint64_t> flat_width(const Doc& doc) {
  std::vector<Frame> work{{Mode::Flat, &doc, &doc + 1}};
  uint64_t chars = 0;
  bool space = false, started = false;
  auto text = [&](uint64_t n) {
    if (n == 0) return;
    chars += n + (space && started);
    space = false;
    started = true;
  };
  while (!work.empty()) {
    Frame& f = work.back();
    const Doc* dp = f.cur;
    if (++f.cur == f.end) work.pop_back();
    while (WRAPPERS >> static_cast<int>(dp->kind_) & 1) dp = dp->p_.child;
    const Doc& d = *dp;
    switch (d.kind_) {
      case K::Text: text(d.width_); break;
      case K::Space:
      case K::Line: space = true; break;
      case K::HardLine:
      case K::BlankLine: return std::nullopt;
      case K::Fill:
      case K::Concat: {
        std::span<const Doc> items = d.items();
        if (!items.empty()) work.push_back({Mode::Flat, items.data(), items.data() + items.size()});
        break;
      }
      case K::Verbatim:
        if (!d.p_.verbatim->lines.empty() || d.p_.verbatim->ends_line) return std::nullopt;
        text(width::chars(d.p_.verbatim->first));
        break;
      default: break;  // soft lines and cell marks print nothing flat
    }
  }
  return chars;
}

namespace {

// One print and its alignment, the rows of `reserves` making room for their
// padding (Printer::reserves).
struct Printed {
  std::string text;
  std::vector<align::LeftOut> left;
  std::vector<Printer::OneLine> one_line;
  std::vector<Printer::Room> reserved, spoiled;
};
Printed print_once(const Doc& doc, const PrintOptions& options, std::span<const Printer::Room> reserves) {
  Shared shared;
  Printed out;
  out.text.reserve(options.reserve);
  Printer p(options, shared, &out.text);
  p.reserves = reserves;
  shared.stack.push_back(Command{PLAIN, 0, 0, &doc, &doc + 1, TableReading{}, Mode::Break, false});
  p.run(0);
  // Whitespace still pending is dropped: the text ends in one line end (a
  // token that ends in one has written it), never in a backslash before it.
  if (!out.text.empty() && out.text.back() != '\n') {
    if (p.stray_backslash()) out.text += ' ';
    out.text += options.newline;
  }
  std::stable_sort(p.continuations.begin(), p.continuations.end(),
                   [](const align::Continuation& a, const align::Continuation& b) { return a.line < b.line; });
  out.text =
      align::align(std::move(out.text), std::move(p.cells), p.continuations, options.width, options.max_pad, &out.left);
  out.one_line = std::move(p.one_line);
  out.reserved = std::move(p.reserved);
  out.spoiled = std::move(p.spoiled);
  return out;
}

}  // namespace

std::string print(const Doc& doc, const PrintOptions& options) {
  Printed first = print_once(doc, options, {});
  if (first.left.empty()) return std::move(first.text);
  // A row its author broke that left its table only because, joined, it
  // passes the width once padded prints again as if padded: broken where
  // its author broke it, it stays in the table. Where it still leaves, or
  // breaks elsewhere, it prints joined as before.
  std::vector<Printer::Room> reserves;
  for (const align::LeftOut& l : first.left) {
    const auto it = std::find_if(first.one_line.begin(), first.one_line.end(),
                                 [&](const Printer::OneLine& o) { return o.table == l.table && o.line == l.line; });
    if (it == first.one_line.end()) continue;
    if (const Doc* row = Printer::row_broken_as_written(it->end)) reserves.push_back({row, l.spaces});
  }
  const auto by_row = [](const Printer::Room& a, const Printer::Room& b) {
    return std::less<const Doc*>()(a.row, b.row);
  };
  static constexpr int ROUNDS = 3;
  for (int round = 0; round < ROUNDS && !reserves.empty(); ++round) {
    std::sort(reserves.begin(), reserves.end(), by_row);
    Printed next = print_once(doc, options, reserves);
    if (next.reserved.empty()) break;
    const auto left_again = [&](const Printer::Room& r) {
      return std::any_of(next.left.begin(), next.left.end(),
                         [&](const align::LeftOut& l) { return l.table == r.table && l.line == r.line; });
    };
    const size_t had = next.reserved.size();
    std::erase_if(next.reserved, left_again);
    if (next.reserved.size() == had && next.spoiled.empty()) return std::move(next.text);
    reserves = std::move(next.reserved);
  }
  return std::move(first.text);
}

}  // namespace vemra_fmt::doc
