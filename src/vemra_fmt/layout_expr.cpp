// Expressions: where they may break and how they are spaced. Chains of one
// operator break after every operator, all or nothing, hanging under their
// first operand; chains of conditionals break after each colon; bracketed
// lists go on one line, else filled after the open bracket, else filled on
// lines of their own. Inside a select, a dimension and a replication count
// everything is flat: one line, no spaces around operators ([WIDTH-1:0]).
#include <algorithm>
#include <cstring>
#include <string>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/reader.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/runs.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_fmt/written.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::rules {

using namespace children;
using reader::continues;
using reader::link_of;
using reader::spaced_width;

namespace {

// The writer's context with operators kept to one line.
Writer::Context flat_context(const Writer& w) {
  Writer::Context c = w.context();
  c.flat = true;
  return c;
}

void add(std::vector<Doc>& docs, Doc d) {
  if (!d.empty()) docs.push_back(std::move(d));
}

using written::ends_line;

// The widest operand that stays after the bracket before it closes rather
// than on a line of its own (Writer::bin_expr).
constexpr uint64_t SHORT_OPERAND = 4;

// A break point of a chain as written: the index of its line among the
// chain's documents, whether its author broke the line there, whether a
// comment trailing the operator stands right before it, and whether the
// line the operator stands on was past the width as written.
struct Break {
  size_t at;
  bool author;
  bool comment;
  bool wide;
};

// A chain's documents with a space for the line at each of `spaces`,
// preferred where that prints within the width, else the chain as it is;
// both alternatives share the operands. `last_wide`: the line of the
// chain's last operand was past the width as written.
Doc preferring_spaces(std::vector<Doc> docs, std::span<const size_t> spaces, std::span<const Break> breaks = {},
                      std::span<const uint16_t> grid = {}, bool last_wide = false) {
  std::vector<Doc> joined;
  joined.reserve(docs.size());
  for (Doc& d : docs) {
    if (d.kind() != Doc::Kind::Line && d.kind() != Doc::Kind::Space && d.kind() != Doc::Kind::Text)
      d = Doc::shared(std::move(d));
    joined.push_back(d.copy());
  }
  for (size_t at : spaces) joined[at] = Doc::space();
  Doc rows;
  if (!grid.empty()) {
    // The operators the author lined up in columns are cells of a table
    // whose rows are the lines as written, each printed whole on its line:
    // a row broken inside would leave its cells off their column. `breaks`
    // holds each operator's line after it, two after the space before it.
    std::vector<Doc> lines, row;
    Doc trailing;
    // A row past the width as written may pass it padded, its trailing
    // comment may, as its author's did.
    const auto start_row = [&](size_t k) {
      row.push_back(Doc::cell_mark(doc::Mark::row()));
      size_t end = k;
      while (end < breaks.size() && !breaks[end].author) ++end;
      if (end < breaks.size() ? breaks[end].wide : last_wide)
        row.push_back(Doc::cell_mark(doc::Mark::wide_as_written()));
    };
    start_row(0);
    size_t k = 0;
    for (size_t i = 0; i < joined.size(); ++i) {
      const bool at_break = k < breaks.size() && i == breaks[k].at;
      // A comment trailing a row stands after it, outside the group that
      // keeps the row on one line.
      if (k < breaks.size() && breaks[k].comment && i + 1 == breaks[k].at) {
        trailing = joined[i].copy();
        continue;
      }
      if (at_break && breaks[k].author) {
        lines.push_back(Doc::one_line_group(Doc::join(std::move(row))));
        if (!trailing.empty()) lines.push_back(std::move(trailing));
        trailing = Doc();
        lines.push_back(joined[i].copy());
        row.clear();
        start_row(++k);
        continue;
      }
      // Columns inside a value: a row that does not fit gives up all of
      // them, as a cell left out would read as ragged.
      if (k < breaks.size() && i + 2 + breaks[k].comment == breaks[k].at && grid[k])
        row.push_back(Doc::cell_mark(static_cast<uint16_t>(column::OPERANDS + grid[k] - 1)));
      row.push_back(joined[i].copy());
      k += at_break;
    }
    lines.push_back(Doc::one_line_group(Doc::join(std::move(row))));
    rows = Doc::hang(Doc::table(Doc::join(std::move(lines)), doc::TableReading{.strict = true, .chain_rows = true}));
  }
  Doc either = Doc::prefer(Doc::hang(Doc::join(std::move(joined))), Doc::group(Doc::hang(Doc::join(std::move(docs)))));
  if (!rows.empty()) either = Doc::prefer(std::move(rows), std::move(either));
  return Doc::group(std::move(either));
}

// Whether an entry of a list is a call, a concatenation or a pattern: a
// list of its own, which breaks inside its brackets.
bool bracketed_entry(const SyntaxNode& entry) {
  std::optional<SyntaxNode> e = entry;
  if (entry.kind() == K::ARG) {
    Children c = significant_children(entry);
    e = c.size() == 1 ? c[0].as_node() : std::nullopt;
  }
  return e && (e->kind() == K::CALL_EXPR || e->kind() == K::CONCAT_EXPR || e->kind() == K::ASSIGNMENT_PATTERN);
}

// The bytes of a node's tokens, counted up to `cap`: not its range, which
// also holds the white space and comments around and inside it, as they
// stand where they were written.
uint32_t code_length(const SyntaxNode& node, uint32_t cap) {
  const std::optional<SyntaxToken> from = first_significant(node), to = last_significant(node);
  if (!from || !to) return 0;
  uint32_t n = 0;
  for (std::optional<SyntaxToken> t = from; t && n < cap; t = t->next_token()) {
    if (significant(t->kind())) n += t->range().len();
    if (*t == *to) break;
  }
  return n;
}

// Of two operands, a short one after a call stays on the line where the
// call's parenthesis closes, its arguments breaking, rather than alone on a
// line of its own (`beat_addr(a, b,` / `0) >> 12 ==`); the chain breaks
// after its operator only where that does not fit. Only a chain as long as
// a call's arguments may break for is read. `docs` are the chain's
// documents (operand, space, operator, line, operand); none where the rule
// does not hold. Kept out of Writer::bin_expr, which most chains pass
// through without it.
[[gnu::noinline]] std::optional<Doc> short_after_call(const SyntaxNode& node, const Link& top, std::vector<Doc>& docs) {
  if (docs[3].kind() != Doc::Kind::Line || node.range().len() < SHORT_OPERAND * 8 || written::starts_line(top.op) ||
      written::ends_line(top.op))
    return std::nullopt;
  // Likewise a short first operand stays with its operator on the line
  // where the second starts, that one breaking (`j < (a + b) -` over
  // `(c % d)`), rather than alone with the operator (`j <`).
  static constexpr size_t LINE[] = {3};
  const std::optional<SyntaxToken> from = first_significant(top.left), to = last_significant(top.left);
  bool short_left = false;
  if (from && to && to->range().end - from->range().start <= SHORT_OPERAND)
    if (const std::optional<uint64_t> left = doc::flat_width(docs[0]); left && *left <= SHORT_OPERAND)
      short_left = true;
  if (!short_left) {
    if (top.left.kind() != K::CALL_EXPR && top.left.kind() != K::MACRO_CALL) return std::nullopt;
    if (code_length(top.right, SHORT_OPERAND + 1) > SHORT_OPERAND) return std::nullopt;
    const std::optional<uint64_t> right = doc::flat_width(docs[4]);
    if (!right || *right > SHORT_OPERAND) return std::nullopt;
  }
  // Measured last: most chains fail the tests above.
  if (code_length(node, SHORT_OPERAND * 8) < SHORT_OPERAND * 8) return std::nullopt;
  return preferring_spaces(std::move(docs), LINE);
}

// The cell of the argument after `k` others of a call of macro number
// `macro` of a run; none past the columns a mark can tell apart.
Doc argument_cell(size_t k, uint16_t macro) {
  if (k > UINT16_MAX - column::ARGUMENTS) return Doc();
  return Doc::cell_mark(doc::Mark::cell(static_cast<uint16_t>(column::ARGUMENTS + k), macro));
}

// An operand of a chain with its comments: one trailing its line ends it as
// one after an item does, so the operand breaks no more for it.
Doc operand(Writer& w, const SyntaxNode& n) {
  const std::optional<comments::Range> before = w.comments.before(n), after = w.comments.after(n);
  if (!before && !after) return w.layout(n);
  return Doc::cat(w.comments.take(before), w.layout(n), w.comments.take(after, true, true));
}

// The chain of `op` whose top node is `node`, of link `top`. Each node's
// children are read once. With `broken`, every operator ends its line;
// with `lined` too, a cell before it lines it up with the others. With
// `leading`, each operator starts the line of the operand after it instead,
// and `broken` makes every operator start its line.
void chain_of(Writer& w, const SyntaxNode& node, const Link& top, SyntaxKind op, std::vector<Doc>& docs,
              bool broken = false, bool lined = false, bool leading = false, std::vector<Break>* breaks = nullptr) {
  // The left spine, walked with a stack: a + b + c is (a + b) + c.
  std::vector<std::pair<SyntaxNode, Link>> spine{{node, top}};
  while (std::optional<Link> l = continues(spine.back().second.left, op)) {
    const SyntaxNode left = spine.back().second.left;
    add(docs, w.comments.take(w.comments.before(left)));
    spine.emplace_back(left, *l);
  }
  // Lined up, each operand starts a row: an operator after a break inside
  // its operand takes no cell, as the next pass would not read it lined up.
  if (lined) docs.push_back(Doc::cell_mark(doc::Mark::row()));
  docs.push_back(operand(w, spine.back().second.left));
  for (size_t i = spine.size(); i-- > 0;) {
    const Link& l = spine[i].second;
    if (w.context().flat) {
      // No spaces, except where they keep tokens apart: a - -b, a matches b.
      const bool apart = l.right.kind() == K::UNARY_EXPR || vemra_syntax::kind::is_keyword(l.op.kind());
      if (apart) docs.push_back(Doc::space());
      docs.push_back(w.token(l.op));
      if (apart) docs.push_back(Doc::space());
    } else if (leading) {
      if (breaks) breaks->push_back({docs.size(), written::starts_line(l.op), false, false});
      docs.push_back(broken ? Doc::hard_line() : Doc::line());
      docs.push_back(w.token(l.op));
      docs.push_back(Doc::space());
    } else {
      if (lined) docs.push_back(Doc::cell_mark(0));
      docs.push_back(Doc::space());
      // A comment after the operator ends the line as one after an item
      // does: the operands before it break no more for it.
      Doc trailing;
      docs.push_back(w.token_apart(l.op, trailing));
      const bool comment = !trailing.empty();
      if (comment) docs.push_back(std::move(trailing));
      if (breaks) {
        const bool author = written::ends_line(l.op);
        breaks->push_back({docs.size(), author, comment, author && w.wide_as_written(l.op)});
      }
      docs.push_back(broken ? Doc::hard_line() : Doc::line());
      if (lined) docs.push_back(Doc::cell_mark(doc::Mark::row()));
    }
    if (std::optional<Link> right = continues(l.right, op)) {
      // Right-nested chains of one operator (a ** b ** c) nest no deeper
      // than the parser allows.
      add(docs, w.comments.take(w.comments.before(l.right)));
      chain_of(w, l.right, *right, op, docs, broken, lined, leading, breaks);
      add(docs, w.comments.take(w.comments.after(l.right)));
    } else {
      docs.push_back(operand(w, l.right));
    }
    if (i != 0) add(docs, w.comments.take(w.comments.after(spine[i].first)));
  }
}

// Whether a list ends a statement header's condition: after its closing
// bracket `close` come only `)`, the last of them the header's. Broken
// below its opening bracket, such a list's lines would stand where the
// header's body does.
bool closes_header(const SyntaxToken& close) {
  for (std::optional<SyntaxToken> t = close.next_token(); t; t = t->next_token()) {
    if (!significant(t->kind())) continue;
    if (t->kind() != K::R_PAREN) return false;
    if (const std::optional<SyntaxNode> paren = t->parent(); paren && closes_condition(*paren)) return true;
  }
  return false;
}

}  // namespace

std::optional<SyntaxKind> operator_kind(const SyntaxNode& node) {
  std::optional<Link> l = link_of(node);
  if (!l) return std::nullopt;
  return l->op.kind();
}

Link link(const SyntaxNode& node) {
  std::optional<Link> l = link_of(node);
  if (!l)
    vemra_text::fatal::internal_error("a link of " + std::string(vemra_syntax::kind::name(node.kind())) +
                                      " that is no operand, operator, operand: `operator` checked the shape");
  return *l;
}

bool is_connection(const SyntaxNode& arg) {
  std::optional<SyntaxNode> up = arg.parent();
  while (up && (up->kind() == K::CONDITIONAL_REGION || up->kind() == K::CONDITIONAL_BRANCH)) up = up->parent();
  if (!up || up->kind() != K::ARG_LIST) return false;
  std::optional<SyntaxNode> owner = up->parent();
  return owner && (owner->kind() == K::INSTANTIATION || owner->kind() == K::INSTANCE);
}

Doc Writer::bin_expr(const SyntaxNode& node, bool cell) {
  const bool flat = context().flat;
  std::optional<Link> top = link_of(node);
  if (!top) return verbatim(node);
  // A chain its author broke after every operator, with operators in one
  // column, keeps one operand per line (`broken`); where the author padded
  // to that column, the operators line up (`lined`). One written operator
  // first prints so (`leading`), joined where it fits.
  const reader::Chain read = reader::chain(node, *top, text, lines, flat, cell, width);
  if (readings)
    for (std::string& r : reader::describe(read)) read_as(r);
  const bool broken = read.broken, lined = read.lined;
  const bool leading = read.leading || (context().operators_lead && !broken && !lined && !cell && !flat);
  std::vector<Doc> docs;
  docs.reserve(8);
  std::vector<Break> breaks;
  bool plain = !flat && !broken && !lined && !cell;
  if (plain) {
    // Only a chain written over several lines has breaks of its author's.
    const std::optional<SyntaxToken> first = first_significant(node), last = last_significant(node);
    plain = first && last && written::across_lines(*first, *last, text);
  }
  {
    Context operands = context();
    operands.operators_lead = leading;
    const Scope scope(*this, operands);
    chain_of(*this, node, *top, top->op.kind(), docs, broken, lined, leading, plain ? &breaks : nullptr);
  }
  if (lined) return Doc::group(Doc::hang(Doc::strict_table(Doc::join(std::move(docs)))));
  // A chain its author broke after some of its operators, too long for one
  // line, breaks there where every line then fits: elsewhere, after every
  // operator. Broken after every one, it prints so anyway.
  const auto author = [](const Break& b) { return b.author; };
  if (plain && std::any_of(breaks.begin(), breaks.end(), author) &&
      !std::all_of(breaks.begin(), breaks.end(), author)) {
    std::vector<size_t> joined;
    for (const Break& b : breaks)
      if (!b.author) joined.push_back(b.at);
    // Operators its author lined up in columns along the rows stay so.
    const std::vector<uint16_t> grid = leading ? std::vector<uint16_t>() : reader::chain_grid(node, *top, text, lines);
    const std::optional<SyntaxToken> last = last_significant(node);
    return preferring_spaces(std::move(docs), joined, breaks, grid, !grid.empty() && last && wide_as_written(*last));
  }
  // Two operands: the space before the operator is the first Space.
  if (cell && !leading && !continues(top->left, top->op.kind()) && !continues(top->right, top->op.kind()))
    for (Doc& d : docs)
      if (d.kind() == Doc::Kind::Space) {
        d = Doc::cat(Doc::cell_mark(column::OPERATOR), Doc::space());
        break;
      }
  if (flat) return Doc::join(std::move(docs));
  if (!broken && !leading && !cell && docs.size() == 5)
    if (std::optional<Doc> kept = short_after_call(node, *top, docs)) return std::move(*kept);
  return Doc::group(Doc::hang(Doc::join(std::move(docs))));
}

void Writer::chain(const SyntaxNode& node, SyntaxKind op, std::vector<Doc>& docs) {
  chain_of(*this, node, link(node), op, docs);
}

bool Writer::colon_under_question(const reader::Step& s, const SyntaxNode& last) {
  if (written::starts_line(s.question) || written::ends_line(s.question) || !written::starts_line(s.colon) ||
      written::ends_line(s.colon) || comments.after_token(s.question) || comments.after_token(s.colon) ||
      comments.before(last) || comments.after(s.then_value))
    return false;
  const std::optional<SyntaxToken> then = last_significant(s.then_value), value = last_significant(last);
  const std::optional<SyntaxToken> first = first_significant(s.condition);
  // Each part on one line: the condition and the first value on the
  // question mark's, the last value on the colon's.
  if (!then || !value || !first || written::across_lines(*first, *then, text) ||
      written::across_lines(s.colon, *value, text))
    return false;
  return lines.at(s.question.range().start).display == lines.at(s.colon.range().start).display;
}

bool Writer::last_under_first(const reader::Step& s, const SyntaxNode& last, bool question_leads) {
  const std::optional<SyntaxToken> then = first_significant(s.then_value), value = first_significant(last);
  if (!then || !value || written::starts_line(s.question) != question_leads || written::ends_line(s.question) ||
      written::starts_line(s.colon) || !written::ends_line(s.colon) || !written::first_on_line(*value))
    return false;
  // No comment between: it would stand on the colon's line.
  if ((question_leads && comments.after_token(s.question)) || comments.after_token(s.colon) || comments.before(last))
    return false;
  const uint64_t at = lines.at(then->range().start).display;
  return at == lines.at(value->range().start).display &&
         (!question_leads || at == lines.at(s.question.range().start).display + 2);
}

Doc Writer::ternary_expr(const SyntaxNode& node) {
  const bool flat = context().flat;
  using reader::Step;
  std::vector<Step> steps;
  SyntaxNode current = node;
  SyntaxNode last = node;
  for (;;) {
    Children c = significant_children(current);
    if (c.size() != 5 || !c[0].is_node() || !is_token(c[1], K::QUESTION) || !c[2].is_node() ||
        !is_token(c[3], K::COLON) || !c[4].is_node()) {
      last = current;
      break;
    }
    steps.push_back({current, *c[0].as_node(), *c[1].as_token(), *c[2].as_node(), *c[3].as_token()});
    last = *c[4].as_node();
    if (last.kind() != K::TERNARY_EXPR) break;
    current = last;
  }
  if (steps.empty()) return verbatim(node);

  const reader::Conditional read = reader::conditional(steps, last, text, lines, flat, width);
  if (readings)
    for (std::string& r : reader::describe(read, steps.size())) read_as(r);
  const bool broken = read.broken, last_under = read.last_under, lined = read.lined, as_written = read.as_written,
             own_line = read.own_line, colons = read.colons;
  auto separator = [&] {
    if (flat) return Doc::space();
    return broken ? Doc::hard_line() : Doc::line();
  };

  // One conditional its author broke after the colon, the last value under
  // the first: there it stays wherever it must break and the lines fit.
  if (steps.size() == 1 && !flat && !as_written && !lined && last_under_first(steps[0], last, false)) {
    const Step& s = steps[0];
    Doc condition = Doc::whole_group(this->node(s.condition));
    Doc question = token(s.question), then = this->node(s.then_value), colon = token(s.colon);
    Doc value = this->node(last);
    // As the rules group it: measured whole on a line of its own.
    auto grouped = [&](Doc d) {
      return own_line ? Doc::whole_group(Doc::hang(std::move(d))) : Doc::group(Doc::hang(std::move(d)));
    };
    Doc under =
        grouped(Doc::cat(condition.copy(), Doc::space(), question.copy(), Doc::space(),
                         Doc::hang(Doc::cat(then.copy(), Doc::space(), colon.copy(), Doc::line(), value.copy()))));
    Doc rules = grouped(Doc::cat(std::move(condition), Doc::space(), std::move(question), Doc::space(), std::move(then),
                                 Doc::space(), std::move(colon), Doc::line(), std::move(value)));
    return Doc::prefer_at_any_depth(std::move(under), std::move(rules));
  }
  // One conditional its author broke before the colon alone, the colon
  // under the question mark: broken, the colon stays there, where the
  // lines fit; else as the author's other breaks.
  if (steps.size() == 1 && !flat && as_written && !lined && colon_under_question(steps[0], last)) {
    const Step& s = steps[0];
    Doc condition = Doc::whole_group(this->node(s.condition));
    Doc question = token(s.question), then = Doc::group(this->node(s.then_value)), colon = token(s.colon);
    Doc value = this->node(last);
    // Each value whole on its line, as the next pass must find it.
    Doc under =
        Doc::cat(condition.copy(), Doc::space(),
                 Doc::hang(Doc::cat(question.copy(), Doc::space(), Doc::one_line_group(then.copy()), Doc::line(),
                                    colon.copy(), Doc::space(), Doc::one_line_group(value.copy()))));
    Doc written = Doc::hang(Doc::cat(
        Doc::group(Doc::cat(std::move(condition), Doc::space(), std::move(question), Doc::space(), std::move(then))),
        Doc::line(), Doc::group(Doc::cat(std::move(colon), Doc::space(), std::move(value)))));
    Doc all = Doc::prefer(std::move(under), std::move(written));
    return own_line ? Doc::whole_group(std::move(all)) : Doc::group_with_comments(std::move(all));
  }
  // One conditional its author broke before the question mark and after
  // the colon, the last value under the first: broken, the last value
  // stays there.
  if (steps.size() == 1 && !flat && as_written && !lined && !colons && last_under_first(steps[0], last, true)) {
    const Step& s = steps[0];
    Doc rest = Doc::cat(token(s.question), Doc::space(),
                        Doc::hang(Doc::cat(Doc::group(this->node(s.then_value)), Doc::space(), token(s.colon),
                                           Doc::line(), this->node(last))));
    Doc all = Doc::hang(Doc::cat(Doc::whole_group(this->node(s.condition)), Doc::line(), std::move(rest)));
    return own_line ? Doc::whole_group(std::move(all)) : Doc::group_with_comments(std::move(all));
  }
  // Laid out as written, the lines between the author's breaks are groups
  // of their own: one that does not fit breaks after its colons, as the
  // rules break a chain.
  std::vector<Doc> docs, lines_between;
  // A conditional that breaks only inside its condition or its first value
  // (`a ? (b ?` ... `) : e`) keeps its last value on the colon's line where its author
  // wrote it there, as long as it fits. Only a last value written on one
  // line: broken, it would be measured to its first break.
  const bool last_joined = [&] {
    if (flat || as_written || broken || lined || steps.size() != 1 || written::ends_line(steps[0].colon) ||
        comments.after_token(steps[0].colon) || comments.before(last))
      return false;
    const std::optional<SyntaxToken> from = first_significant(last), to = last_significant(last),
                                     start = first_significant(steps[0].condition);
    return from && to && start && !written::across_lines(*from, *to, text) &&
           written::across_lines(*start, steps[0].colon, text);
  }();
  auto author_break = [&](bool breaks) {
    if (!as_written) return docs.push_back(Doc::space());
    if (!breaks) return docs.push_back(Doc::space());
    lines_between.push_back(Doc::group(Doc::join(std::move(docs))));
    lines_between.push_back(Doc::line());
    docs.clear();
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (i) add(docs, comments.take(comments.before(s.owner)));
    if (lined) docs.push_back(Doc::cell_mark(doc::Mark::row()));
    // A condition is measured whole: one that does not fit after an
    // operator goes to the next line with the operator's value, rather than
    // break inside.
    docs.push_back(Doc::whole_group(this->node(s.condition)));
    if (lined) docs.push_back(Doc::cell_mark(0));
    author_break(written::starts_line(s.question));
    docs.push_back(token(s.question));
    // A question mark alone on its line keeps the value after it: alone,
    // it would make a line of its own, as a colon would.
    author_break(written::ends_line(s.question) && !written::starts_line(s.question));
    if (lined && last_under) docs.push_back(Doc::cell_mark(1));
    docs.push_back(this->node(s.then_value));
    if (colons) docs.push_back(Doc::cell_mark(2));
    author_break(written::starts_line(s.colon));
    docs.push_back(token(s.colon));
    // A colon that starts a line, after a comment or where its author put
    // it, keeps what follows it: alone, it would make a line of its own.
    // Laid out as written, a chain breaks after all its colons or none, as
    // the rules break it, and a second pass reads it broken alike.
    if (written::after_comment_line(s.colon) || (as_written && written::starts_line(s.colon)))
      docs.push_back(Doc::space());
    else if (broken || !as_written) docs.push_back(last_joined ? Doc() : separator());
    else if (steps.size() >= 2 || written::ends_line(s.colon)) author_break(true);
    else docs.push_back(Doc::line());
  }
  // In a table at the values' column; else a space right of the
  // conditions, where it reads as indented past them again. Either goes
  // after the comments on lines of their own above it, which would be left
  // a line of blanks.
  if (last_under && !as_written) {
    add(docs, comments.take(comments.before(last)));
    if (lined) docs.push_back(Doc::cell_mark(doc::Mark::row()));
    // Indentation where it starts a line: text kept as written on the line
    // moves its later lines from there.
    docs.push_back(Doc::indentation(1));
    if (lined) docs.push_back(Doc::cell_mark(1));
    docs.push_back(layout(last));
    add(docs, comments.take(comments.after(last)));
  } else if (last_joined) {
    docs.push_back(Doc::group(Doc::cat(Doc::line(), this->node(last))));
  } else {
    docs.push_back(this->node(last));
  }
  for (size_t i = steps.size(); i-- > 1;) add(docs, comments.take(comments.after(steps[i].owner)));
  if (as_written) {
    lines_between.push_back(Doc::group(Doc::join(std::move(docs))));
    Doc all = Doc::hang(Doc::join(std::move(lines_between)));
    if (own_line) return Doc::whole_group(std::move(all));
    return Doc::group_with_comments(std::move(all));
  }
  if (flat) return Doc::join(std::move(docs));
  if (lined) return Doc::group(Doc::hang(Doc::strict_table(Doc::join(std::move(docs)))));
  if (own_line) return Doc::whole_group(Doc::hang(Doc::join(std::move(docs))));
  return Doc::group(Doc::hang(Doc::join(std::move(docs))));
}

Doc Writer::bracketed(Doc prefix, Doc open, Elements elements, Doc close, bool fill, std::optional<uint16_t> cells) {
  const bool flat = context().flat;
  // Entries with their commas glued on, and a Line between entries. After
  // an entry that holds a line break of its own the line breaks: the next
  // entry would start right of where the broken one's lines did.
  std::vector<Doc> items;
  items.reserve(elements.size());
  // Where each entry starts as written, by its index in `items`, and where
  // the first one does.
  constexpr uint64_t LONG = UINT64_MAX / 4;
  std::vector<uint64_t> columns;
  std::optional<width::Lines::Place> first;
  uint32_t first_at = 0;
  // `broken`: the entry before breaks; `forced`: so did every one before it.
  bool broken = false, forced = true;
  bool after_left_out = false;  // the entry before is an argument left out
  bool any_spans = false;       // some entry breaks as printed
  uint32_t last_at = 0;         // where the last entry starts as written
  // A comma after a comment line reads as a list written comma first once
  // its entries stand one per line: such a list breaks only where it must.
  const bool comma_led = !flat && runs::comma_first(elements, nullptr);
  // In such a list each comma leads the entry after it, filled or not.
  Doc leading_comma;
  // The separators before entries their author left on the line of the
  // entry before and broke inside (they hold a list broken as written), by
  // index in `items`.
  std::vector<size_t> glued_broken;
  for (const SyntaxElement& e : elements) {
    if (std::optional<SyntaxToken> t = e.as_token()) {
      if (comma_led && t->kind() == K::COMMA && !items.empty()) {
        leading_comma = Doc::cat(std::move(leading_comma), token(*t), Doc::space());
        continue;
      }
      if (items.empty()) items.emplace_back();
      items.back() = Doc::cat(std::move(items.back()), token(*t));
      continue;
    }
    const SyntaxNode n = *e.as_node();
    // Measured before the entry lays out, which measures past it: the
    // source is read forward.
    std::optional<width::Lines::Place> at;
    uint32_t offset = 0;
    bool starts_line = false;
    if (!flat)
      if (std::optional<SyntaxToken> f = first_significant(n)) {
        const SyntaxToken start = written::entry_start(*f);
        offset = start.range().start;
        at = lines.at(offset);
        last_at = offset;
        starts_line = written::starts_line(start, text);
      }
    if (!first) {
      first = at;
      first_at = offset;
    }
    const uint64_t kept_before = kept_lists, broken_before = broken_lists;
    Doc body = layout(n);
    const bool spans = !flat && !doc::flat_width(body);
    any_spans = any_spans || spans;
    // An entry that holds a list kept one entry per line starts a line too:
    // filled, where it broke for want of room, it was not glued after the
    // entry before it either, and a second pass must agree. An argument left
    // out stands after the comma before it: a line of its own would hold
    // only its comma.
    const bool left_out = !first_significant(n);
    // A leading comma takes the place of the blank a joined list prints,
    // before an argument left out too, whose comma leads a line like any;
    // the line goes on after it, so that its comma never ends a line.
    if (!items.empty()) {
      // An entry that breaks stands on lines of its own where its author
      // started it on one, as the entry after it does.
      // One its author left on the line of the entry before stays there
      // where it fits, as below.
      const bool after_break = broken || (kept_lists != kept_before && (starts_line || comma_led || !at)) ||
                               (spans && starts_line && !comma_led);
      items.push_back(after_break && (comma_led || !left_out) ? Doc::hard_line()
                      : comma_led && after_left_out           ? Doc()
                      : comma_led                             ? Doc::soft_line()
                      : left_out                              ? Doc::space()
                                                              : Doc::line());
      if (at && !starts_line && !comma_led && broken_lists != broken_before && items.back().kind() == Doc::Kind::Line &&
          bracketed_entry(n))
        glued_broken.push_back(items.size() - 1);
    }
    after_left_out = left_out;
    // Comments after the entry that end its line put its comma on the next:
    // what follows stands after the comma, not after the broken entry.
    Doc after = comments.take(comments.after(n));
    if (!left_out) {
      if (items.size() > 1) forced = forced && broken;
      broken = spans && doc::flat_width(after);
    }
    Doc entry =
        Doc::cat(std::move(leading_comma), comments.take(comments.before(n)), std::move(body), std::move(after));
    leading_comma = Doc();
    if (cells && !items.empty()) entry = Doc::cat(argument_cell(items.size() / 2, *cells), std::move(entry));
    items.push_back(std::move(entry));
    columns.resize(items.size(), LONG);
    columns.back() = at ? at->display : LONG;
  }
  // A last argument left out stands right after its comma: `f(a,)`.
  if (after_left_out && items.size() >= 2 && items[items.size() - 2].kind() == Doc::Kind::Space)
    items[items.size() - 2] = Doc();
  if (!leading_comma.empty()) {
    if (items.empty()) items.emplace_back();
    items.back() = Doc::cat(std::move(items.back()), std::move(leading_comma));
  }
  if (items.empty()) return Doc::cat(std::move(prefix), std::move(open), std::move(close));
  const reader::Entries read = reader::entries(elements, text, flat, fill && first && first->display != first->indent);
  const bool one_per_line = read.one_per_line, opening = read.opening, comma_first = read.comma_first;
  broken_lists += read.broken;
  if (readings && !flat && elements.size() >= 3) read_as(one_per_line ? "entries one per line" : "entries");
  // A list one entry per line only because its entries break is no layout
  // a second pass could read otherwise.
  if (one_per_line && !forced && !reader::comment_parted(elements, text)) ++kept_lists;
  if (comma_first)
    return this->comma_first(std::move(prefix), std::move(open), elements, std::move(close), fill, cells);
  // The closing bracket as written: on a line of its own, or glued to the
  // last entry.
  std::optional<SyntaxToken> end;
  if (one_per_line || in_condition) {
    end = elements.back().as_token();
    if (!end) end = last_significant(*elements.back().as_node());
    if (end) end = end->next_token();
    while (end && !significant(end->kind())) end = end->next_token();
  }
  const bool alone = end && written::starts_line(*end);
  // Below the bracket in a statement header's condition, the entries stand
  // two levels in, clear of the body, as a `for` header's parts do; the
  // closing bracket stays glued where its author glued it.
  const bool header = fill && !flat && in_condition && end && closes_header(*end);
  const auto inward = [header](Doc d) {
    return header ? Doc::indent(Doc::indent(std::move(d))) : Doc::indent(std::move(d));
  };
  const bool glued = header && !alone;
  if (one_per_line) {
    for (Doc& d : items)
      if (d.kind() == Doc::Kind::Line) d = Doc::hard_line();
    // Below the opening bracket, a filled list would have measured its
    // first entry on the bracket's line.
    Doc below = fill ? Doc::hard_line_measured_past() : Doc::hard_line();
    // The comments ending the entries' lines stay lined up where their
    // author lined them up: a table of its own, of those comments alone (a
    // pattern's is the pattern's table).
    const auto table = [&](Doc d) {
      if (!fill || cells || !reader::comments_lined(elements, lines)) return d;
      return Doc::table(std::move(d), doc::TableReading{});
    };
    if (!opening)
      return table(Doc::cat(std::move(prefix), std::move(open),
                            inward(Doc::cat(std::move(below), Doc::join(std::move(items)))),
                            alone || !fill ? Doc::hard_line() : Doc(), std::move(close)));
    // The first entry on the opening line. The later ones under it, as
    // filling would put them, but the arguments of a macro, text the
    // layout does not read (statements, constraints), one level in where
    // the author put them elsewhere, with the closing parenthesis where it
    // was written. Padding before the list that alignment added to its line
    // reads as one blank: the lines under the first entry may stand where
    // they hung before it.
    const size_t line = text.rfind('\n', first_at == 0 ? 0 : first_at - 1) + 1;
    const size_t code = std::min<size_t>(text.find_first_not_of(" \t", line), first_at);
    const uint64_t spaced = first->indent + spaced_width(text.substr(code, first_at - code));
    const bool macro = elements.front().kind() == K::MACRO_ARG;
    const bool under = !macro || columns.size() < 3 || columns[2] == columns[0] || columns[2] == spaced;
    std::vector<Doc> copies;
    copies.reserve(items.size());
    for (const Doc& d : items) copies.push_back(d.copy());
    Doc as_written;
    if (under) {
      as_written = Doc::cat(open.copy(), Doc::hang(Doc::join(std::move(copies))), close.copy());
    } else {
      Doc head = std::move(copies.front());
      as_written = Doc::cat(open.copy(), std::move(head), Doc::indent(Doc::join(std::span(copies).subspan(1))),
                            alone ? Doc::hard_line() : Doc(), close.copy());
    }
    // Where the lines as written do not fit, one level in below the bracket.
    Doc indented = Doc::cat(std::move(open), Doc::indent(Doc::cat(std::move(below), Doc::join(std::move(items)))),
                            Doc::hard_line(), std::move(close));
    return table(Doc::cat(std::move(prefix), Doc::prefer(std::move(as_written), std::move(indented))));
  }
  if (flat) {
    for (Doc& d : items)
      if (d.kind() == Doc::Kind::Line) d = Doc::space();
    return Doc::cat(std::move(prefix), std::move(open), Doc::join(std::move(items)), std::move(close));
  }
  // Where the author broke the list, joining it must keep the comment
  // trailing its line within the width too: the author's breaks stay rather
  // than push the comment past it.
  auto group = [&](Doc d) { return read.broken ? Doc::group_with_comments(std::move(d)) : Doc::group(std::move(d)); };
  if (!fill) {
    // Values of a pattern its author wrote in rows of several keep their
    // rows where each fits, hung past half the width too: a table of
    // constants laid out by hand, as a concatenation's below.
    Doc rows;
    if (!any_spans && !comma_led && items.size() >= 5 && elements.front().is_node() &&
        std::all_of(elements.begin(), elements.end(), [](const SyntaxElement& e) {
          return e.is_token() || significant_children(*e.as_node()).size() == 1;
        })) {
      const std::vector<uint8_t> starts = reader::rows(elements, text);
      if (starts.size() * 2 == items.size() + 1)
        rows = starts[0] ? Doc::cat(open.copy(),
                                    Doc::indent(Doc::cat(Doc::soft_line(), written_rows(items, starts, false, {}))),
                                    Doc::soft_line(), close.copy())
                         : Doc::cat(open.copy(), Doc::hang(written_rows(items, starts, false, {})), close.copy());
    }
    Doc lines_of = Doc::cat(std::move(open), Doc::indent(Doc::cat(Doc::soft_line(), Doc::join(std::move(items)))),
                            Doc::soft_line(), std::move(close));
    if (!rows.empty()) lines_of = Doc::prefer_at_any_depth(std::move(rows), std::move(lines_of));
    return group(Doc::cat(std::move(prefix), std::move(lines_of)));
  }
  // A list its author broke between entries, some lines holding several,
  // breaks where the author broke it when every line then fits: a grid
  // laid out by hand stays one.
  Doc grid;
  if (!any_spans && items.size() >= 5 && elements.front().is_node() &&
      text.substr(first_at, last_at - first_at).find('\n') != std::string_view::npos) {
    const std::vector<uint8_t> starts = reader::rows(elements, text);
    // Rows the author started below the bracket stand one level in, with
    // the closing bracket on a line of its own, as a list filled there.
    const bool entries_only = starts.size() * 2 == items.size() + 1;
    // Cells of a table around the list keep it from being a grid of its own.
    const std::vector<uint16_t> lined =
        entries_only && !comma_led && !cells ? reader::grid(elements, starts, text, lines) : std::vector<uint16_t>();
    if (entries_only && starts[0])
      grid = Doc::cat(open.copy(),
                      inward(Doc::cat(Doc::soft_line_measured_past(), comma_led ? Doc::indentation(2) : Doc(),
                                      written_rows(items, starts, comma_led, lined))),
                      glued ? Doc() : Doc::soft_line(), close.copy());
    else if (entries_only)
      grid = Doc::cat(open.copy(), Doc::hang(written_rows(items, starts, comma_led, lined)), close.copy());
  }
  // An entry its author left on the line of the one before and broke
  // inside stays there where its lines then fit: the author broke there,
  // not before it.
  Doc kept_glued;
  if (!glued_broken.empty() && grid.empty()) {
    std::vector<Doc> copies;
    copies.reserve(items.size());
    for (const Doc& d : items) copies.push_back(d.copy());
    for (size_t i : glued_broken) copies[i] = Doc::space();
    kept_glued = Doc::cat(open.copy(), Doc::hang(Doc::fill(std::move(copies))), close.copy());
  }
  // Both alternatives share the one list of entries.
  const bool lone = items.size() == 1;
  Doc entries = Doc::fill(std::move(items));
  Doc hanging = Doc::cat(open.copy(), Doc::hang(entries.copy()), close.copy());
  // Below the bracket, led by commas, the first entry stands where the
  // others do after theirs, as a list kept comma first prints it.
  Doc indented = Doc::cat(
      std::move(open), inward(Doc::cat(Doc::soft_line(), comma_led ? Doc::indentation(2) : Doc(), std::move(entries))),
      glued ? Doc() : Doc::soft_line(), std::move(close));
  // A lone entry that does not fit below the bracket either stays after
  // it: broken, the line would pass the width all the same.
  if (lone) indented = Doc::prefer(std::move(indented), hanging.copy());
  Doc filled = Doc::prefer(std::move(hanging), std::move(indented));
  // The author's rows stand wherever they fit, hung past half the width
  // too: that rule chooses where to break, and the author chose.
  if (!grid.empty()) filled = Doc::prefer_at_any_depth(std::move(grid), std::move(filled));
  if (!kept_glued.empty()) filled = Doc::prefer_at_any_depth(std::move(kept_glued), std::move(filled));
  return group(Doc::cat(std::move(prefix), std::move(filled)));
}

Doc Writer::comma_first(Doc prefix, Doc open, Elements elements, Doc close, bool fill, std::optional<uint16_t> cells) {
  // Each comma leads the line of the entry after it, with the empty line
  // its author left before it; hanging, the commas stand under the first
  // entry, as written; one level in, the first entry stands where the
  // others do after their commas.
  std::vector<Doc> hung, below;
  size_t entries = 0;
  // A line comment after a comma puts the entry it leads on the next line,
  // where the entries stand after their commas.
  bool padded = false;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (std::optional<SyntaxToken> t = elements[i].as_token()) {
      Doc lead = t->kind() == K::COMMA ? Doc::cat(blank_line_before(*t), Doc::hard_line()) : Doc();
      Doc d = Doc::cat(token(*t), t->kind() == K::COMMA ? Doc::space() : Doc());
      hung.push_back(Doc::cat(lead.copy(), d.copy()));
      below.push_back(Doc::cat(std::move(lead), std::move(d)));
      const std::optional<comments::Range> r = comments.after_token(*t);
      padded = r && !r->empty() && comments.all()[r->end - 1].token.kind() == K::LINE_COMMENT;
      continue;
    }
    const SyntaxNode n = *elements[i].as_node();
    if (entries++ == 0) {
      // The padding goes after the comments on lines of their own before
      // the first entry: before them it would make a line of blanks.
      Doc before = comments.take(comments.before(n)), body = layout(n), after = comments.take(comments.after(n));
      hung.push_back(Doc::cat(before.copy(), body.copy(), after.copy()));
      below.push_back(Doc::cat(std::move(before), padding(2), std::move(body), std::move(after)));
      continue;
    }
    Doc entry =
        padded ? Doc::cat(comments.take(comments.before(n)), padding(2), layout(n), comments.take(comments.after(n)))
               : this->node(n);
    padded = false;
    if (cells) entry = Doc::cat(argument_cell(entries - 1, *cells), std::move(entry));
    hung.push_back(entry.copy());
    below.push_back(std::move(entry));
  }
  std::optional<SyntaxToken> first;
  for (const SyntaxElement& e : elements)
    if (e.is_node() && (first = first_significant(*e.as_node()))) break;
  const auto at = lines.at(first ? first->range().start : 0);
  // Measured as the hanging layout is, as filled lists are.
  Doc indented = Doc::cat(
      open.copy(),
      Doc::indent(Doc::cat(fill ? Doc::hard_line_measured_past() : Doc::hard_line(), Doc::join(std::move(below)))),
      Doc::hard_line(), close.copy());
  if (!(fill && at.display != at.indent)) return Doc::cat(std::move(prefix), std::move(indented));
  Doc hanging = Doc::cat(std::move(open), Doc::hang(Doc::join(std::move(hung))), std::move(close));
  return Doc::cat(std::move(prefix), Doc::prefer(std::move(hanging), std::move(indented)));
}

Doc Writer::arguments(Doc prefix, const SyntaxNode& list, std::optional<uint16_t> cells) {
  Children c = significant_children(list);
  Doc open = Doc::cat(comments.take(comments.before(list)), element(c.front()));
  Doc close = Doc::cat(element(c.back()), comments.take(comments.after(list)));
  return bracketed(std::move(prefix), std::move(open), slice(c, 1, c.size() - 1), std::move(close), true, cells);
}

Doc Writer::call_expr(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 2 || !c[0].is_node() || !is_node(c[1], K::ARG_LIST) || !is_arg_list(*c[1].as_node(), K::ARG))
    return verbatim(node);
  // Named arguments their author lined up in a table keep their values in
  // a column, as an instance's connections do.
  const SyntaxNode list = *c[1].as_node();
  // Most calls pass their arguments by position: the token after `(` tells.
  std::optional<SyntaxToken> first = first_significant(list);
  if (first) first = first->next_token();
  while (first && vemra_syntax::kind::is_trivia(first->kind())) first = first->next_token();
  bool lined = false;
  if (first && first->kind() == K::DOT) {
    Children a = significant_children(list);
    lined = a.size() >= 5 && reader::named_lined(slice(a, 1, a.size() - 1), text);
  }
  if (lined) {
    const uint32_t saved = named_cells;
    named_cells = list.range().start;
    Doc d = Doc::strict_table(arguments(this->node(*c[0].as_node()), list));
    named_cells = saved;
    return d;
  }
  return arguments(this->node(*c[0].as_node()), list);
}

bool Writer::base_value(const SyntaxNode& arg) {
  const std::optional<SyntaxNode> list = arg.parent();
  const std::optional<SyntaxNode> type = list ? list->parent() : std::nullopt;
  return type && type->kind() == K::TYPE_REF && list->kind() == K::ARG_LIST &&
         reader::base_values_one_per_line(*list, text);
}

Doc Writer::arg(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t from = skip_attributes(c);
  const Elements rest = slice(c, from, c.size());
  const bool named = rest.size() >= 2 && is_token(rest[0], K::DOT) && rest[1].is_token();
  const bool accepted = rest.empty() || (rest.size() == 1 && rest[0].is_node()) || (rest.size() == 2 && named) ||
                        (rest.size() == 3 && named && rest[2].is_node());
  if (!accepted) return verbatim(node);
  std::vector<Doc> docs;
  docs.reserve(c.size() + 2);
  if (from) {
    docs.push_back(spaced(slice(c, 0, from)));
    docs.push_back(Doc::space());
  }
  for (size_t i = 0; i < rest.size(); ++i) {
    // Named connections line up their values in the instance's table.
    if (i == 2 && (is_connection(node) || in_named_table(node) || base_value(node))) docs.push_back(Doc::cell_mark(0));
    docs.push_back(element(rest[i]));
  }
  return Doc::join(std::move(docs));
}

Doc Writer::concat_expr(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() < 2 || !is_token(c.front(), K::L_BRACE) || !is_token(c.back(), K::R_BRACE)) return verbatim(node);
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (i % 2 == 1 ? !c[i].is_node() : !is_token(c[i], K::COMMA)) return verbatim(node);
  return bracketed(Doc(), element(c.front()), slice(c, 1, c.size() - 1), element(c.back()), true);
}

Doc Writer::replication_expr(const SyntaxNode& node) {
  Children c = significant_children(node);
  const bool braced = c.size() == 4 && is_token(c[0], K::L_BRACE) && is_token(c[3], K::R_BRACE);
  if (!(c.size() == 2 || braced)) return verbatim(node);
  const Elements inner = braced ? slice(c, 1, 3) : Elements(c);
  if (!inner[0].is_node() || !is_node(inner[1], K::CONCAT_EXPR)) return verbatim(node);
  Doc count;
  {
    const Scope scope(*this, flat_context(*this));
    count = this->node(*inner[0].as_node());
  }
  return Doc::cat(braced ? element(c[0]) : Doc(), std::move(count), this->node(*inner[1].as_node()),
                  braced ? element(c[3]) : Doc());
}

Doc Writer::pattern_item(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() == 1 && c[0].is_node()) return element(c[0]);
  if (c.size() == 3 && c[0].is_node() && is_token(c[1], K::COLON) && c[2].is_node())
    return Doc::cat(element(c[0]), element(c[1]), Doc::cell_mark(0), Doc::space(), element(c[2]));
  return verbatim(node);
}

Doc Writer::paren_expr(const SyntaxNode& node) {
  if (std::optional<SyntaxNode> p = node.parent(); p && p->kind() == K::FOR_STMT) return for_header(node);
  Children c = significant_children(node);
  const bool empty_parens = c.size() == 2;
  const bool one = c.size() == 3 && c[1].is_node() && c[1].kind() != K::VERBATIM;
  if (!(empty_parens || one) || !is_token(c.front(), K::L_PAREN) || !is_token(c.back(), K::R_PAREN))
    return verbatim(node);
  return glued(c);
}

Doc Writer::cast_expr(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 3 || !c[0].is_node() || !is_token(c[1], K::APOSTROPHE) || !is_node(c[2], K::PAREN_EXPR))
    return verbatim(node);
  return glued(c);
}

Doc Writer::index_expr(const SyntaxNode& node) {
  Children c = significant_children(node);
  const bool single = c.size() == 4 && c[2].is_node();
  const bool range =
      c.size() == 6 && c[2].is_node() && token_of(c[3], K::COLON, K::PLUS_COLON, K::MINUS_COLON) && c[4].is_node();
  if (!(single || range) || !c[0].is_node() || !is_token(c[1], K::L_BRACK) || !is_token(c.back(), K::R_BRACK))
    return verbatim(node);
  std::vector<Doc> docs;
  docs.reserve(c.size() + 2);
  docs.push_back(element(c[0]));
  const Scope scope(*this, flat_context(*this));
  for (size_t i = 1; i < c.size(); ++i) {
    // An indexed part select keeps its operator apart: x[i +: 4].
    const bool apart = token_of(c[i], K::PLUS_COLON, K::MINUS_COLON);
    if (apart) docs.push_back(Doc::space());
    docs.push_back(element(c[i]));
    if (apart) docs.push_back(Doc::space());
  }
  return Doc::join(std::move(docs));
}

Doc Writer::dimension(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() < 2 || !is_token(c.front(), K::L_BRACK) || !is_token(c.back(), K::R_BRACK)) return verbatim(node);
  const bool accepted = c.size() == 2 || (c.size() == 3 && (c[1].is_node() || is_token(c[1], K::STAR))) ||
                        (c.size() == 5 && c[1].is_node() && is_token(c[2], K::COLON) && c[3].is_node());
  if (!accepted) return verbatim(node);
  const Scope scope(*this, flat_context(*this));
  return glued(c);
}

}  // namespace vemra_fmt::rules
