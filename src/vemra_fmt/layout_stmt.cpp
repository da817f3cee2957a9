// Statements: a body starts on the line of its header after one space;
// `end else begin` and `else if` stay on one line unless a block ends with a
// label; a case statement is its header, one item per line and `endcase`; a
// for header hangs after its parenthesis or breaks inside it two levels in.
#include "vemra_fmt/children.hpp"
#include "vemra_fmt/rules.hpp"

namespace vemra_fmt::rules {

using namespace children;

namespace {

// A statement whose last token is a name, as a block closed by `end : name`.
bool ends_in_label(const SyntaxNode& statement) {
  std::optional<SyntaxToken> t = last_token(statement);
  return t && t->kind() == K::IDENT;
}

// `end` and what follows share a line after an unlabelled block.
bool open_end(const SyntaxNode& statement) { return statement.kind() == K::BLOCK && !ends_in_label(statement); }

bool case_keyword(K k) { return k == K::CASE_KW || k == K::CASEX_KW || k == K::CASEZ_KW || k == K::RANDCASE_KW; }
bool qualifier(K k) { return k == K::UNIQUE_KW || k == K::UNIQUE0_KW || k == K::PRIORITY_KW; }

}  // namespace

Doc Writer::if_stmt(const SyntaxNode& node) {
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
  Doc head = body(Doc::cat(spaced(slice(c, 0, lead)), Doc::space(), std::move(condition)), then_branch, std::move(tail),
                  !has_else);
  if (!has_else) return head;
  const SyntaxNode else_branch = *c[lead + 3].as_node();
  // `else` on a line of its own where its author put it, at the if's
  // indentation, and so are the comment lines above it.
  const uint8_t else_breaks = claim(*c[lead + 2].as_token());
  head = Doc::cat(std::move(head), Doc::cont(comments.take(comments.after(then_branch)), false));
  Doc separator = else_breaks                                                          ? line_break(else_breaks)
                  : then_branch.kind() == K::CONSTRAINT_BLOCK || open_end(then_branch) ? Doc::space()
                                                                                       : Doc::hard_line();
  Doc else_kw = header_end(c[lead + 2], tail);
  // `else if` continues on the `else` line, not one level in, unless its
  // author put the `if` below.
  std::optional<SyntaxToken> else_first = first_token(else_branch);
  const bool else_if = else_branch.kind() == K::IF_STMT && else_first && breaks_before(*else_first) == 0;
  Doc else_part = else_if ? Doc::cat(std::move(else_kw), std::move(tail), Doc::space(), this->node(else_branch))
                          : body(std::move(else_kw), else_branch, std::move(tail));
  return Doc::cat(std::move(head), std::move(separator), std::move(else_part));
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
  // Labels its author put on several lines stand under the first.
  Doc tail;
  Doc head =
      colon ? Doc::cat(Doc::hang(spaced(slice(c, 0, labels))), header_end(c[labels], tail))
      : labels == 1
          ? header_end(c[0], tail)
          : Doc::cat(Doc::hang(Doc::cat(spaced(slice(c, 0, labels - 1)), separation(c[labels - 2], c[labels - 1]))),
                     header_end(c[labels - 1], tail));
  return body(std::move(head), *c.back().as_node(), std::move(tail));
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
  // Its author broke after "(": the parts stand below it.
  if (std::optional<SyntaxToken> first = first_of(c[1]); first && broken_before(*first))
    return Doc::group(
        Doc::anchor(Doc::cat(std::move(open), Doc::indent(Doc::indent(Doc::cat(Doc::soft_line(), std::move(inner)))),
                             Doc::soft_line(), std::move(close))));
  Doc hanging = Doc::cat(open.copy(), Doc::hang(inner.copy()), close.copy());
  Doc broken =
      Doc::anchor(Doc::cat(std::move(open), Doc::indent(Doc::indent(Doc::cat(Doc::soft_line(), std::move(inner)))),
                           Doc::soft_line(), std::move(close)));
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
  Doc loop = body(std::move(keyword), statement, std::move(tail));
  const uint8_t while_breaks = claim(*c[2].as_token());
  Doc separator = while_breaks ? line_break(while_breaks) : open_end(statement) ? Doc::space() : Doc::hard_line();
  return Doc::cat(std::move(loop), std::move(separator), element(c[2]), Doc::space(), element(c[3]), element(c[4]));
}

Doc Writer::labeled_stmt(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 3 || !c[0].is_token() || !is_token(c[1], K::COLON) || !c[2].is_node()) return verbatim(node);
  // A comment after the colon puts the statement one level deeper.
  Doc tail;
  Doc colon = header_end(c[1], tail);
  return body(Doc::cat(element(c[0]), std::move(colon)), *c[2].as_node(), std::move(tail));
}

Doc Writer::timing_stmt(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t control = skip_attributes(c);
  if (control >= c.size() || !node_of(c[control], K::EVENT_CONTROL, K::DELAY_CONTROL)) return verbatim(node);
  const Elements rest = slice(c, control + 1, c.size());
  const bool accepted = rest.empty() || (rest.size() == 1 && (rest[0].is_node() || is_token(rest[0], K::SEMICOLON))) ||
                        (rest.size() == 2 && rest[0].is_node() && is_token(rest[1], K::SEMICOLON));
  if (!accepted) return verbatim(node);
  Doc head = Doc::cat(spaced(slice(c, 0, control)), Doc::space());
  if (rest.empty() || !rest[0].is_node()) return Doc::cat(std::move(head), spaced(slice(c, control, c.size())));
  Doc tail;
  head = Doc::cat(std::move(head), header_end(c[control], tail));
  Doc out = body(std::move(head), *rest[0].as_node(), std::move(tail));
  if (rest.size() == 2) out = Doc::cat(std::move(out), element(rest[1]));
  return out;
}

Doc Writer::wait_stmt(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 3 || !c[0].is_token()) return verbatim(node);
  if ((is_token(c[1], K::FORK_KW) || is_node(c[1], K::PAREN_EXPR)) && is_token(c[2], K::SEMICOLON)) return spaced(c);
  if (is_node(c[1], K::PAREN_EXPR) && c[2].is_node()) {
    Doc tail;
    Doc condition = header_end(c[1], tail);
    return body(Doc::cat(element(c[0]), Doc::space(), std::move(condition)), *c[2].as_node(), std::move(tail));
  }
  return verbatim(node);
}

Doc Writer::expr_stmt(const SyntaxNode& node) {
  Children c = significant_children(node);
  const bool lone = c.size() == 1 && is_token(c[0], K::SEMICOLON);
  if (!lone && !(c.size() == 2 && c[0].is_node() && is_token(c[1], K::SEMICOLON))) return verbatim(node);
  return aligning(c);
}

Doc Writer::immediate_assertion(const SyntaxNode& node) {
  Children c = significant_children(node);
  size_t i = 0;
  while (i < c.size() && c[i].is_token()) ++i;
  if (i == 0 || i == c.size() || !is_node(c[i], K::PAREN_EXPR)) return verbatim(node);
  Doc tail;
  Doc condition = header_end(c[i], tail);
  Doc header = Doc::cat(spaced(slice(c, 0, i)), Doc::space(), std::move(condition));
  return action_block(node, std::move(header), std::move(tail), slice(c, i + 1, c.size()));
}

Doc Writer::concurrent_assertion(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t open = find_token(c, K::L_PAREN);
  if (open + 2 >= c.size() || !is_node(c[open + 1], K::PROPERTY_SPEC) || !is_token(c[open + 2], K::R_PAREN))
    return verbatim(node);
  // A closing parenthesis its author put on a line of its own stands at the
  // assertion's indentation.
  const uint8_t close_breaks = claim(*c[open + 2].as_token());
  Doc tail;
  Doc close = header_end(c[open + 2], tail);
  Doc header = Doc::cat(spaced(slice(c, 0, open)), Doc::space(), element(c[open]), element(c[open + 1]),
                        line_break(close_breaks), std::move(close));
  return action_block(node, std::move(header), std::move(tail), slice(c, open + 3, c.size()));
}

Doc Writer::action_block(const SyntaxNode& node, Doc header, Doc tail, Elements rest) {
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
  // Comments trailing the header go with a pass statement that starts a
  // line of its own; else they stay right after the header.
  Doc headed = !pass                  ? Doc::cat(std::move(header), std::move(tail))
               : is_empty_stmt(*pass) ? Doc::cat(std::move(header), std::move(tail), this->node(*pass))
                                      : body(std::move(header), *pass, std::move(tail));
  if (!else_kw) return headed;
  Doc else_tail;
  const uint8_t else_breaks = claim(*else_kw);
  Doc else_doc = header_end(SyntaxElement(*else_kw), else_tail);
  if (else_breaks) {
    // `else` on a line of its own where its author put it: one level in
    // after a simple statement or none, as when it does not fit.
    Doc at_else = Doc::cat(line_break(else_breaks), body(std::move(else_doc), *fail, std::move(else_tail)));
    if (empty_pass) at_else = Doc::indent(std::move(at_else));
    return Doc::cat(std::move(headed), std::move(at_else));
  }
  std::optional<SyntaxToken> fail_first = first_token(*fail);
  if (empty_pass && fail_first && broken_before(*fail_first))
    // An action its author put below its else: the else stays after the
    // header where the header fits on one line with it, else goes below.
    return Doc::cat(Doc::group(Doc::cat(std::move(headed), Doc::indent(Doc::line()))),
                    Doc::anchor_after_break(body(std::move(else_doc), *fail, std::move(else_tail))));
  if (empty_pass && fail->kind() != K::BLOCK)
    // A short else action stays on the header's line; a long one moves to
    // the next, one level in.
    return Doc::group(Doc::cat(
        std::move(headed), Doc::indent(Doc::cat(Doc::line(), body(std::move(else_doc), *fail, std::move(else_tail))))));
  Doc separator = empty_pass || open_end(*pass) ? Doc::space() : Doc::hard_line();
  return Doc::cat(std::move(headed), std::move(separator), body(std::move(else_doc), *fail, std::move(else_tail)));
}

Doc Writer::implication(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 3 || !c[0].is_node() || !c[1].is_token() || !c[2].is_node()) return verbatim(node);
  Doc tail;
  Doc arrow = header_end(c[1], tail);
  return body(Doc::cat(element(c[0]), Doc::space(), std::move(arrow)), *c[2].as_node(), std::move(tail));
}

Doc Writer::assignment_pattern(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t open = !c.empty() && c[0].is_node() ? 1 : 0;
  if (c.size() < open + 2 || !is_token(c[open], K::APOSTROPHE_L_BRACE) || !is_token(c.back(), K::R_BRACE))
    return verbatim(node);
  for (size_t i = open + 1; i + 1 < c.size(); ++i)
    if ((i - open) % 2 == 1 ? !is_node(c[i], K::PATTERN_ITEM) : !is_token(c[i], K::COMMA)) return verbatim(node);
  Doc prefix = open ? element(c[0]) : Doc();
  return Doc::table(bracketed(std::move(prefix), element(c[open]), slice(c, open + 1, c.size() - 1),
                              *c.back().as_token(), Doc(), false),
                    false);
}

}  // namespace vemra_fmt::rules
