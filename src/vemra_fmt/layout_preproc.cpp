// Macro calls and conditional regions, laid out without knowing what they
// expand to: a call like a function call with its arguments as written, a
// region with its directive lines at column 0 and its branches' items like
// the items around it.
#include <utility>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/written.hpp"

namespace vemra_fmt::rules {

using namespace children;

Doc Writer::macro_call(const SyntaxNode& node, std::optional<uint16_t> cells) {
  Children c = significant_children(node);
  if (c.size() == 1 && c[0].is_token()) return element(c[0]);
  if (c.size() == 2 && c[0].is_token() && is_node(c[1], K::MACRO_ARG_LIST) &&
      is_arg_list(*c[1].as_node(), K::MACRO_ARG))
    return arguments(element(c[0]), *c[1].as_node(), cells);
  return verbatim(node);
}

Doc Writer::directive(Elements elements) {
  std::vector<Doc> docs;
  docs.push_back(Doc::hard_line());
  if (!elements.empty())
    if (std::optional<SyntaxToken> t = elements.front().as_token()) docs.push_back(blank_line_before(*t));
  for (const SyntaxElement& e : elements) {
    docs.push_back(Doc::space());
    docs.push_back(element(e));
  }
  return Doc::column_zero(Doc::join(std::move(docs)));
}

Doc Writer::with_directive(std::optional<comments::Range> range, const SyntaxToken& directive, bool below) {
  // Comment lines right above a directive its author wrote at column 0, or
  // right below such an `endif`, in that column as written (`// pragma
  // translate_off` over its `ifndef`), stay at column 0 with it; the others
  // of the range stay where the layout puts them, as do those over an
  // indented directive: only the directive leaves their indentation.
  if (!range || range->empty() || !written::starts_line(directive)) return comments.take(range, true, below);
  const std::span<const comments::Comment> all = comments.all();
  const uint64_t column = lines.at(directive.range().start).chars;
  if (column != 0) return comments.take(range, true, below);
  const auto with = [&](uint32_t k) { return all[k].before != 0 && all[k].column == column; };
  comments::Range near = *range, rest = *range;
  if (below) {
    uint32_t k = range->first;
    while (k < range->end && with(k) && all[k].before == 1) ++k;
    near.end = rest.first = k;
  } else {
    uint32_t k = range->end;
    if (all[k - 1].after == 1)
      while (k > range->first && with(k - 1) && (k == range->end || all[k].before == 1)) --k;
    near.first = rest.end = k;
  }
  if (near.empty()) return comments.take(range, true, below);
  Doc moved = Doc::column_zero(comments.take(near, true, below));
  Doc others = rest.empty() ? Doc() : comments.take(rest, true, below);
  // Below, the line break that follows them goes back to the layout's
  // indentation.
  return below ? Doc::cat(std::move(moved), Doc::hard_line(), std::move(others))
               : Doc::cat(std::move(others), std::move(moved));
}

namespace {

// The leading tokens of a branch: its directive. A comma right after the
// directive (a list's entry inside the region written comma first) is the
// first of its items.
size_t directive_length(const Children& b) {
  size_t lead = 0;
  while (lead < b.size() && b[lead].is_token() && !is_token(b[lead], K::COMMA)) ++lead;
  return lead;
}

}  // namespace

bool laid_out_region(const SyntaxNode& node) {
  // Branches with a directive of one or two tokens, then items (nodes, and
  // commas inside a list); the endif token last.
  Children c = significant_children(node);
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i].is_token() && i + 1 == c.size()) break;
    if (!is_node(c[i], K::CONDITIONAL_BRANCH)) return false;
    Children b = significant_children(*c[i].as_node());
    const size_t lead = directive_length(b);
    if (lead == 0 || lead > 2) return false;
    for (size_t j = lead; j < b.size(); ++j)
      if (b[j].is_token() && !is_token(b[j], K::COMMA)) return false;
  }
  return true;
}

Doc Writer::conditional_region(const SyntaxNode& node) {
  if (!laid_out_region(node)) return verbatim(node);
  Children c = significant_children(node);
  std::vector<Doc> docs;
  for (size_t i = 0; i < c.size(); ++i) {
    if (std::optional<SyntaxToken> t = c[i].as_token()) {
      docs.push_back(directive(slice(c, i, i + 1)));
      continue;
    }
    const SyntaxNode branch = *c[i].as_node();
    Children b = significant_children(branch);
    const size_t lead = directive_length(b);
    docs.push_back(with_directive(comments.before(branch), *b[0].as_token()));
    docs.push_back(directive(slice(b, 0, lead)));
    // The comments after a branch trail its last item.
    std::optional<comments::Range> after = comments.after(branch);
    docs.push_back(items(slice(b, lead, b.size()), std::nullopt, false, &after));
    docs.push_back(comments.take(after, true, true));
  }
  return Doc::join(std::move(docs));
}

}  // namespace vemra_fmt::rules
