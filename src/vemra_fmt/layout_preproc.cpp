// Macro calls and conditional regions, laid out without knowing what they
// expand to: a call like a function call with its arguments as written, a
// region with its directive lines at column 0 and its branches' items like
// the items around it.
#include "vemra_fmt/children.hpp"
#include "vemra_fmt/rules.hpp"

namespace vemra_fmt::rules {

using namespace children;

Doc Writer::macro_call(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() == 1 && c[0].is_token()) return element(c[0]);
  if (c.size() == 2 && c[0].is_token() && is_node(c[1], K::MACRO_ARG_LIST) &&
      is_arg_list(*c[1].as_node(), K::MACRO_ARG))
    return arguments(element(c[0]), *c[1].as_node());
  return verbatim(node);
}

Doc Writer::directive(Elements elements) {
  std::vector<Doc> docs;
  docs.push_back(Doc::hard_line());
  if (!elements.empty())
    if (std::optional<SyntaxToken> t = elements.front().as_token(); t && claim(*t) >= 2)
      docs.push_back(Doc::blank_line());
  for (const SyntaxElement& e : elements) {
    docs.push_back(Doc::space());
    docs.push_back(element(e));
  }
  return Doc::column_zero(Doc::join(std::move(docs)));
}

Doc Writer::conditional_region(const SyntaxNode& node) {
  Children c = significant_children(node);
  // Branches with a directive of one or two tokens, then items (nodes, and
  // commas inside a list); the endif token last.
  std::vector<Children> branches;
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i].is_token() && i + 1 == c.size()) break;
    if (!is_node(c[i], K::CONDITIONAL_BRANCH)) return verbatim(node);
    Children b = significant_children(*c[i].as_node());
    size_t lead = 0;
    while (lead < b.size() && b[lead].is_token()) ++lead;
    if (lead == 0 || lead > 2) return verbatim(node);
    for (size_t j = lead; j < b.size(); ++j)
      if (b[j].is_token() && !is_token(b[j], K::COMMA)) return verbatim(node);
    branches.push_back(std::move(b));
  }
  std::vector<Doc> docs;
  for (size_t i = 0; i < c.size(); ++i) {
    if (std::optional<SyntaxToken> t = c[i].as_token()) {
      docs.push_back(directive(slice(c, i, i + 1)));
      continue;
    }
    const SyntaxNode branch = *c[i].as_node();
    const Children& b = branches[i];
    size_t lead = 0;
    while (lead < b.size() && b[lead].is_token()) ++lead;
    docs.push_back(comments.take(comments.before(branch)));
    docs.push_back(directive(slice(b, 0, lead)));
    docs.push_back(items(slice(b, lead, b.size())));
    docs.push_back(comments.take(comments.after(branch)));
  }
  return Doc::join(std::move(docs));
}

}  // namespace vemra_fmt::rules
