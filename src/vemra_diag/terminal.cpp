#include "vemra_diag/terminal.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "vemra_text/utf8.hpp"

namespace vemra_diag::terminal {

namespace utf8 = vemra_text::utf8;

using resolve::Resolved;
using sources::Line;
using sources::LineIndex;
using sources::Sources;
using vemra_text::diagnostic::Severity;
using vemra_text::span::SourceId;
using vemra_text::span::Span;

void write_short(std::string& out, Sources& sources, const resolve::Placed& r) {
  const auto& d = *r.diagnostic;
  auto at = sources.line_col(r.reported.source, r.reported.start);
  fmt::format_to(std::back_inserter(out), "{}:{}: {}[{}]: {}\n", sources.name(r.reported.source),
                 at ? at->to_string() : std::string("?:?"), d.severity, d.code, utf8::escaped(d.message));
}

namespace {

// 0 paints nothing; 1 to 7 are the standard foreground colours; 0x100 | n is
// entry n of the 256-colour palette.
enum class Colour : uint16_t {};
constexpr Colour NONE{0};
constexpr Colour RED{1};
constexpr Colour YELLOW{3};
constexpr Colour BLUE{4};
constexpr Colour palette(uint8_t n) { return Colour(0x100 | n); }
constexpr Colour ADVICE = palette(147);
constexpr Colour MARGIN = palette(246);
constexpr Colour SKIPPED = palette(240);
constexpr Colour TEXT = palette(249);
constexpr Colour NOTE = palette(115);

struct Glyphs {
  std::string_view horizontal, vertical, gap, up_arrow, right_arrow, top_corner, bottom_corner, end_corner, bottom_tee,
      open_bracket, close_bracket, side_tee, underline_tee, underline;
};

constexpr Glyphs UNICODE{"─", "│", "┆", "▲", "▶", "╭", "╰", "╯", "┴", "[", "]", "├", "┬", "─"};
constexpr Glyphs ASCII{"-", "|", ":", "^", ">", ",", "`", "'", "^", "[", "]", "|", "|", "^"};

// Appends text and switches colours only where they change, so a row costs
// a few escape sequences rather than one per character.
class Painter {
 public:
  Painter(std::string& out, bool on) : out_(out), on_(on) {}

  void put(Colour c, std::string_view s) {
    if (on_ && c != current_) {
      auto v = static_cast<uint16_t>(c);
      if (v == 0) out_ += "\x1b[0m";
      else if (v < 0x100) fmt::format_to(std::back_inserter(out_), "\x1b[3{}m", v);
      else fmt::format_to(std::back_inserter(out_), "\x1b[38;5;{}m", v & 0xFF);
      current_ = c;
    }
    out_ += s;
  }
  void plain(std::string_view s) { put(NONE, s); }
  bool painting() const { return on_; }
  void blanks(size_t n) {
    put(NONE, "");
    out_.append(n, ' ');
  }
  // The first cell shows `head`, the other cells of a wide column `tail`.
  void cell(Colour c, std::string_view head, std::string_view tail, int width) {
    if (width <= 0) return;
    put(c, head);
    for (int i = 1; i < width; ++i) out_ += tail;
  }
  void end_line() {
    put(NONE, "");
    out_ += '\n';
  }

 private:
  std::string& out_;
  bool on_;
  Colour current_ = NONE;
};

// One label of the report, before it is placed in its text.
struct Mark {
  Span span;
  std::string message;
  Colour colour;
};

// A label placed in its text, in characters. `last` is the offset of its last
// character (its start when empty); a label over several lines is drawn with
// a margin column of its own.
struct Placed {
  const Mark* mark;
  size_t order;
  uint32_t start, end, last;
  size_t first_line, last_line;
  bool multi() const { return first_line != last_line; }
};

// A run of labels on one text.
struct Group {
  SourceId id;
  const LineIndex* lines;
  std::vector<const Mark*> marks;
  std::vector<Placed> placed;  // the marks whose place could be found
  size_t first_line = 0, last_line = 0;
};

// A point of a label on one line: the middle of a single-line label, or the
// start or end of a multi-line one.
struct Point {
  const Placed* label;
  uint32_t col;  // characters from the line start
  bool multi;
  bool start;  // the start of a multi-line label, which writes no message
  bool message() const { return !start; }
};

size_t digits(size_t n) {
  size_t d = 1;
  while (n >= 10) n /= 10, ++d;
  return d;
}

class Writer {
 public:
  Writer(std::string& out, Style style) : p_(out, style.colour), g_(style.unicode ? UNICODE : ASCII) {}

  void report(Sources& sources, const Resolved& r);

 private:
  void group(Sources& sources, const Group& grp, bool first, SourceId reported_id, uint32_t reported_start);
  void line(const Group& grp, size_t index, bool& skipping);
  void margin_row(bool gap) {
    p_.plain(" ");
    p_.blanks(w_ + 1);
    p_.put(SKIPPED, gap ? g_.gap : g_.vertical);
    p_.plain(" ");
  }
  void blank_margin_line() {
    p_.blanks(w_ + 2);
    p_.put(MARGIN, g_.vertical);
    p_.end_line();
  }

  enum class Row { Source, Ellipsis, Connector, Arrow };
  void columns(Row kind, size_t r);
  void connector(size_t r);
  void arrow(size_t r);
  bool vertical(const Placed* m, size_t r, bool arrow) const;
  size_t row_of(const Placed* m) const;
  int width(uint32_t col) const;
  Colour text_colour(uint32_t offset) const;

  Painter p_;
  const Glyphs& g_;
  size_t w_ = 1;

  // The group being drawn: its multi-line labels, longest outermost.
  const Group* grp_ = nullptr;
  std::vector<const Placed*> multis_;

  // The line being drawn.
  size_t line_ = 0;
  const Line* info_ = nullptr;
  std::vector<char32_t> chars_;  // the characters shown, "..." where cut
  uint32_t base_ = 0;            // the text's character offset of column 0
  std::vector<Point> points_;
  const Placed* margin_ = nullptr;  // the multi-line label drawn into the margin
  uint32_t arrow_len_ = 0;
};

int Writer::width(uint32_t col) const {
  if (col >= chars_.size()) return 1;
  char32_t c = chars_[col];
  if (c == '\t') return static_cast<int>(4 - col % 4);
  if (utf8::is_white_space(c) || utf8::is_control(c)) return 1;
  return utf8::width(c);
}

Colour Writer::text_colour(uint32_t offset) const {
  const Placed* best = nullptr;
  for (const Placed& l : grp_->placed)
    if (l.start <= offset && offset < l.end && (!best || l.end - l.start < best->end - best->start)) best = &l;
  return best ? best->mark->colour : TEXT;
}

size_t Writer::row_of(const Placed* m) const {
  for (size_t i = 0; i < points_.size(); ++i)
    if (points_[i].label == m) return i;
  return 0;
}

bool Writer::vertical(const Placed* m, size_t r, bool arrow) const {
  if (line_ < m->first_line || line_ > m->last_line) return false;
  bool starts = m->first_line == line_, ends = m->last_line == line_;
  if (!starts && !ends) return true;
  // Its start is drawn on the source line itself; the column runs on below.
  if (starts && m == margin_) return true;
  size_t own = row_of(m);
  if (starts) return r > own;
  return r < own || (r == own && !arrow);
}

void Writer::columns(Row kind, size_t r) {
  if (multis_.empty()) return;
  const Point* pt = (kind == Row::Connector || kind == Row::Arrow) ? &points_[r] : nullptr;
  // The column whose corner this arrow row draws; columns to its right carry
  // its horizontal line.
  std::optional<size_t> corner;
  std::optional<size_t> margin_col;
  for (size_t i = 0; i < multis_.size(); ++i) {
    if (kind == Row::Arrow && pt->multi && multis_[i] == pt->label) corner = i;
    if (margin_ && multis_[i] == margin_) margin_col = i;
  }
  for (size_t i = 0; i < multis_.size(); ++i) {
    const Placed* m = multis_[i];
    Colour c = m->mark->colour;
    bool active = line_ >= m->first_line && line_ <= m->last_line;
    switch (kind) {
      case Row::Source:
        if (margin_col && i == *margin_col) {
          p_.put(c, m->first_line == line_ ? g_.top_corner : g_.side_tee);
          p_.put(c, g_.horizontal);
        } else if (margin_col && i > *margin_col) {
          p_.put(margin_->mark->colour, g_.horizontal);
          p_.put(margin_->mark->colour, g_.horizontal);
        } else if (active && m->first_line != line_) {
          p_.put(c, g_.vertical);
          p_.plain(" ");
        } else {
          p_.blanks(2);
        }
        break;
      case Row::Ellipsis:
        if (active) {
          p_.put(c, g_.gap);
          p_.plain(" ");
        } else {
          p_.blanks(2);
        }
        break;
      case Row::Connector:
      case Row::Arrow: {
        Colour own = pt->label->mark->colour;
        if (corner && i == *corner) {
          p_.put(own, pt->start ? g_.top_corner : g_.bottom_corner);
          p_.put(own, g_.horizontal);
        } else if (corner && i > *corner) {
          p_.put(own, g_.horizontal);
          p_.put(own, g_.horizontal);
        } else if (vertical(m, r, kind == Row::Arrow)) {
          p_.put(c, g_.vertical);
          p_.plain(" ");
        } else {
          p_.blanks(2);
        }
        break;
      }
    }
  }
  // The column at the right points the margin label's arrow at the text.
  if (kind == Row::Source && margin_) {
    p_.put(margin_->mark->colour, g_.right_arrow);
    p_.plain(" ");
  } else if (corner) {
    p_.put(pt->label->mark->colour, g_.horizontal);
    p_.put(pt->label->mark->colour, g_.horizontal);
  } else {
    p_.blanks(2);
  }
}

void Writer::connector(size_t r) {
  margin_row(false);
  columns(Row::Connector, r);
  const uint32_t line_start = base_;
  for (uint32_t col = 0; col < arrow_len_; ++col) {
    int w = width(col);
    if (w == 0) continue;
    const Point* at = nullptr;
    for (size_t j = r; j < points_.size() && !at; ++j)
      if (points_[j].col == col) at = &points_[j];
    // Underlines appear on the first connector row only.
    const Placed* under = nullptr;
    if (r == 0)
      for (const Point& pt : points_) {
        const Placed* l = pt.label;
        if (!pt.multi && l->start <= line_start + col && line_start + col < l->end &&
            (!under || l->end - l->start < under->end - under->start))
          under = l;
      }
    if (at) {
      Colour c = at->label->mark->colour;
      if (under) p_.cell(c, g_.underline_tee, g_.underline, w);
      else p_.cell(c, r == 0 && at->multi ? g_.up_arrow : g_.vertical, " ", w);
    } else if (under) {
      p_.cell(under->mark->colour, g_.underline, g_.underline, w);
    } else {
      p_.cell(NONE, " ", " ", w);
    }
  }
  p_.end_line();
}

void Writer::arrow(size_t r) {
  const Point& pt = points_[r];
  Colour own = pt.label->mark->colour;
  margin_row(false);
  columns(Row::Arrow, r);
  for (uint32_t col = 0; col < arrow_len_; ++col) {
    int w = width(col);
    if (w == 0) continue;
    const Point* later = nullptr;
    for (size_t j = r + 1; j < points_.size() && !later; ++j)
      if (points_[j].col == col) later = &points_[j];
    if (col == pt.col) {
      std::string_view head = !pt.multi ? g_.bottom_corner : pt.start ? g_.end_corner : g_.bottom_tee;
      p_.cell(own, head, pt.message() ? g_.horizontal : " ", w);
    } else if ((col > pt.col && pt.message()) || (col < pt.col && pt.multi)) {
      // The horizontal run interrupts any vertical it passes.
      p_.cell(own, g_.horizontal, g_.horizontal, w);
    } else if (later) {
      p_.cell(later->label->mark->colour, g_.vertical, " ", w);
    } else {
      p_.cell(NONE, " ", " ", w);
    }
  }
  if (pt.message()) {
    p_.plain(" ");
    p_.plain(pt.label->mark->message);
  }
  p_.end_line();
}

void Writer::line(const Group& grp, size_t index, bool& skipping) {
  line_ = index;
  info_ = &grp.lines->lines[index];
  const Line& info = *info_;

  // Of the multi-line labels with a point here, the one whose point comes
  // first is drawn into the margin.
  margin_ = nullptr;
  uint32_t margin_at = 0;
  for (const Placed* m : multis_) {
    if (m->first_line != index && m->last_line != index) continue;
    uint32_t at = (m->first_line == index ? m->start : m->last) - info.char_start;
    if (!margin_ || at < margin_at) margin_ = m, margin_at = at;
  }

  points_.clear();
  for (const Placed& l : grp.placed) {
    if (!l.multi()) {
      if (l.first_line == index) points_.push_back({&l, (l.start + l.end) / 2 - info.char_start, false, false});
    } else if (l.first_line == index) {
      if (&l != margin_) points_.push_back({&l, l.start - info.char_start, true, true});
    } else if (l.last_line == index) {
      points_.push_back({&l, l.last - info.char_start, true, false});
    }
  }

  if (points_.empty() && !margin_) {
    if (!skipping) {
      bool inside = std::any_of(multis_.begin(), multis_.end(),
                                [&](const Placed* m) { return m->first_line < index && index < m->last_line; });
      if (inside) {
        margin_row(true);
        columns(Row::Ellipsis, 0);
      } else {
        margin_row(false);
      }
      p_.end_line();
    }
    skipping = true;
    return;
  }
  skipping = false;

  // A long line is shown as a window around its labels, cut with "..." at
  // either end: what is drawn stays bounded however long the line is.
  uint32_t lo = 0, hi = info.char_len, prefix = 0, suffix = 0;
  if (info.char_len > LINE_SHOWN) {
    uint32_t first = UINT32_MAX;
    for (const Point& pt : points_) first = std::min(first, pt.multi ? pt.col : pt.label->start - info.char_start);
    if (margin_) first = std::min(first, margin_at);
    lo = first > LINE_CONTEXT ? first - LINE_CONTEXT : 0;
    hi = std::min(info.char_len, lo + LINE_SHOWN);
    lo = hi - std::min(hi, LINE_SHOWN);
    prefix = lo > 0 ? 3 : 0;
    suffix = hi < info.char_len ? 3 : 0;
  }
  base_ = info.char_start + lo - prefix;

  chars_.assign(prefix, '.');
  std::string_view bytes = grp.lines->text.substr(info.byte_start, info.byte_end - info.byte_start);
  size_t at = 0;
  for (uint32_t skipped = 0; skipped < lo && at < bytes.size(); ++skipped) at += utf8::decode(bytes, at).len;
  for (uint32_t taken = lo; taken < hi && at < bytes.size(); ++taken) {
    utf8::Decoded d = utf8::decode(bytes, at);
    chars_.push_back(d.c);
    at += d.len;
  }
  chars_.insert(chars_.end(), suffix, '.');
  // Columns from the window's start; past a cut end, the "..." after it.
  auto shown_col = [&](uint32_t col) {
    col = std::max(col, lo) - lo + prefix;
    return suffix ? std::min(col, hi - lo + prefix) : col;
  };

  arrow_len_ = 0;
  for (Point& pt : points_) {
    pt.col = shown_col(pt.col);
    // A marker on a zero-width character would not be drawn: move it back
    // onto the character it combines with.
    while (pt.col > 0 && pt.col < chars_.size() && width(pt.col) == 0) --pt.col;
    uint32_t end = pt.multi ? static_cast<uint32_t>(chars_.size())
                            : shown_col(pt.label->end - info.char_start) +
                                  (suffix && pt.label->end - info.char_start > hi ? suffix : 0);
    arrow_len_ = std::max(arrow_len_, end);
  }
  arrow_len_ += 2;

  // Source line.
  std::string number = fmt::format("{}", index + 1);
  p_.plain(" ");
  p_.put(MARGIN, std::string(w_ - std::min(w_, number.size()), ' '));
  p_.put(MARGIN, number);
  p_.put(MARGIN, " ");
  p_.put(MARGIN, g_.vertical);
  p_.plain(" ");
  columns(Row::Source, 0);
  size_t shown = chars_.size();
  while (shown > 0 && !suffix && utf8::is_white_space(chars_[shown - 1])) --shown;
  std::string glyph;
  for (uint32_t i = 0; i < shown; ++i) {
    char32_t c = chars_[i];
    glyph.clear();
    if (c == '\t') glyph.assign(4 - i % 4, ' ');
    else if (utf8::is_white_space(c)) glyph.push_back(' ');
    else if (utf8::is_control(c)) utf8::encode(glyph, utf8::REPLACEMENT);  // never let the text drive the terminal
    else utf8::encode(glyph, c);
    p_.put(p_.painting() ? text_colour(base_ + i) : NONE, glyph);
  }
  p_.end_line();

  for (size_t r = 0; r < points_.size(); ++r) {
    connector(r);
    arrow(r);
  }
}

void Writer::group(Sources& sources, const Group& grp, bool first, SourceId reported_id, uint32_t reported_start) {
  grp_ = &grp;
  multis_.clear();
  for (const Placed& l : grp.placed)
    if (l.multi()) multis_.push_back(&l);
  std::stable_sort(multis_.begin(), multis_.end(),
                   [](const Placed* a, const Placed* b) { return a->end - a->start > b->end - b->start; });

  uint32_t at = grp.id == reported_id ? reported_start : grp.marks.front()->span.start;
  std::string where = "?:?";
  if (auto c = grp.lines->char_offset(at)) {
    size_t l = grp.lines->line_of(*c);
    where = fmt::format("{}:{}", l + 1, *c - grp.lines->lines[l].char_start + 1);
  }
  p_.blanks(w_ + 2);
  p_.put(MARGIN, first ? g_.top_corner : g_.side_tee);
  p_.put(MARGIN, g_.horizontal);
  p_.put(MARGIN, g_.open_bracket);
  p_.plain(fmt::format(" {}:{} ", sources.name(grp.id), where));
  p_.put(MARGIN, g_.close_bracket);
  p_.end_line();
  blank_margin_line();

  if (grp.placed.empty()) return;
  bool skipping = false;
  for (size_t i = grp.first_line; i <= grp.last_line; ++i) line(grp, i, skipping);
}

void Writer::report(Sources& sources, const Resolved& r) {
  const auto& d = *r.diagnostic;
  std::string_view kind = "Advice";
  Colour kind_colour = ADVICE;
  if (d.severity == Severity::Error) kind = "Error", kind_colour = RED;
  else if (d.severity == Severity::Warning) kind = "Warning", kind_colour = YELLOW;

  p_.put(kind_colour, fmt::format("[{}] {}:", d.code, kind));
  // Texts from the input (names, tokens) reach a terminal only escaped.
  p_.plain(" ");
  p_.plain(utf8::escaped(d.message));
  p_.end_line();

  std::vector<Mark> marks;
  marks.push_back({r.reported, utf8::escaped(d.pointing_text ? *d.pointing_text : d.message), kind_colour});
  if (r.moved) marks.push_back({r.raw, "this is the text it stands for", BLUE});
  for (const auto& t : r.chain)
    if (t.span != r.reported)
      marks.push_back({t.span, fmt::format("in this expansion of {}", utf8::escaped(t.name)), BLUE});
  for (const auto& [span, message] : r.labels) marks.push_back({span, utf8::escaped(message), BLUE});

  // Texts in the order the labels first name them, the reported one first.
  const auto& origins = sources.origins;
  auto text_of = [&](const Mark& m) { return origins.buffer(m.span.source).id; };
  std::vector<SourceId> texts;
  for (const Mark& m : marks)
    if (std::find(texts.begin(), texts.end(), text_of(m)) == texts.end()) texts.push_back(text_of(m));
  auto rank = [&](const Mark& m) { return std::find(texts.begin(), texts.end(), text_of(m)) - texts.begin(); };
  std::vector<const Mark*> sorted;
  for (const Mark& m : marks) sorted.push_back(&m);
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Mark* a, const Mark* b) {
    auto ra = rank(*a), rb = rank(*b);
    return ra != rb ? ra < rb : a->span.start < b->span.start;
  });

  std::vector<Group> groups;
  for (size_t order = 0; order < sorted.size(); ++order) {
    const Mark* m = sorted[order];
    SourceId id = text_of(*m);
    if (groups.empty() || groups.back().id != id) groups.push_back(Group{id, &sources.lines(id), {}, {}});
    Group& grp = groups.back();
    grp.marks.push_back(m);
    auto start = grp.lines->char_offset(m->span.start);
    auto end = grp.lines->char_offset(m->span.end);
    if (!start || !end || *end < *start) continue;  // a place that cannot be found is not drawn
    uint32_t last = *end > *start ? *end - 1 : *start;
    Placed p{m, order, *start, *end, last, grp.lines->line_of(*start), grp.lines->line_of(last)};
    if (grp.placed.empty()) {
      grp.first_line = p.first_line, grp.last_line = p.last_line;
    } else {
      grp.first_line = std::min(grp.first_line, p.first_line);
      grp.last_line = std::max(grp.last_line, p.last_line);
    }
    grp.placed.push_back(p);
  }

  size_t widest = 1;
  for (const Group& grp : groups)
    if (!grp.placed.empty()) widest = std::max(widest, grp.last_line + 1);
  w_ = digits(widest);

  SourceId reported_id = origins.buffer(r.reported.source).id;
  for (size_t i = 0; i < groups.size(); ++i) {
    group(sources, groups[i], i == 0, reported_id, r.reported.start);
    if (i + 1 < groups.size()) blank_margin_line();
  }

  std::vector<std::string> notes = d.notes;
  for (const Span& site : r.includes) {
    auto at = sources.line_col(site.source, site.start);
    notes.push_back(
        fmt::format("included from {}:{}", sources.name(site.source), at ? at->to_string() : std::string("?:?")));
  }
  for (size_t i = 0; i < notes.size(); ++i) {
    std::string prefix = notes.size() == 1 ? std::string("Note") : fmt::format("Note {}", i + 1);
    margin_row(false);
    p_.end_line();
    std::string_view text = notes[i];
    bool first = true;
    // Split at line breaks; a final line break opens no further line.
    while (first || !text.empty()) {
      size_t nl = text.find('\n');
      std::string_view piece = text.substr(0, nl);
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
      margin_row(false);
      if (first) {
        p_.put(NOTE, prefix);
        p_.plain(": ");
      } else {
        p_.blanks(prefix.size() + 2);
      }
      p_.plain(utf8::escaped(piece));
      p_.end_line();
      first = false;
    }
  }

  for (size_t i = 0; i < w_ + 2; ++i) p_.put(MARGIN, g_.horizontal);
  p_.put(MARGIN, g_.end_corner);
  p_.end_line();
}

}  // namespace

void write(std::string& out, Sources& sources, const Resolved& resolved, Style style) {
  Writer(out, style).report(sources, resolved);
}

}  // namespace vemra_diag::terminal
