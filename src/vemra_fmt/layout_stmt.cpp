// Statements: a body starts on the line of its header after one space;
// `end else begin` and `else if` stay on one line unless a block ends with a
// label; a case statement is its header, one item per line and `endcase`; a
// for header hangs after its parenthesis or breaks inside it two levels in.
#include <utility>
#include <vector>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/reader.hpp"
#include "vemra_fmt/reading.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/runs.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_fmt/written.hpp"

namespace vemra_fmt::rules {

using namespace children;

namespace {

// A statement whose last token is a name, as a block closed by `end : name`.
bool ends_in_label(const SyntaxNode& statement) {
  std::optional<SyntaxToken> t = last_significant(statement);
  return t && t->kind() == K::IDENT;
}

// Whether the statement is the body of a header (`initial`, `always @(...)`,
// `if (...)`, a loop's), which it may share a line with.
bool follows_header(const SyntaxNode& statement) {
  const std::optional<SyntaxNode> parent = statement.parent();
  if (!parent) return false;
  switch (parent->kind()) {
    case K::PROCEDURAL_BLOCK:
    case K::IF_STMT:
    case K::FOR_STMT:
    case K::FOREACH_STMT:
    case K::WHILE_STMT:
    case K::DO_WHILE_STMT:
    case K::REPEAT_STMT:
    case K::FOREVER_STMT:
    case K::TIMING_STMT:
    case K::WAIT_STMT:
    case K::CASE_ITEM:
    case K::LABELED_STMT: return true;
    default: return false;
  }
}

// `end` and what follows share a line after an unlabelled block.
bool open_end(const SyntaxNode& statement) { return statement.kind() == K::BLOCK && !ends_in_label(statement); }

bool case_keyword(K k) { return k == K::CASE_KW || k == K::CASEX_KW || k == K::CASEZ_KW || k == K::RANDCASE_KW; }
bool qualifier(K k) { return k == K::UNIQUE_KW || k == K::UNIQUE0_KW || k == K::PRIORITY_KW; }

// Whether the first code after the statement, past any directive, is an
// `else` the parser kept as written: the `else` of an `if` split by an
// `ifdef`.
bool else_as_written(const SyntaxNode& statement) {
  const std::optional<SyntaxToken> last = last_significant(statement);
  for (std::optional<SyntaxToken> t = last ? last->next_token() : std::nullopt; t; t = t->next_token()) {
    if (!significant(t->kind())) continue;
    const std::optional<SyntaxNode> p = t->parent();
    if (p && (p->kind() == K::CONDITIONAL_BRANCH || p->kind() == K::CONDITIONAL_REGION)) continue;
    return t->kind() == K::ELSE_KW && p && p->kind() == K::VERBATIM;
  }
  return false;
}

}  // namespace

std::optional<SyntaxNode> if_body(const SyntaxNode& node) {
  if (node.kind() != K::IF_STMT) return std::nullopt;
  Children c = significant_children(node);
  size_t i = !c.empty() && c[0].is_token() && qualifier(c[0].kind());
  if (c.size() != i + 3 || !is_token(c[i], K::IF_KW) || !is_node(c[i + 1], K::PAREN_EXPR) || !c[i + 2].is_node())
    return std::nullopt;
  const SyntaxNode then = *c[i + 2].as_node();
  if (then.kind() == K::BLOCK) return std::nullopt;
  std::optional<SyntaxToken> last = last_significant(*c[i + 1].as_node());
  std::optional<SyntaxToken> first = first_significant(then);
  if (!last || !first) return std::nullopt;
  for (std::optional<SyntaxToken> t = last->next_token(); t && *t != *first; t = t->next_token())
    if (t->kind() != K::WHITESPACE || t->text().find('\n') != std::string_view::npos) return std::nullopt;
  return then;
}

bool closes_condition(const SyntaxNode& paren) {
  if (paren.kind() != K::PAREN_EXPR) return false;
  const std::optional<SyntaxNode> header = paren.parent();
  if (!header) return false;
  const SyntaxKind k = header->kind();
  return k == K::IF_STMT || k == K::WHILE_STMT || k == K::REPEAT_STMT || k == K::WAIT_STMT;
}

Doc Writer::if_stmt(const SyntaxNode& node) {
  // Taken first: the `if` after an `else` inherits its chain's reading.
  const std::optional<bool> inherited = std::exchange(chain_below, std::nullopt);
  Children c = significant_children(node);
  size_t i = 0;
  if (!c.empty() && c[0].is_token() && qualifier(c[0].kind())) ++i;
  if (i >= c.size() || !is_token(c[i], K::IF_KW)) return verbatim(node);
  const size_t lead = ++i;
  if (c.size() != lead + 2 && c.size() != lead + 4) return verbatim(node);
  if (!is_node(c[lead], K::PAREN_EXPR) || !c[lead + 1].is_node()) return verbatim(node);
  const bool has_else = c.size() == lead + 4;
  if (has_else && (!is_token(c[lead + 2], K::ELSE_KW) || !c[lead + 3].is_node())) return verbatim(node);

  const SyntaxNode then_branch = *c[lead + 1].as_node();
  Doc tail;
  Doc condition = header_end(c[lead], tail);
  const bool then_in = tail_breaks(tail) && node_of(then_branch, K::BLOCK, K::CONSTRAINT_BLOCK) &&
                       !reader::under_header(then_branch, text, lines);
  // In a run of such `if`s the author lined up, the statements line up.
  const std::optional<SyntaxNode> else_branch = has_else ? c[lead + 3].as_node() : std::nullopt;
  const std::optional<SyntaxToken> else_first = else_branch ? first_significant(*else_branch) : std::nullopt;
  const bool else_cell = else_first && tail.empty() && node_of(*else_branch, K::EXPR_STMT, K::RETURN_STMT) &&
                         !written::starts_line(*else_first) && else_lined_up(then_branch, *else_first);
  Doc cell = (context().lined && !has_else && tail.empty()) || else_cell ? Doc::cell_mark(0) : Doc();
  // Where its author put the else-statement below `else`, it stays there
  // when the then-statement goes below its header: the branches keep one
  // shape.
  const bool below = else_first && else_branch->kind() != K::IF_STMT && written::starts_line(*else_first);
  // An assertion with an `else` of its own, on the line of an `if` without
  // one, would read as the `if`'s; a statement its author put below an
  // `if` whose `else` the parser kept as written (past a directive) would
  // read as complete. Either goes below the header.
  if (!has_else && tail.empty()) {
    const std::optional<SyntaxToken> then_first = first_significant(then_branch);
    bool below_header = then_first && written::starts_line(*then_first) && else_as_written(node);
    if (then_branch.kind() == K::IMMEDIATE_ASSERTION) {
      Children parts = significant_children(then_branch);
      below_header =
          std::any_of(parts.begin(), parts.end(), [](const SyntaxElement& e) { return e.kind() == K::ELSE_KW; });
    }
    if (below_header)
      return Doc::cat(spaced(slice(c, 0, lead)), Doc::space(), std::move(condition), std::move(cell),
                      Doc::indent(Doc::cat(Doc::hard_line(), this->node(then_branch))));
  }
  // Where comments keep one statement of the chain below its header, the
  // others its author put below stay there too.
  // Read where it matters: in a chain, at an `if` whose statement, or the
  // statement after its last `else`, can stay below.
  const bool chained_else = else_branch && else_branch->kind() == K::IF_STMT;
  const bool keep_below = inherited ? *inherited
                          : else_branch && (simple_below(then_branch) || (!chained_else && simple_below(*else_branch)))
                              ? chain_commented(node)
                              : false;
  bool linked = false;
  Doc head = body_after(Doc::cat(spaced(slice(c, 0, lead)), Doc::space(), std::move(condition), std::move(cell)),
                        then_branch, std::move(tail), layout(then_branch), below ? doc::LEADS : 0, &linked, keep_below);
  if (!has_else) return head;
  // A block one level in after comments that end the header's line ends at
  // its own column: the `else` starts a line at the `if`'s.
  const bool block_in = then_in || comments.break_line(comments.before(then_branch));
  Doc separator = (then_branch.kind() == K::CONSTRAINT_BLOCK || open_end(then_branch)) && !block_in ? Doc::space()
                                                                                                    : Doc::hard_line();
  Doc else_kw = header_end(c[lead + 2], tail);
  // `else if` continues on the `else` line, not one level in, unless
  // comments break the line between them.
  const bool chained =
      else_branch->kind() == K::IF_STMT && tail.empty() && !comments.break_line(comments.before(*else_branch));
  // Where its author lined the else-statement up with the then-statement
  // (`if (rst) q <= 0;` over `else     q <= d;`), the two stay lined up.
  const bool lined_else = else_cell && !chained && tail.empty();
  if (chained && (inherited || keep_below)) chain_below = keep_below;
  Doc else_part = chained ? Doc::cat(Doc::space(), this->node(*else_branch))
                          : body_after(Doc(), *else_branch, std::move(tail), layout(*else_branch),
                                       below && linked ? doc::FOLLOWS : 0, nullptr, keep_below);
  chain_below.reset();
  if (!lined_else) return Doc::cat(std::move(head), std::move(separator), std::move(else_kw), std::move(else_part));
  return Doc::strict_table(Doc::cat(Doc::cell_mark(doc::Mark::row()), std::move(head), std::move(separator),
                                    Doc::cell_mark(doc::Mark::row()), std::move(else_kw), Doc::cell_mark(0),
                                    std::move(else_part)));
}

bool Writer::else_lined_up(const SyntaxNode& then_branch, const SyntaxToken& else_first) {
  if (!node_of(then_branch, K::EXPR_STMT, K::RETURN_STMT)) return false;
  const std::optional<SyntaxToken> then_first = first_significant(then_branch);
  if (!then_first || written::starts_line(*then_first) || written::after_comment_line(else_first)) return false;
  const std::optional<SyntaxToken> gap = else_first.prev_token();
  if (!gap || gap->kind() != K::WHITESPACE || !reading::widened(gap->text())) return false;
  return lines.at(then_first->range().start).display == lines.at(else_first.range().start).display;
}

Doc Writer::case_stmt(const SyntaxNode& node) {
  Children c = significant_children(node);
  size_t i = 0;
  if (!c.empty() && c[0].is_token() && qualifier(c[0].kind())) ++i;
  if (i >= c.size() || !c[i].is_token() || !case_keyword(c[i].kind())) return verbatim(node);
  const bool randcase = is_token(c[0], K::RANDCASE_KW);
  ++i;
  if (!randcase) {
    if (i >= c.size() || !is_node(c[i], K::PAREN_EXPR)) return verbatim(node);
    ++i;
    if (i < c.size() && token_of(c[i], K::INSIDE_KW, K::MATCHES_KW)) ++i;
  }
  const size_t items = i;
  while (i < c.size() && c[i].is_node()) ++i;
  if (i + 1 != c.size() || !is_token(c[i], K::ENDCASE_KW)) return verbatim(node);
  const Elements all(c);
  return shell(slice(all, 0, items), slice(all, items, i), slice(all, i, c.size()));
}

Doc Writer::case_item(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() < 2 || !c.back().is_node()) return verbatim(node);
  size_t labels = c.size() - 1;
  const bool colon = is_token(c[labels - 1], K::COLON);
  if (colon) --labels;
  if (labels == 0) return verbatim(node);
  for (size_t i = 0; i < labels; ++i)
    if (c[i].is_token() && !token_of(c[i], K::DEFAULT_KW, K::COMMA)) return verbatim(node);
  // The comments after the colon, or after the last label without one,
  // trail the item's header.
  // Several labels fill their lines, hanging under the first; written one
  // per line, they stay so.
  const bool stacked = labels >= 3 && written_one_per_line(text, slice(c, 0, labels));
  const auto label_list = [&](std::optional<Doc> last) {
    // Written in rows of several, too many for one line, they keep their
    // rows where each fits, and the columns their author lined them up in.
    // Read before the labels lay out, which measures past them.
    const std::vector<uint8_t> starts =
        !stacked && labels >= 5 ? reader::rows(slice(c, 0, labels), text) : std::vector<uint8_t>();
    const std::vector<uint16_t> grid =
        starts.size() >= 2 ? reader::grid(slice(c, 0, labels), starts, text, lines) : std::vector<uint16_t>();
    std::vector<Doc> items = fill_items(slice(c, 0, labels), std::move(last));
    if (stacked) {
      for (size_t i = 1; i < items.size(); i += 2) items[i] = Doc::hard_line();
      return Doc::hang(Doc::join(std::move(items)));
    }
    if (starts.size() * 2 != items.size() + 1) return Doc::hang(Doc::fill(std::move(items)));
    Doc rows = Doc::group(Doc::hang(written_rows(items, starts, false, grid)));
    return Doc::prefer(std::move(rows), Doc::hang(Doc::fill(std::move(items))));
  };
  Doc tail;
  // In a run of items whose author lined up their colons, the colon is a
  // cell, and the statements follow it. Glued to the longest label, so that
  // a table that cannot be padded reads as not lined up on the next pass.
  const bool colon_cell = colon && context().colons_lined;
  Doc head = colon ? Doc::cat(labels == 1 ? element(c[0]) : label_list(std::nullopt),
                              colon_cell ? Doc::cell_mark(0) : Doc(), header_end(c[labels], tail))
             : labels == 1 ? header_end(c[0], tail)
                           : label_list(header_end(c[labels - 1], tail));
  // In a run of items the author lined up, the statements line up. The
  // labels are the statement's header: one that spans lines, which its
  // author started below them, stays there, its `else` under its `if`.
  return labelled_body(Doc::cat(std::move(head), context().lined && colon && !colon_cell ? Doc::cell_mark(0) : Doc()),
                       *c.back().as_node(), std::move(tail));
}

Doc Writer::for_header(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() < 3 || !is_token(c.front(), K::L_PAREN) || !is_token(c.back(), K::R_PAREN)) return verbatim(node);
  size_t semicolons = 0;
  for (size_t i = 1; i + 1 < c.size(); ++i) {
    if (is_token(c[i], K::SEMICOLON)) ++semicolons;
    else if (c[i].is_token() && !is_token(c[i], K::COMMA)) return verbatim(node);
  }
  if (semicolons != 2) return verbatim(node);

  // The three parts, a Line after each semicolon that ends a non-empty part.
  std::vector<Doc> parts;
  parts.reserve(2 * c.size());
  for (size_t i = 1; i + 1 < c.size(); ++i) {
    if (i > 1) {
      const bool after_semicolon = is_token(c[i - 1], K::SEMICOLON) && !is_token(c[i], K::SEMICOLON);
      parts.push_back(after_semicolon ? Doc::line() : separation(c[i - 1], c[i]));
    }
    parts.push_back(element(c[i]));
  }
  Doc inner = Doc::join(std::move(parts));
  Doc open = element(c.front()), close = element(c.back());
  Doc hanging = Doc::cat(open.copy(), Doc::hang(inner.copy()), close.copy());
  Doc broken = Doc::cat(std::move(open), Doc::indent(Doc::indent(Doc::cat(Doc::soft_line(), std::move(inner)))),
                        Doc::soft_line(), std::move(close));
  return Doc::group(Doc::prefer(std::move(hanging), std::move(broken)));
}

Doc Writer::foreach_header(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t n = c.size();
  if (n <= 4 || !is_token(c[0], K::L_PAREN) || !c[1].is_node() || !is_token(c[2], K::L_BRACK) ||
      !is_token(c[n - 2], K::R_BRACK) || !is_token(c[n - 1], K::R_PAREN))
    return verbatim(node);
  for (size_t i = 3; i + 2 < n; ++i)
    if (!token_of(c[i], K::IDENT, K::ESCAPED_IDENT, K::COMMA)) return verbatim(node);
  std::vector<Doc> docs;
  docs.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    docs.push_back(element(c[i]));
    if (is_token(c[i], K::COMMA) && !is_token(c[i + 1], K::R_BRACK)) docs.push_back(Doc::space());
  }
  return Doc::join(std::move(docs));
}

Doc Writer::do_while_stmt(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 5 || !is_token(c[0], K::DO_KW) || !c[1].is_node() || !is_token(c[2], K::WHILE_KW) ||
      !is_node(c[3], K::PAREN_EXPR) || !is_token(c[4], K::SEMICOLON))
    return verbatim(node);
  const SyntaxNode statement = *c[1].as_node();
  Doc tail;
  Doc keyword = header_end(c[0], tail);
  return Doc::cat(std::move(keyword), body(statement, std::move(tail)),
                  open_end(statement) ? Doc::space() : Doc::hard_line(), element(c[2]), Doc::space(), element(c[3]),
                  element(c[4]));
}

Doc Writer::labeled_stmt(const SyntaxNode& node, bool row) {
  Children c = significant_children(node);
  if (c.size() != 3 || !c[0].is_token() || !is_token(c[1], K::COLON) || !c[2].is_node()) return verbatim(node);
  // A comment after the colon puts the statement one level deeper.
  Doc tail;
  Doc colon = header_end(c[1], tail);
  const SyntaxNode statement = *c[2].as_node();
  // In a run of labelled statements whose author lined up their colons,
  // the colon is a cell, as a case item's is; else, where the author lined
  // them up, the statements line up.
  const bool colon_cell = context().colons_lined;
  if (colon_cell) colon = Doc::cat(Doc::cell_mark(0), std::move(colon));
  Doc cell = context().lined && !colon_cell ? Doc::cell_mark(0) : Doc();
  // In a row, a labelled immediate assertion is a row's assertion.
  const bool assertion_row = row && statement.kind() == K::IMMEDIATE_ASSERTION;
  // An assertion that does not fit after its label starts the next line
  // under the label; after a header such as `initial` the label stands at
  // no depth, so there it goes one level deeper than the header's line.
  if (tail.empty() && node_of(c[2], K::CONCURRENT_ASSERTION, K::IMMEDIATE_ASSERTION)) {
    Doc assertion = assertion_row ? this->node(statement, immediate_assertion(statement, true)) : this->node(statement);
    if (follows_header(node) && !written::first_on_line(*c[0].as_token()))
      // Only the break is one level deeper: the assertion's own later lines
      // (`else`) stay one level in from the header whichever line it starts.
      return Doc::cat(element(c[0]), std::move(colon), std::move(cell), Doc::indent(Doc::group(Doc::line())),
                      std::move(assertion));
    return Doc::hang(
        Doc::cat(element(c[0]), std::move(colon), std::move(cell), Doc::group(Doc::line()), std::move(assertion)));
  }
  if (assertion_row)
    return Doc::cat(element(c[0]), std::move(colon), std::move(cell),
                    body(statement, std::move(tail), immediate_assertion(statement, true)));
  return Doc::cat(element(c[0]), std::move(colon), std::move(cell), body(statement, std::move(tail)));
}

Doc Writer::timing_stmt(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t control = skip_attributes(c);
  if (control >= c.size() || !node_of(c[control], K::EVENT_CONTROL, K::DELAY_CONTROL)) return verbatim(node);
  const Elements rest = slice(c, control + 1, c.size());
  const bool accepted = rest.empty() || (rest.size() == 1 && (rest[0].is_node() || is_token(rest[0], K::SEMICOLON))) ||
                        (rest.size() == 2 && rest[0].is_node() && is_token(rest[1], K::SEMICOLON));
  if (!accepted) return verbatim(node);
  std::vector<Doc> docs;
  docs.reserve(c.size() + 2);
  docs.push_back(spaced(slice(c, 0, control)));
  docs.push_back(Doc::space());
  Doc tail;
  if (!rest.empty() && rest[0].is_node()) {
    // A comment trailing the control trails its line: an event list breaks
    // for it no more than other code does.
    const SyntaxNode n = *c[control].as_node();
    docs.push_back(Doc::cat(comments.take(comments.before(n)), layout(n)));
    tail = comments.take(comments.after(n), true, true);
  } else {
    docs.push_back(element(c[control]));
  }
  if (!rest.empty() && rest[0].is_node()) {
    Doc header = Doc::join(std::move(docs));
    Doc out = body_after(std::move(header), *rest[0].as_node(), std::move(tail));
    if (rest.size() == 2) out = Doc::cat(std::move(out), element(rest[1]));
    return out;
  }
  for (const SyntaxElement& e : rest) docs.push_back(element(e));
  return Doc::join(std::move(docs));
}

Doc Writer::wait_stmt(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 3 || !c[0].is_token()) return verbatim(node);
  if ((is_token(c[1], K::FORK_KW) || is_node(c[1], K::PAREN_EXPR)) && is_token(c[2], K::SEMICOLON)) return spaced(c);
  if (is_node(c[1], K::PAREN_EXPR) && c[2].is_node()) {
    Doc tail;
    Doc condition = header_end(c[1], tail);
    return body_after(Doc::cat(element(c[0]), Doc::space(), std::move(condition)), *c[2].as_node(), std::move(tail));
  }
  return verbatim(node);
}

Doc Writer::expr_stmt(const SyntaxNode& node, std::optional<doc::Mark> main) {
  Children c = significant_children(node);
  const bool lone = c.size() == 1 && is_token(c[0], K::SEMICOLON);
  if (!lone && !(c.size() == 2 && c[0].is_node() && is_token(c[1], K::SEMICOLON))) return verbatim(node);
  return aligning(c, main);
}

Doc Writer::call_statement(const SyntaxNode& node, uint16_t cells) {
  Children c = significant_children(node);
  const SyntaxNode call = *c[0].as_node();
  Children parts = significant_children(call);
  Doc d = arguments(this->node(*parts[0].as_node()), *parts[1].as_node(), cells);
  return Doc::cat(this->node(call, std::move(d)), element(c[1]));
}

Doc Writer::immediate_assertion(const SyntaxNode& node, bool row) {
  Children c = significant_children(node);
  size_t i = 0;
  while (i < c.size() && c[i].is_token()) ++i;
  if (i == 0 || i == c.size() || !is_node(c[i], K::PAREN_EXPR)) return verbatim(node);
  Doc tail;
  Doc condition;
  // In a row, the operator of a condition `(a op b)` is a cell.
  const SyntaxNode paren = *c[i].as_node();
  Children p = significant_children(paren);
  if (row && p.size() == 3 && is_token(p[0], K::L_PAREN) && is_node(p[1], K::BIN_EXPR) && is_token(p[2], K::R_PAREN)) {
    const SyntaxNode op = *p[1].as_node();
    condition = Doc::cat(comments.take(comments.before(paren)),
                         Doc::cat(element(p[0]), this->node(op, bin_expr(op, true)), element(p[2])));
    tail = comments.take(comments.after(paren));
  } else {
    condition = header_end(c[i], tail);
  }
  Doc header = Doc::cat(spaced(slice(c, 0, i)), Doc::space(), std::move(condition));
  return action_block(node, std::move(header), std::move(tail), slice(c, i + 1, c.size()), row);
}

Doc Writer::concurrent_assertion(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t open = find_token(c, K::L_PAREN);
  if (open + 2 >= c.size() || !is_node(c[open + 1], K::PROPERTY_SPEC) || !is_token(c[open + 2], K::R_PAREN))
    return verbatim(node);
  Doc tail;
  Doc close = header_end(c[open + 2], tail);
  // A property whose first line does not fit after the parenthesis, or
  // that its author started on the next line (the property is kept as
  // written, its later lines with it), starts on the next line two levels
  // deeper.
  const bool broken = written::ends_line(*c[open].as_token());
  read_as(broken ? "property after (" : "property");
  Doc gap = broken ? Doc::hard_line() : Doc::group(Doc::soft_line());
  // Comments after the parenthesis and before the property start its line,
  // so they take its indentation: a break of theirs outside it would pull
  // the line back.
  const SyntaxNode inner = *c[open + 1].as_node();
  Doc lead = comments.take(comments.before(inner));
  Doc property = Doc::cat(layout(inner), comments.take(comments.after(inner)));
  const SyntaxToken paren = *c[open].as_token();
  // Its closing parenthesis stays on a line of its own where its author
  // put it there, as a list's does.
  const bool alone = broken && written::starts_line(*c[open + 2].as_token());
  Doc header = Doc::cat(
      spaced(slice(c, 0, open)), Doc::space(), Doc::token(paren.text()),
      Doc::indent(Doc::indent(Doc::cat(comments.take(comments.after_token(paren)), std::move(gap), std::move(lead)))),
      std::move(property), alone ? Doc::hard_line() : Doc(), std::move(close));
  return action_block(node, std::move(header), std::move(tail), slice(c, open + 3, c.size()));
}

Doc Writer::action_block(const SyntaxNode& node, Doc header, Doc tail, Elements rest, bool else_cell) {
  std::optional<SyntaxNode> pass, fail;
  std::optional<SyntaxToken> else_kw;
  if (rest.size() == 1 && rest[0].is_node()) {
    pass = rest[0].as_node();
  } else if (rest.size() == 2 && is_token(rest[0], K::ELSE_KW) && rest[1].is_node()) {
    else_kw = rest[0].as_token();
    fail = rest[1].as_node();
  } else if (rest.size() == 3 && rest[0].is_node() && is_token(rest[1], K::ELSE_KW) && rest[2].is_node()) {
    pass = rest[0].as_node();
    else_kw = rest[1].as_token();
    fail = rest[2].as_node();
  } else if (!rest.empty()) {
    return verbatim(node);
  }
  // An empty pass statement, a lone `;`, sits right after the header.
  const bool empty_pass = !pass || is_empty_stmt(*pass);
  // A block after a line comment stands one level in: `else` starts a line.
  const bool pass_in =
      pass && pass->kind() == K::BLOCK && tail_breaks(tail) && !reader::under_header(*pass, text, lines);
  // Comments trailing the header go with a pass statement that starts a
  // line of its own; else they stay right after the header.
  Doc pass_doc = !pass                  ? std::move(tail)
                 : is_empty_stmt(*pass) ? Doc::cat(std::move(tail), this->node(*pass))
                                        : body(*pass, std::move(tail));
  if (!else_kw) return Doc::cat(std::move(header), std::move(pass_doc));
  Doc else_tail;
  Doc else_doc = header_end(SyntaxElement(*else_kw), else_tail);
  if (empty_pass && fail->kind() != K::BLOCK) {
    Doc laid_out = layout(*fail);
    // Where the author kept `else` on the header's line and started the
    // action on the next, that break stays where every line then fits, the
    // header whole where it fits alone: the assertion joins onto one line
    // only where it fits whole, else the action starts the next line one
    // level in. Where the header's line leaves no room for `else`, or did
    // not fit as written (its author's breaks cannot keep every line within
    // the width), the layout's own breaks apply. In a run of assertions, whose `else` lines
    // up where the action follows it, the action stays on the next line:
    // its `else` ends a line, with nothing to line up.
    const bool kept = !written::starts_line(*else_kw) && written::ends_line(*else_kw) &&
                      !width::line_past(text, else_kw->range().start, width);
    auto as_broken = [&] {
      Doc gap = !else_tail.empty() ? Doc::cat(else_tail.copy(), Doc::space())
                : else_cell        ? Doc::hard_line()
                                   : Doc::line();
      // The header stays whole where it fits alone: a fill prints a content
      // that fits alone flat.
      std::vector<Doc> parts;
      parts.reserve(3);
      parts.push_back(Doc::cat(header.copy(), pass_doc.copy()));
      parts.push_back(Doc::space());
      parts.push_back(else_doc.copy());
      Doc joined =
          Doc::cat(Doc::fill(std::move(parts)),
                   Doc::indent(Doc::cat(std::move(gap), comments.take(comments.before(*fail)), laid_out.copy())));
      return Doc::cat(Doc::group_with_comments(std::move(joined)), comments.take(comments.after(*fail), true, true));
    };
    Doc first = kept ? as_broken() : Doc();
    if (else_cell) else_doc = Doc::cat(Doc::cell_mark(column::ELSE), std::move(else_doc));
    // A short else action stays on the header's line; a long one moves to
    // the next, one level in. A call there (`$error(...)`) stays on the
    // `else` line and breaks inside its parentheses, as a bracketed value
    // stays on its operator's line.
    const std::optional<SyntaxNode> call = fail->kind() == K::EXPR_STMT ? fail->first_child() : std::nullopt;
    const bool glued = call && call->kind() == K::CALL_EXPR && else_tail.empty() && !comments.before(*fail);
    Doc action = glued ? Doc::cat(Doc::space(), this->node(*fail, std::move(laid_out)))
                       : body(*fail, std::move(else_tail), std::move(laid_out));
    Doc below = Doc::group(Doc::cat(std::move(header), std::move(pass_doc),
                                    Doc::indent(Doc::cat(Doc::line(), std::move(else_doc), std::move(action)))));
    // Where the header breaks, `else` starts a line below it.
    if (kept) return Doc::prefer(std::move(first), std::move(below));
    return below;
  }
  if (else_cell) else_doc = Doc::cat(Doc::cell_mark(column::ELSE), std::move(else_doc));
  if (empty_pass && written::starts_line(*else_kw, text)) {
    // A block action its author put below the header follows the header
    // on its line only where the header prints on one line: where the
    // condition breaks, `else` starts the next line one level in, where it
    // was written, rather than hide on the condition's last line.
    Doc action = body(*fail, std::move(else_tail));
    Doc joined = Doc::cat(Doc::one_line_group(Doc::cat(header.copy(), pass_doc.copy())), Doc::space(), else_doc.copy(),
                          action.copy());
    Doc below = Doc::cat(std::move(header), std::move(pass_doc),
                         Doc::indent(Doc::cat(Doc::hard_line(), std::move(else_doc), std::move(action))));
    return Doc::prefer_first_line(std::move(joined), std::move(below));
  }
  Doc separator = empty_pass || (open_end(*pass) && !pass_in) ? Doc::space() : Doc::hard_line();
  return Doc::cat(std::move(header), std::move(pass_doc), std::move(separator), std::move(else_doc),
                  body(*fail, std::move(else_tail)));
}

Doc Writer::implication(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 3 || !c[0].is_node() || !c[1].is_token() || !c[2].is_node()) return verbatim(node);
  Doc tail;
  Doc arrow = header_end(c[1], tail);
  return Doc::cat(element(c[0]), Doc::space(), std::move(arrow), body(*c[2].as_node(), std::move(tail)));
}

Doc Writer::assignment_pattern(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t open = !c.empty() && c[0].is_node() ? 1 : 0;
  if (c.size() < open + 2 || !is_token(c[open], K::APOSTROPHE_L_BRACE) || !is_token(c.back(), K::R_BRACE))
    return verbatim(node);
  for (size_t i = open + 1; i + 1 < c.size(); ++i)
    if ((i - open) % 2 == 1 ? !is_node(c[i], K::PATTERN_ITEM) : !is_token(c[i], K::COMMA)) return verbatim(node);
  Doc prefix = open ? element(c[0]) : Doc();
  std::vector<SyntaxNode> rows;
  for (size_t i = open + 1; i + 1 < c.size(); i += 2) rows.push_back(*c[i].as_node());
  const bool by_hand = runs::rows_by_hand(rows, text, lines);
  return Doc::table(
      bracketed(std::move(prefix), element(c[open]), slice(c, open + 1, c.size() - 1), element(c.back()), false),
      doc::TableReading{.strict = by_hand});
}

}  // namespace vemra_fmt::rules
