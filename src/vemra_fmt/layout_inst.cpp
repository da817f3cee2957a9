// Layout of instantiations and their instances, and of the ports and
// parameter declarations that make up port and parameter lists. The cells
// placed here line up ports and parameters by keyword, type, name and
// default in the tables of the lists around them.
#include "vemra_fmt/children.hpp"
#include "vemra_fmt/rules.hpp"

namespace vemra_fmt::rules {

using namespace children;

Doc Writer::instantiation(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t type = skip_attributes(c);
  if (type >= c.size() || !is_node(c[type], K::TYPE_REF) || !is_token(c.back(), K::SEMICOLON)) return verbatim(node);
  // A strength or a delay written with bare tokens is printed as written.
  for (size_t i = type + 1; i < c.size(); ++i)
    if (!token_of(c[i], K::SEMICOLON, K::COMMA, K::HASH) && !node_of(c[i], K::INSTANCE, K::ARG_LIST))
      return verbatim(node);
  return spaced(c);
}

Doc Writer::instance(const SyntaxNode& node) {
  Children c = significant_children(node);
  // A gate instance without a name is printed as written.
  if (c.size() < 2 || !c[0].is_token() || !is_node(c.back(), K::ARG_LIST)) return verbatim(node);
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (!is_node(c[i], K::DIMENSION)) return verbatim(node);
  // One space between the name, each dimension of an array and the list.
  return spaced(c);
}

Doc Writer::port(const SyntaxNode& node) {
  Children c = significant_children(node);
  size_t j = skip_attributes(c);
  while (j < c.size() && c[j].is_token() && declaration_keyword(c[j].kind())) ++j;
  const size_t v = j < c.size() && is_node(c[j], K::TYPE_REF) ? j + 1 : j;
  // An inline struct, union or enum type, an unpacked dimension outside the
  // declarator, or any other form: as written.
  if (v + 1 != c.size() || !is_node(c[v], K::DECLARATOR)) return verbatim(node);
  const Elements all(c);
  const SyntaxNode d = *c[v].as_node();
  // A lone name continues the declaration before it: it lines up nothing.
  if (v == 0)
    return Doc::cat(comments.take(comments.before(d)), declarator(d, false), comments.take(comments.after(d)));
  // The direction ends the first column; a net type, `var` or signing
  // after it stand with the type, so that types line up whether or not a
  // port has them.
  size_t direction = skip_attributes(c);
  while (direction < j && token_of(c[direction], K::INPUT_KW, K::OUTPUT_KW, K::INOUT_KW, K::REF_KW)) ++direction;
  if (direction == skip_attributes(c)) direction = j;
  return Doc::cat(spaced(slice(all, 0, direction)), Doc::cell_mark(0), direction > 0 ? Doc::space() : Doc(),
                  spaced(slice(all, direction, v)), Doc::cell_mark(1), v > direction ? Doc::space() : Doc(),
                  comments.take(comments.before(d)), declarator(d, true), comments.take(comments.after(d)));
}

Doc Writer::param_decl(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.empty()) return verbatim(node);
  const size_t k = token_of(c[0], K::PARAMETER_KW, K::LOCALPARAM_KW) ? 1 : 0;
  size_t m = k;
  if (m < c.size() && is_token(c[m], K::TYPE_KW)) ++m;
  // An inline enum, struct or union type takes no part in the columns.
  bool cells = true;
  if (m < c.size() && node_of(c[m], K::TYPE_REF, K::ENUM_TYPE, K::STRUCT_TYPE, K::UNION_TYPE)) {
    cells = c[m].kind() == K::TYPE_REF;
    ++m;
  }
  const size_t end = is_token(c.back(), K::SEMICOLON) ? c.size() - 1 : c.size();
  if (!declarator_list(c, m, end)) return verbatim(node);

  const Elements all(c);
  std::vector<Doc> out;
  out.reserve(c.size() * 2 + 4);
  if (k) {
    out.push_back(spaced(slice(all, 0, k)));
    if (cells) out.push_back(Doc::cell_mark(0));
    out.push_back(Doc::space());
  }
  out.push_back(spaced(slice(all, k, m)));
  if (cells) out.push_back(Doc::cell_mark(1));
  if (m > 0) out.push_back(Doc::space());
  for (size_t i = m; i < c.size(); ++i) {
    out.push_back(separation(i > m ? std::optional(c[i - 1]) : std::nullopt, c[i]));
    if (i == m && cells) {
      // Only the first name's value lines up: parameter int A = 1, B = 2;
      const SyntaxNode d = *c[i].as_node();
      out.push_back(Doc::cat(comments.take(comments.before(d)), declarator(d, true), comments.take(comments.after(d))));
    } else {
      out.push_back(element(c[i]));
    }
  }
  return Doc::concat(std::move(out));
}

}  // namespace vemra_fmt::rules
