#include "vemra_fmt/reader.hpp"

#include <algorithm>
#include <cstring>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/runs.hpp"
#include "vemra_fmt/written.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_fmt::reader {

using namespace rules;
using K = SyntaxKind;
using written::ends_line;

std::optional<Link> link_of(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() == 3 && c[0].is_node() && c[1].is_token() && c[2].is_node())
    return Link{*c[0].as_node(), *c[1].as_token(), *c[2].as_node()};
  return std::nullopt;
}

std::optional<Link> continues(const SyntaxNode& n, SyntaxKind op) {
  if (n.kind() != K::BIN_EXPR) return std::nullopt;
  std::optional<Link> l = link_of(n);
  if (!l || l->op.kind() != op) return std::nullopt;
  return l;
}

uint64_t spaced_width(std::string_view s) {
  uint64_t n = 0;
  bool blank = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool b = s[i] == ' ' || s[i] == '\t';
    if (!b || !blank) n += vemra_text::utf8::is_boundary(s, i);
    blank = b;
  }
  return n;
}

namespace {

// Whether a comment stands among the tokens of `node`: a chain lined up
// with one keeps its layout of the rules, as its comments take cells too.
bool holds_comment(const SyntaxNode& node) {
  const std::optional<SyntaxToken> first = first_significant(node), last = last_significant(node);
  return first && last && written::comment_between(*first, *last);
}

// A mark the author may have lined up in a broken chain: an operator, or
// the `?` of a conditional, with the first token of its code since the
// chain's previous break point.
struct Mark {
  SyntaxToken from, mark;
};

// How the author lined the marks up. Of those that stand on the line their
// code starts, two or more share a column (`shared`), one of them reached
// across a gap of two spaces or more (`wide`). A mark is read where the
// layout prints it unless the author widened the gap before it: one space
// after its code, since a chain kept broken but not lined up prints it so
// (`Incr|` reads as `Incr |`), and the next pass must read the same. A mark
// whose code spans lines is left out, and so are marks elsewhere: a first
// pass leaves a row that does not fit where it prints, and the next pass
// must read the table again. A table lined up with no padding reads as
// shared, not wide, and only where it would with its code spaced as the
// layout spaces it (one blank for each run of them): padding inside the
// code, which the layout drops, lines nothing up on the next pass.
struct Lined {
  bool shared = false, wide = false;
  // Shared as written, whether or not the code spaced as laid out still is.
  bool written = false;
};

Lined lined_up(std::span<const Mark> marks, std::string_view text, width::Lines& lines,
               std::optional<std::pair<uint64_t, bool>> more = std::nullopt) {
  std::vector<std::pair<uint64_t, bool>> at;      // column, reached across a wide gap
  std::vector<std::pair<uint64_t, bool>> spaced;  // the same with the code spaced as laid out
  if (more) {
    at.push_back(*more);
    spaced.push_back(*more);
  }
  for (const Mark& m : marks) {
    const uint32_t from = m.from.range().start, mark = m.mark.range().start;
    if (from >= mark || text.substr(from, mark - from).find('\n') != std::string_view::npos) continue;
    std::optional<SyntaxToken> gap = m.mark.prev_token();
    const std::string_view g = gap && gap->kind() == K::WHITESPACE ? gap->text() : std::string_view();
    const bool wide = g.size() >= 2 || g == "\t";
    std::optional<SyntaxToken> code = gap && gap->kind() == K::WHITESPACE ? gap->prev_token() : gap;
    if (wide || !code) {
      at.emplace_back(lines.at(mark).display, wide);
      spaced.push_back(at.back());
      continue;
    }
    const uint32_t end = code->range().end;
    at.emplace_back(lines.at(end).display + 1, false);
    spaced.emplace_back(lines.at(from).display + spaced_width(text.substr(from, end - from)) + 1, false);
  }
  auto read = [](std::vector<std::pair<uint64_t, bool>>& columns) {
    std::sort(columns.begin(), columns.end());
    Lined out;
    for (size_t i = 0, j = 0; i < columns.size(); i = j) {
      bool wide = false;
      for (j = i; j < columns.size() && columns[j].first == columns[i].first; ++j) wide = wide || columns[j].second;
      if (j - i < 2) continue;
      out.shared = true;
      out.wide = out.wide || wide;
    }
    return out;
  };
  Lined out = read(at);
  out.written = out.shared;
  if (out.shared && !out.wide) out.shared = read(spaced).shared;
  return out;
}

// The operators of the chain of `op` whose top link is `top`, left to
// right, as `chain_of` walks them.
void operators_of(const Link& top, SyntaxKind op, std::vector<SyntaxToken>& out) {
  std::vector<Link> spine{top};
  while (std::optional<Link> l = continues(spine.back().left, op)) spine.push_back(*l);
  for (size_t i = spine.size(); i-- > 0;) {
    out.push_back(spine[i].op);
    if (std::optional<Link> right = continues(spine[i].right, op)) operators_of(*right, op, out);
  }
}

// Whether the chain of `op` under `top` is written operator first: a comment
// ending its line stands before one of its operators, which cannot move up
// past it, or more of its operators start a line than end one. Such a chain
// prints operator first as a whole.
bool leading_operators(const Link& top, SyntaxKind op) {
  size_t starts = 0, ends = 0;
  bool forced = false;
  auto visit = [&](auto&& self, const Link& l) -> void {
    if (std::optional<Link> left = continues(l.left, op)) self(self, *left);
    forced = forced || written::after_comment_line(l.op);
    if (written::first_on_line(l.op)) ++starts;
    else if (ends_line(l.op)) ++ends;
    if (std::optional<Link> right = continues(l.right, op)) self(self, *right);
  };
  visit(visit, top);
  return forced || starts > ends;
}

}  // namespace

Chain chain(const SyntaxNode& node, const Link& top, std::string_view text, width::Lines& lines, bool flat, bool cell,
            uint64_t width) {
  Chain out;
  if (flat) return out;
  // Operator first is read only where the chain spans lines as written, so
  // that most chains cost nothing more.
  const vemra_syntax::tree::TextRange r = node.range();
  if (std::memchr(text.data() + r.start, '\n', r.end - r.start)) out.leading = leading_operators(top, top.op.kind());
  out.read_leading = out.leading;
  // Every operator must end its line: the top one is asked first, so most
  // chains cost nothing more.
  if (cell || out.leading || !ends_line(top.op)) return out;
  out.read_broken = true;
  std::vector<SyntaxToken> ops;
  operators_of(top, top.op.kind(), ops);
  std::vector<Mark> marks;
  std::optional<SyntaxToken> from = first_significant(node);
  bool ends = from.has_value();
  for (const SyntaxToken& op : ops) {
    ends = ends && ends_line(op);
    std::optional<SyntaxToken> next = op.next_token();
    while (next && !significant(next->kind())) next = next->next_token();
    if (!ends || !next) break;
    marks.push_back({*from, op});
    from = next;
  }
  if (ends) {
    const Lined l = lined_up(marks, text, lines);
    out.broken = l.shared;
    out.lined = l.shared && l.wide;
    // With comments, only where its rows fit as written, comments and all,
    // as a conditional's table.
    if (out.broken && holds_comment(node))
      for (const Mark& m : marks) out.broken = out.broken && !width::line_past(text, m.mark.range().start, width);
    out.lined = out.lined && out.broken;
  }
  return out;
}

std::vector<std::string> describe(const Chain& c) {
  std::vector<std::string> out;
  if (c.read_leading) out.emplace_back("chain leading");
  if (c.read_broken) out.emplace_back(c.broken ? c.lined ? "chain broken lined" : "chain broken" : "chain");
  return out;
}

Conditional conditional(std::span<const Step> steps, const SyntaxNode& last, std::string_view text, width::Lines& lines,
                        bool flat, uint64_t width) {
  Conditional out;
  // A chain the author already broke after a colon keeps one alternative
  // per line. A comment trailing a colon counts only where every colon ends
  // its line: a chain filled around one comment reads as filled.
  if (steps.size() >= 2) {
    bool all = true;
    for (const Step& s : steps) {
      if (std::optional<SyntaxToken> next = s.colon.next_token())
        out.broken = out.broken || written::holds_break(*next);
      all = all && written::ends_line(s.colon);
    }
    out.broken = out.broken || all;
  }
  // A last alternative its author indented past the conditions, on a line
  // of its own, stands under the values.
  if (out.broken && !flat) {
    const std::optional<SyntaxToken> cond = first_significant(steps[0].condition), end = first_significant(last);
    if (cond && end && written::first_on_line(*end)) {
      const uint64_t from = lines.at(cond->range().start).display, at = lines.at(end->range().start).display;
      out.last_under = from < at;
      // It reads as a question mark two columns left of it, reached across
      // the line's indentation: it lines up with the others as theirs do.
      if (out.last_under && at >= 2) out.under = std::pair(at - 2, true);
    }
  }
  // Whether the author padded the colons to one column, read once.
  std::optional<bool> colons_padded;
  const auto colons_lined = [&] {
    if (!colons_padded) {
      std::vector<Mark> marks;
      for (const Step& s : steps)
        if (std::optional<SyntaxToken> from = first_significant(s.then_value)) marks.push_back({*from, s.colon});
      const Lined l = lined_up(marks, text, lines);
      colons_padded = l.shared && l.wide;
    }
    return *colons_padded;
  };
  // A broken chain whose question marks the author put in one column keeps
  // them lined up.
  out.lined = out.broken && !flat;
  if (out.lined) {
    std::vector<Mark> marks;
    for (const Step& s : steps)
      if (std::optional<SyntaxToken> from = first_significant(s.condition)) marks.push_back({*from, s.question});
    const Lined l = lined_up(marks, text, lines, out.under);
    out.lined = l.shared && l.wide;
    // Question marks in one column by the conditions' lengths (or by
    // padding inside them, their operands lined up), and colons its author
    // padded to one column: lined up all the same.
    if (l.written && !l.wide) out.lined = colons_lined();
    // With comments, only where its rows fit as written, comments and all:
    // a table given up for its width leaves its comments padded, or to the
    // table around it, and the next pass reads them anew.
    if (out.lined && holds_comment(steps[0].owner))
      for (const Step& s : steps) out.lined = out.lined && !width::line_past(text, s.colon.range().start, width);
  }
  // Where the author broke the line before or after a `?`, or before a `:`,
  // a conditional that does not fit on one line breaks there.
  if (!flat && !out.lined)
    for (const Step& s : steps)
      out.as_written = out.as_written || written::starts_line(s.question) || written::ends_line(s.question) ||
                       written::starts_line(s.colon);
  // Written on a line of its own after an assignment's operator.
  if (const std::optional<SyntaxToken> start = first_significant(steps[0].condition);
      !flat && start && written::starts_line(*start)) {
    std::optional<SyntaxToken> op = start->prev_token();
    while (op && !significant(op->kind())) op = op->prev_token();
    out.own_line = op && vemra_syntax::facts::is_statement_assignment_operator(op->kind());
  }
  // In a lined-up chain, the colons its author lined up too.
  out.colons = out.lined && colons_lined();
  return out;
}

std::vector<std::string> describe(const Conditional& c, size_t steps) {
  std::vector<std::string> out;
  if (steps >= 2)
    out.emplace_back(c.broken ? c.lined ? "conditional broken lined" : "conditional broken" : "conditional");
  if (c.as_written) out.emplace_back("conditional broken as written");
  return out;
}

namespace {

// Whether only the brackets that open around `t` stand before it on its
// line as written.
bool behind_brackets_only(const SyntaxToken& t) {
  if (written::starts_line(t)) return true;
  std::optional<SyntaxToken> p = t.prev_token();
  while (p && !significant(p->kind())) p = p->prev_token();
  const K k = p ? p->kind() : K::LAST;
  return (k == K::L_PAREN || k == K::L_BRACE || k == K::L_BRACK || k == K::APOSTROPHE_L_BRACE) &&
         behind_brackets_only(*p);
}

// The display column `offset` stands at on its line.
uint64_t column_of(std::string_view text, size_t offset) {
  const size_t nl = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  const size_t start = nl == std::string_view::npos ? 0 : nl + 1;
  return width::display(text.substr(start, offset - start));
}

}  // namespace

Entries entries(Elements elements, std::string_view text, bool flat, bool first_after_open) {
  Entries out;
  for (const SyntaxElement& e : elements)
    if (std::optional<SyntaxToken> t = first_significant(e)) out.broken = out.broken || written::starts_line(*t);
  out.one_per_line = !flat && written_one_per_line(text, elements);
  for (size_t i = 1; i < elements.size() && out.one_per_line; ++i) {
    std::optional<SyntaxNode> n = elements[i].as_node();
    std::optional<SyntaxToken> f = n ? first_significant(*n) : std::nullopt;
    if (!f) continue;
    std::optional<SyntaxToken> comma = elements[i - 1].as_token();
    out.one_per_line = written::starts_line(*f) || (comma && written::starts_line(*comma));
  }
  out.comma_first = out.one_per_line && runs::comma_first(elements, nullptr);
  // Two entries whose first stays on its bracket's line are one per line
  // only hung under that entry (or one column off it): the second
  // elsewhere (`f(a,` over a continuation line `   b)`) was wrapped, not
  // laid out. Where the bracket starts its line, each entry leads its own;
  // macro arguments stand one level in as well.
  if (out.one_per_line && !out.comma_first && elements.size() == 3 &&
      !(elements[0].parent() && elements[0].parent()->kind() == K::MACRO_ARG_LIST))
    if (const std::optional<SyntaxToken> first = first_significant(elements[0]);
        first && !behind_brackets_only(*first)) {
      const uint64_t at = column_of(text, first->range().start);
      for (size_t i = 1; i < elements.size() && out.one_per_line; ++i)
        if (const std::optional<SyntaxNode> n = elements[i].as_node())
          if (const std::optional<SyntaxToken> f = first_significant(*n)) {
            const uint64_t col = column_of(text, f->range().start);
            out.one_per_line = col + reading::NEAR >= at && col <= at + reading::NEAR;
          }
    }
  out.opening = out.one_per_line && first_after_open;
  return out;
}

namespace {

// Whether item `n` of a file leaves it a fragment; counts it in `items`
// where it starts a line past column 0.
bool fragment_item(const SyntaxNode& n, std::string_view text, size_t& items) {
  switch (n.kind()) {
    case K::DIRECTIVE:
    case K::VERBATIM: return true;
    case K::CONDITIONAL_REGION:
    case K::CONDITIONAL_BRANCH:
      for (const SyntaxNode& c : n.children())
        if (!fragment_item(c, text, items)) return false;
      return true;
    default: break;
  }
  // Design units and classes stand at file level wherever written.
  if (vemra_syntax::facts::DESIGN_UNITS_AND_CLASSES.has(n.kind())) return false;
  const std::optional<SyntaxToken> first = first_significant(n);
  if (!first || !written::starts_line(*first, text)) return true;
  // Its line, comments before it included, starts at column 0 or past it.
  const size_t nl = text.rfind('\n', first->range().start);
  const size_t line = nl == std::string_view::npos ? 0 : nl + 1;
  if (text[line] != ' ' && text[line] != '\t') return false;
  ++items;
  return true;
}

}  // namespace

bool under_header(const SyntaxNode& statement, std::string_view text, width::Lines& lines) {
  // Under a case label, a `begin` reads as the next label.
  const std::optional<SyntaxNode> owner = statement.parent();
  if (!owner || owner->kind() == K::CASE_ITEM) return false;
  const std::optional<SyntaxToken> first = first_significant(statement);
  const std::optional<SyntaxToken> header = first_significant(*owner);
  if (!first || !header || !written::starts_line(*first, text)) return false;
  // Where the line its header starts on starts, however the header broke.
  return lines.at(first->range().start).display == lines.at(header->range().start).indent;
}

bool base_values_one_per_line(const SyntaxNode& list, std::string_view text) {
  const std::optional<SyntaxNode> type = list.parent();
  const std::optional<SyntaxNode> owner = type ? type->parent() : std::nullopt;
  if (!owner || owner->kind() != K::CLASS_DECL) return false;
  Children c = significant_children(list);
  if (c.size() < 4 || !children::is_token(c.front(), K::L_PAREN) || !children::is_token(c.back(), K::R_PAREN))
    return false;
  const Elements entries = Elements(c).subspan(1, c.size() - 2);
  const std::optional<SyntaxToken> first =
      entries.front().is_node() ? first_significant(*entries.front().as_node()) : std::nullopt;
  return first && written::starts_line(*first, text) && written::starts_line(*c.back().as_token(), text) &&
         rules::written_one_per_line(text, entries);
}

bool indented_fragment(Elements elements, std::string_view text) {
  size_t items = 0;
  for (const SyntaxElement& e : elements)
    if (const std::optional<SyntaxNode> n = e.as_node(); n && !fragment_item(*n, text, items)) return false;
  return items > 0;
}

bool comment_parted(Elements elements, std::string_view text) {
  std::optional<SyntaxToken> end;
  size_t entries = 0;
  for (const SyntaxElement& e : elements) {
    const std::optional<SyntaxNode> n = e.as_node();
    const std::optional<SyntaxToken> first = n ? first_significant(*n) : std::nullopt;
    if (!first) continue;
    if (end &&
        text.substr(end->range().end, first->range().start - end->range().end).find("//") == std::string_view::npos)
      return false;
    end = last_significant(*n);
    ++entries;
  }
  return entries >= 2;
}

std::vector<uint8_t> rows(Elements elements, std::string_view text) {
  std::vector<uint8_t> starts;
  for (size_t i = 0; i < elements.size(); ++i)
    if (std::optional<SyntaxNode> n = elements[i].as_node()) {
      // Written comma first, the comma before the entry starts its line.
      const std::optional<SyntaxToken> f = first_significant(*n);
      const std::optional<SyntaxToken> comma = i > 0 ? elements[i - 1].as_token() : std::nullopt;
      starts.push_back((f && written::starts_line(written::entry_start(*f), text)) ||
                       (comma && comma->kind() == K::COMMA && written::starts_line(*comma, text)));
    }
  if (starts.empty()) return {};
  const auto breaks = std::count(std::next(starts.begin()), starts.end(), 1);
  if (breaks == 0 || static_cast<size_t>(breaks) + 1 == starts.size()) starts.clear();
  return starts;
}

namespace {

// A token of a row as written: its place in its row, its display column,
// and whether padding reaches it.
struct Cell {
  uint16_t place;
  uint64_t display;
  bool padded;
};

Cell cell_at(uint16_t place, uint32_t at, std::string_view text, width::Lines& lines) {
  const bool padded = at >= 2 && (text[at - 2] == ' ' || text[at - 2] == '\t') && text[at - 1] == ' ';
  return {place, lines.at(at).display, padded};
}

// By cell, its place where that place lines up: at least two rows hold a
// cell there, all at one display column, one of them reached across
// padding; else 0. Empty where no place lines up.
std::vector<uint16_t> lined_places(std::span<const Cell> cells) {
  std::vector<uint16_t> out(cells.size(), 0);
  bool any = false;
  for (uint16_t k = 1;; ++k) {
    size_t rows = 0;
    bool shared = true, padded = false;
    std::optional<uint64_t> column;
    for (const Cell& c : cells) {
      if (c.place != k) continue;
      ++rows;
      if (column && *column != c.display) shared = false;
      column = c.display;
      padded = padded || c.padded;
    }
    if (rows == 0) break;
    if (rows < 2 || !shared || !padded) continue;
    for (size_t j = 0; j < cells.size(); ++j)
      if (cells[j].place == k) out[j] = k;
    any = true;
  }
  if (!any) out.clear();
  return out;
}

}  // namespace

std::vector<uint16_t> grid(Elements elements, std::span<const uint8_t> starts, std::string_view text,
                           width::Lines& lines) {
  std::vector<Cell> cells;
  cells.reserve(starts.size());
  std::optional<SyntaxToken> first, last;
  uint16_t place = 0;
  for (const SyntaxElement& e : elements) {
    const std::optional<SyntaxNode> n = e.as_node();
    if (!n) continue;
    const std::optional<SyntaxToken> f = first_significant(*n);
    if (!f || cells.size() >= starts.size()) return {};
    if (!first) first = f;
    last = last_significant(*n);
    place = cells.empty() || starts[cells.size()] ? 0 : static_cast<uint16_t>(place + 1);
    cells.push_back(cell_at(place, written::entry_start(*f).range().start, text, lines));
  }
  if (cells.size() != starts.size() || !last || written::comment_between(*first, *last)) return {};
  return lined_places(cells);
}

std::vector<uint16_t> chain_grid(const SyntaxNode& node, const Link& top, std::string_view text, width::Lines& lines) {
  std::vector<SyntaxToken> ops;
  operators_of(top, top.op.kind(), ops);
  // Comments may only trail the rows: a line comment after an operator
  // that ends its line. Any other would stand inside a row's cells.
  if (holds_comment(node)) {
    const std::optional<SyntaxToken> first = first_significant(node), last = last_significant(node);
    std::optional<SyntaxToken> before;
    for (std::optional<SyntaxToken> t = first; t && *t != *last; t = t->next_token()) {
      const K k = t->kind();
      if (k == K::LINE_COMMENT) {
        if (!before || std::find(ops.begin(), ops.end(), *before) == ops.end()) return {};
      } else if (k == K::BLOCK_COMMENT) {
        return {};
      } else if (significant(k)) {
        before = t;
      }
    }
  }
  std::vector<Cell> cells;
  cells.reserve(ops.size());
  uint16_t place = 0;
  for (const SyntaxToken& op : ops) {
    cells.push_back(cell_at(++place, op.range().start, text, lines));
    if (ends_line(op)) place = 0;
  }
  return lined_places(cells);
}

namespace {

// Of a named argument or connection, `.name (value)` (`dot` its first
// token): where the `(` of its value stands on its line, and the blanks
// before it. None where the `(` starts a line or follows a comment.
struct ValueParen {
  reading::Place place;
  size_t gap;
};
std::optional<ValueParen> value_paren(const SyntaxToken& dot, std::string_view text) {
  // `.name (`: the third significant token.
  if (dot.kind() != K::DOT) return std::nullopt;
  std::optional<SyntaxToken> paren = dot;
  for (int k = 0; k < 2 && paren; ++k) {
    paren = paren->next_token();
    while (paren && vemra_syntax::kind::is_trivia(paren->kind())) paren = paren->next_token();
  }
  if (!paren || paren->kind() != K::L_PAREN || written::starts_line(*paren, text)) return std::nullopt;
  // Measured here, not through width::Lines: the layout measures the list's
  // offsets later, and those resume only forward.
  const uint32_t offset = paren->range().start;
  const size_t nl = text.rfind('\n', offset);
  const size_t line = nl == std::string_view::npos ? 0 : nl + 1;
  size_t gap = offset;
  while (gap > 0 && (text[gap - 1] == ' ' || text[gap - 1] == '\t')) --gap;
  // After a comment, the gap is the comment's, which no padding widens.
  if (gap > 0 && text[gap - 1] == '/') return std::nullopt;
  return ValueParen{{width::display(text.substr(line, offset - line)), reading::lead(text, line, offset), false},
                    offset - gap};
}

}  // namespace

bool named_lined(Elements elements, std::string_view text) {
  // Where a row too long for the table left it, the others still share
  // their column: two rows at one column, one of them padded, make it.
  std::vector<std::pair<uint64_t, size_t>> at;  // column and gap, by row
  size_t narrowest = SIZE_MAX;
  for (const SyntaxElement& e : elements) {
    const std::optional<SyntaxNode> n = e.as_node();
    if (!n) continue;
    const std::optional<SyntaxToken> first = first_significant(*n);
    if (!first || (!at.empty() && !written::starts_line(*first, text))) return false;
    const std::optional<ValueParen> v = value_paren(*first, text);
    if (!v) return false;
    at.emplace_back(v->place.column, v->gap);
    narrowest = std::min(narrowest, v->gap);
  }
  std::sort(at.begin(), at.end());
  for (size_t i = 0; i + 1 < at.size(); ++i)
    if (at[i].first == at[i + 1].first && at[i + 1].second > narrowest) return true;
  return false;
}

std::vector<uint32_t> connections_joined(const SyntaxNode& list, std::string_view text, uint64_t width) {
  // Most lists hold no empty line: the text tells at once.
  if (!written::holds_empty_line(text.substr(list.range().start, list.range().end - list.range().start))) return {};
  Children c = significant_children(list);
  if (c.size() < 2) return {};
  const Elements elements = children::slice(c, 1, c.size() - 1);
  std::vector<reading::GroupRow> rows;
  std::vector<size_t> gaps;         // before each row's value, where it has one
  std::vector<SyntaxToken> starts;  // the first token of each row
  // An empty line before `t`, around the comments before it or not.
  const auto blank_before = [](const SyntaxToken& t) {
    for (std::optional<SyntaxToken> p = t.prev_token(); p && vemra_syntax::kind::is_trivia(p->kind());
         p = p->prev_token())
      if (p->kind() == K::WHITESPACE && std::count(p->text().begin(), p->text().end(), '\n') >= 2) return true;
    return false;
  };
  // Connections without a value (`.clk_i,`) have no column to line up:
  // an empty line before one parts the rows with values around it.
  bool blank = false;
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::optional<SyntaxNode> n = elements[i].as_node();
    if (!n) continue;
    const std::optional<SyntaxToken> first = first_significant(*n);
    if (!first) continue;
    // Written comma first, the empty line stands before the comma.
    const std::optional<SyntaxToken> comma = i > 0 ? elements[i - 1].as_token() : std::nullopt;
    blank = blank || blank_before(*first) || (comma && comma->kind() == K::COMMA && blank_before(*comma));
    const std::optional<ValueParen> v = value_paren(*first, text);
    if (!v) continue;
    reading::GroupRow& r = rows.emplace_back();
    r.blank_before = blank && rows.size() > 1;
    blank = false;
    starts.push_back(*first);
    r.main = v->place;
    gaps.push_back(v->gap);
  }
  // The narrowest gap before a value is the author's spacing (none, or the
  // one blank of `.clk_i (clk_i)`); wider ones are padding.
  const size_t narrowest = gaps.empty() ? 0 : *std::min_element(gaps.begin(), gaps.end());
  size_t k = 0;
  for (reading::GroupRow& r : rows)
    if (gaps[k++] > narrowest) {
      r.main->wide = true;
      r.wide = reading::MAIN;
    }
  // An unpadded row left of the column of a row beside it in its group,
  // which padded to it would pass the width, is one that left the table
  // for want of room: the rows around it are read as if it were not there.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].main->wide) continue;
    const reading::GroupRow* beside = i + 1 < rows.size() && !rows[i + 1].blank_before ? &rows[i + 1]
                                      : i > 0 && !rows[i].blank_before                 ? &rows[i - 1]
                                                                                       : nullptr;
    if (!beside || beside->main->indent != rows[i].main->indent || beside->main->column <= rows[i].main->column)
      continue;
    const uint64_t shift = beside->main->column - rows[i].main->column;
    rows[i].silent = shift >= width || width::line_past(text, starts[i].range().start, width - shift);
  }
  if (reading::joined_groups(rows).empty()) return {};
  // A row past the width would leave the table on one pass and not the
  // other: measured only where the rest reads lined up.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].past_width = width::line_past(text, starts[i].range().start, width);
  // The comments between the groups print the empty lines around them:
  // they part no block either.
  std::vector<uint32_t> out;
  for (size_t i : reading::joined_groups(rows)) {
    std::optional<SyntaxToken> t = starts[i].prev_token();
    while (t && (vemra_syntax::kind::is_trivia(t->kind()) || t->kind() == K::COMMA)) t = t->prev_token();
    for (t = t ? t->next_token() : std::nullopt; t && t->range().start < starts[i].range().start; t = t->next_token())
      if (t->kind() == K::LINE_COMMENT || t->kind() == K::BLOCK_COMMENT) out.push_back(t->range().start);
    out.push_back(starts[i].range().start);
  }
  return out;
}

bool comments_lined(Elements elements, width::Lines& lines) {
  // The comment of the entry before: its column, and whether padding
  // reaches it (none: no comment).
  uint64_t above = UINT64_MAX;
  bool above_wide = false, lined = false;
  for (const SyntaxElement& e : elements) {
    const std::optional<SyntaxNode> n = e.as_node();
    if (!n) continue;
    // The comment that ends the entry's line, after its comma.
    const std::optional<SyntaxToken> last = last_significant(*n);
    const std::optional<SyntaxToken> t = last ? written::comment_ending_line(*last) : std::nullopt;
    if (!t) {
      above = UINT64_MAX;
      continue;
    }
    const std::optional<SyntaxToken> gap = t->prev_token();
    const uint64_t at = lines.at(t->range().start).display;
    const bool wide = gap && gap->kind() == K::WHITESPACE && reading::widened(gap->text());
    lined = lined || (above == at && (above_wide || wide));
    above = at;
    above_wide = wide;
  }
  if (!lined) return false;
  // A comment after the closing bracket, on the last entry's line, trails
  // the construct around the list: it would stand apart from the others.
  const std::optional<SyntaxToken> last =
      elements.back().is_node() ? last_significant(*elements.back().as_node()) : elements.back().as_token();
  bool closed = false;
  for (std::optional<SyntaxToken> t = last ? last->next_token() : std::nullopt; t; t = t->next_token()) {
    if (t->kind() == K::LINE_COMMENT || t->kind() == K::BLOCK_COMMENT) {
      if (closed) return false;
    } else if (t->text().find('\n') != std::string_view::npos) {
      break;
    } else if (t->kind() != K::WHITESPACE) {
      closed = closed || t->kind() != K::COMMA;
    }
  }
  return true;
}

Events events(Elements between) {
  bool leading = true, trailing = true, any = false;
  for (const SyntaxElement& e : between)
    if (e.kind() == K::OR_KW || e.kind() == K::COMMA) {
      any = true;
      leading = leading && written::starts_line(*e.as_token());
      trailing = trailing && written::ends_line(*e.as_token());
    }
  Events out;
  out.leading = any && leading;
  out.trailing = any && trailing && !out.leading;
  return out;
}

bool broken_before(Elements elements, size_t i) {
  const SyntaxElement& before = elements[i - 1];
  const std::optional<SyntaxToken> end = before.is_token() ? before.as_token() : last_significant(*before.as_node());
  return end && written::ends_line(*end);
}

}  // namespace vemra_fmt::reader
