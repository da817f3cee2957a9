// Layout of declarations and the design-unit items that are neither
// statements nor expressions: declarators, typedefs, enum constants, type
// references, imports, modports, constraints, continuous assignments,
// procedural blocks, begin/end blocks, bins and bind directives. Each rule
// checks its node's shape and prints any other shape as written.
#include "vemra_fmt/children.hpp"
#include "vemra_fmt/rules.hpp"

namespace vemra_fmt::rules {

using namespace children;

namespace {

bool name_token(const SyntaxElement& e) { return token_of(e, K::IDENT, K::ESCAPED_IDENT); }

// A keyword first and a semicolon last: modport ... ;, assign ... ;
bool keyword_statement(Elements c, K keyword) {
  return c.size() >= 2 && is_token(c.front(), keyword) && is_token(c.back(), K::SEMICOLON);
}

}  // namespace

Doc Writer::declarator(const SyntaxNode& node, bool cell) {
  Children c = significant_children(node);
  if (c.empty() || !name_token(c[0])) return verbatim(node);
  size_t i = 1;
  std::vector<Doc> head;
  head.push_back(element(c[0]));
  // Unpacked dimensions stay glued to the name: mem[0:3].
  for (; i < c.size() && is_node(c[i], K::DIMENSION); ++i) head.push_back(element(c[i]));
  if (i == c.size()) return Doc::concat(std::move(head));
  if (c.size() != i + 2 || !is_token(c[i], K::EQ) || !c[i + 1].is_node()) return verbatim(node);
  return Doc::cat(Doc::concat(std::move(head)), cell ? Doc::cell_mark(2) : Doc(), Doc::space(),
                  spaced(slice(c, i, c.size())));
}

Doc Writer::typedef_decl(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t n = c.size();
  if (n < 3 || !is_token(c[0], K::TYPEDEF_KW) || !is_node(c[n - 2], K::DECLARATOR) || !is_token(c[n - 1], K::SEMICOLON))
    return verbatim(node);
  return spaced(c);
}

Doc Writer::enum_variant(const SyntaxNode& node) {
  Children c = significant_children(node);
  // A lone node: a macro call standing for a constant, say.
  if (c.size() == 1 && c[0].is_node()) return element(c[0]);
  const size_t eq = find_token(c, K::EQ);
  // An escaped name is not taken: such a constant is printed as written.
  if (c.empty() || eq == 0 || !is_token(c[0], K::IDENT)) return verbatim(node);
  for (size_t i = 1; i < eq; ++i)
    if (!is_node(c[i], K::DIMENSION)) return verbatim(node);
  if (eq < c.size() && (c.size() != eq + 2 || !c[eq + 1].is_node())) return verbatim(node);
  std::vector<Doc> out;
  for (size_t i = 0; i < eq; ++i) out.push_back(element(c[i]));
  if (eq < c.size()) {
    out.push_back(Doc::cell_mark(0));
    out.push_back(Doc::space());
    out.push_back(spaced(slice(c, eq, c.size())));
  }
  return Doc::concat(std::move(out));
}

Doc Writer::type_ref(const SyntaxNode& node) {
  Children c = significant_children(node);
  for (const SyntaxElement& e : c)
    if (e.is_node() && !node_of(e, K::DIMENSION, K::ARG_LIST)) return verbatim(node);
  std::vector<Doc> out;
  out.reserve(c.size() * 2);
  for (size_t i = 0; i < c.size(); ++i) {
    // Packed dimensions glue to each other, and a DOT to both its
    // neighbours: logic [7:0][3:0], bus.slave.
    const bool glued = i == 0 || (is_node(c[i - 1], K::DIMENSION) && is_node(c[i], K::DIMENSION)) ||
                       is_token(c[i - 1], K::DOT) || is_token(c[i], K::DOT);
    if (!glued) out.push_back(separation(c[i - 1], c[i]));
    out.push_back(element(c[i]));
  }
  return Doc::concat(std::move(out));
}

Doc Writer::import_decl(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.empty() || !is_token(c.back(), K::SEMICOLON)) return verbatim(node);
  for (const SyntaxElement& e : c)
    if (!e.is_token()) return verbatim(node);
  return spaced(c);
}

Doc Writer::modport_decl(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (!keyword_statement(c, K::MODPORT_KW)) return verbatim(node);
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (!is_node(c[i], K::MODPORT) && !is_token(c[i], K::COMMA)) return verbatim(node);
  return spaced(c);
}

Doc Writer::modport(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 2 || !c[0].is_token() || !is_node(c[1], K::PORT_LIST)) return verbatim(node);
  return Doc::cat(token(*c[0].as_token()), Doc::space(), this->node(*c[1].as_node()));
}

Doc Writer::constraint_decl(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.empty()) return verbatim(node);
  for (size_t i = 0; i + 1 < c.size(); ++i)
    if (c[i].is_node()) return verbatim(node);
  // A prototype: extern constraint k;
  if (is_token(c.back(), K::SEMICOLON)) return spaced(c);
  if (is_node(c.back(), K::CONSTRAINT_BLOCK))
    return Doc::cat(spaced(slice(c, 0, c.size() - 1)), Doc::space(), element(c.back()));
  return verbatim(node);
}

Doc Writer::continuous_assign(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (!keyword_statement(c, K::ASSIGN_KW)) return verbatim(node);
  // A strength or delay written with bare tokens is printed as written.
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (c[i].is_token() && !is_token(c[i], K::COMMA)) return verbatim(node);
  return aligning(c);
}

Doc Writer::aligning(Elements elements) {
  std::vector<Doc> out;
  out.reserve(elements.size() * 2);
  bool marked = false;
  for (size_t i = 0; i < elements.size(); ++i) {
    const SyntaxElement& e = elements[i];
    out.push_back(separation(i ? std::optional(elements[i - 1]) : std::nullopt, e));
    if (!marked && is_node(e, K::ASSIGNMENT)) {
      // Only the first assignment lines up: in `assign a = b, c = d;` the
      // operator of `c = d` has no row to align with.
      marked = true;
      const SyntaxNode n = *e.as_node();
      out.push_back(Doc::cat(comments.take(comments.before(n)), assignment(n, true), comments.take(comments.after(n))));
    } else {
      out.push_back(element(e));
    }
  }
  return Doc::concat(std::move(out));
}

Doc Writer::procedural_assign(const SyntaxNode& node) { return aligning(significant_children(node)); }

Doc Writer::procedural_block(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 2 || !c[0].is_token() || !c[1].is_node()) return verbatim(node);
  Doc tail;
  Doc keyword = header_end(c[0], tail);
  return body(std::move(keyword), *c[1].as_node(), std::move(tail));
}

Doc Writer::block(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t keyword = skip_attributes(c);
  if (keyword >= c.size() || !c[keyword].is_token()) return verbatim(node);
  size_t items = keyword + 1;
  // A label after the opening keyword: begin : name.
  if (items < c.size() && is_token(c[items], K::COLON)) {
    if (items + 1 >= c.size() || !c[items + 1].is_token()) return verbatim(node);
    items += 2;
  }
  size_t tail = items;
  while (tail < c.size() && c[tail].is_node()) ++tail;
  if (tail == c.size()) return verbatim(node);
  for (size_t i = tail; i < c.size(); ++i)
    if (!c[i].is_token()) return verbatim(node);
  const Elements all(c);
  return shell(slice(all, 0, items), slice(all, items, tail), slice(all, tail, c.size()));
}

Doc Writer::bins(const SyntaxNode& node) {
  Children c = significant_children(node);
  std::vector<Doc> out;
  out.reserve(c.size() * 3);
  for (size_t i = 0; i < c.size(); ++i) {
    if (is_token(c[i], K::EQ)) out.push_back(Doc::cell_mark(0));
    // The brackets of bins a[] and bins low[4] glue to the name.
    const bool glued = i == 0 || token_of(c[i], K::L_BRACK, K::R_BRACK) || is_token(c[i - 1], K::L_BRACK);
    if (!glued) out.push_back(separation(c[i - 1], c[i]));
    out.push_back(element(c[i]));
  }
  return Doc::concat(std::move(out));
}

Doc Writer::bind_directive(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() < 3 || !is_node(c.back(), K::INSTANTIATION)) return verbatim(node);
  return Doc::cat(spaced(slice(c, 0, c.size() - 1)), Doc::space(), element(c.back()));
}

Doc Writer::assignment(const SyntaxNode& node, bool aligned) {
  Children c = significant_children(node);
  const size_t n = c.size();
  if ((n != 3 && n != 4) || !c[0].is_node() || !c[1].is_token() || !c[n - 1].is_node() ||
      (n == 4 && !is_node(c[2], K::DELAY_CONTROL)))
    return verbatim(node);
  // The mark stands before the space, so alignment pads after the left-hand
  // side and the operators of a run line up.
  return Doc::cat(element(c[0]), aligned ? Doc::cell_mark(0) : Doc(), separation(c[0], c[1]), spaced(slice(c, 1, n)));
}

}  // namespace vemra_fmt::rules
