// Every layout rule is shown by a golden case. A case shows the rule of a
// node kind when its input holds a node of that kind that formatting lays
// out by the rule: the rule does not fall back to the node as written, and
// no node around it is printed as written. Which cases show which rules is
// read from their trees, so a case need not name its rules.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "golden.hpp"
#include "parsed.hpp"
#include "vemra_fmt/rules.hpp"

namespace {

using vemra_syntax::SyntaxKind;
using vemra_syntax::tree::SyntaxNode;

struct Rule {
  SyntaxKind kind;
  const char* method;
};

constexpr Rule RULES[] = {
#define RULE(kind, method) {SyntaxKind::kind, #method},
#include "vemra_fmt/rules.def"
};

// Whether the node's rule lays it out, rather than falling back to the node
// as written; false for a kind without a rule.
bool by_rule(const fixture::Parsed& p, const SyntaxNode& node) {
  if (!vemra_fmt::rules::rule_of(node.kind())) return false;
  vemra_fmt::rules::Writer w(vemra_fmt::comments::Comments::of(p.root(), p.text()), p.text());
  const vemra_fmt::doc::Doc d = w.layout(node);
  using K = vemra_fmt::doc::Doc::Kind;
  // Text as written may come after its author's line break before it.
  const vemra_fmt::doc::Doc* text = &d;
  if (d.kind() == K::Concat && d.elements().size() == 2 && d.elements()[0].kind() == K::Text &&
      d.elements()[0].text().empty())
    text = &d.elements()[1];
  return !d.empty() && text->kind() != K::Verbatim;
}

// Whether formatting the file lays the node out by its rule: it and every
// node above it, below the file, are laid out by their rules, but for the
// branches of a conditional region, whose items the region's rule lays out.
bool shown(const fixture::Parsed& p, const SyntaxNode& node) {
  if (!by_rule(p, node)) return false;
  for (std::optional<SyntaxNode> up = node.parent(); up && up->parent(); up = up->parent())
    if (up->kind() != SyntaxKind::CONDITIONAL_BRANCH && !by_rule(p, *up)) return false;
  return true;
}

TEST(GoldenRules, EveryLayoutRuleHasAGoldenCase) {
  bool seen[std::size(RULES)] = {};
  for (std::span<const golden::Case> table : golden::tables()) {
    for (const golden::Case& c : table) {
      fixture::Parsed p(c.in);
      for (const auto& e : p.root().preorder()) {
        if (!e.enter()) continue;
        for (size_t i = 0; i < std::size(RULES); ++i)
          if (!seen[i] && RULES[i].kind == e.item.kind()) seen[i] = shown(p, e.item);
      }
    }
  }
  std::string missing;
  for (size_t i = 0; i < std::size(RULES); ++i)
    if (!seen[i]) missing += std::string(vemra_syntax::kind::name(RULES[i].kind)) + " (" + RULES[i].method + ")\n";
  EXPECT_EQ(missing, "") << "no golden case lays out these kinds by their rules";
}

// A node counts only where the formatter lays it out by its rule.
TEST(GoldenRules, ShownOnlyWhereItsRuleLaysItOut) {
  using K = SyntaxKind;
  struct Case {
    const char* name;
    const char* text;
    K kind;
    bool shown;
  };
  const Case cases[] = {
      {"a declaration in a module", "module m;\n  int a;\nendmodule\n", K::VAR_DECL, true},
      {"a declaration in a branch of a conditional region", "module m;\n`ifdef A\n  int a;\n`endif\nendmodule\n",
       K::VAR_DECL, true},
      {"a declaration in a conditional region kept as written",
       "module m;\n`ifdef (A && B)\n  int a;\n`endif\nendmodule\n", K::VAR_DECL, false},
      {"a literal its rule keeps as written", "module m;\n  int x = 4 'b0011;\nendmodule\n", K::LITERAL_EXPR, false},
      {"a literal in a streaming concatenation, printed as written", "module m;\n  int x = {<<{4'b0011}};\nendmodule\n",
       K::LITERAL_EXPR, false},
  };
  for (const Case& c : cases) {
    fixture::Parsed p(c.text);
    std::optional<SyntaxNode> node = p.first(c.kind);
    ASSERT_TRUE(node) << c.name;
    EXPECT_EQ(shown(p, *node), c.shown) << c.name;
  }
}

}  // namespace
