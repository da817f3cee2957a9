#include "golden.hpp"

#include <gtest/gtest.h>

#include <string>

#include "parsed.hpp"
#include "support/tree_notation.hpp"
#include "vemra_fmt/rules.hpp"

namespace golden {

void expect(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(fixture::formatted(c.in, c.options), c.out ? c.out : c.in) << c.name;
}

std::string laid_out(std::string_view layout, vemra_syntax::SyntaxKind kind) {
  vemra_syntax::tree::Tree tree = vemra_test::notation::read(layout);
  const vemra_syntax::tree::SyntaxNode root = tree.root();
  const std::string text = root.text();
  for (const auto& e : root.preorder()) {
    if (!e.enter() || e.item.kind() != kind) continue;
    vemra_fmt::rules::Writer w(vemra_fmt::comments::Comments::of(root, text), text);
    std::string out = vemra_fmt::doc::print(w.layout(e.item), {});
    if (out.ends_with('\n')) out.pop_back();
    return out;
  }
  return "(no such node)";
}

std::span<const std::span<const Case>> tables() {
  static const std::span<const Case> all[] = {
      declarations(), instances(), expressions(), statements(), preprocessor(), kept(), constructs(),
  };
  return all;
}

void expect(std::span<const Shape> shapes) {
  for (const Shape& c : shapes) EXPECT_EQ(laid_out(c.layout, c.kind), c.want) << c.name;
}

}  // namespace golden
