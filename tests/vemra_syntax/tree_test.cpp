/*
 * Checks that tree nodes and tokens report SyntaxKind values: one test reads a small module in the
 * bracket notation and inspects the root, its first child and its edge tokens, the other expects
 * reading the kind of a node built with LAST to exit with the fatal status.
 */
#include "vemra_syntax/tree.hpp"

#include <gtest/gtest.h>

#include "support/tree_notation.hpp"
#include "vemra_text/fatal.hpp"

namespace {

using namespace vemra_test::notation;
using vemra_syntax::tree::SyntaxNode;

TEST(SyntaxTree, KindsComeBackAsSyntaxKinds) {
  auto t = read("(SOURCE_FILE (MODULE_DECL MODULE_KW WHITESPACE=_ IDENT=m SEMICOLON) WHITESPACE=\\n)");
  SyntaxNode root = t.root();
  EXPECT_EQ(root.kind(), SyntaxKind::SOURCE_FILE);
  EXPECT_EQ(root.text(), "module m;\n");
  SyntaxNode module = *root.first_child();
  EXPECT_EQ(fmt::format("{}", module.kind()), "MODULE_DECL");
  EXPECT_EQ(module.first_token()->kind(), SyntaxKind::MODULE_KW);
  EXPECT_EQ(root.last_token()->kind(), SyntaxKind::WHITESPACE);
  EXPECT_EQ(root.last_child_or_token()->kind(), SyntaxKind::WHITESPACE);
}

TEST(SyntaxTreeDeath, ARawKindPastTheLastStopsTheProgram) {
  vemra_syntax::tree::Builder b;
  b.start_node(SyntaxKind::SOURCE_FILE);
  // Only kind() is wrapped in EXPECT_EXIT, so building a node with LAST must not itself stop the
  // program.
  b.start_node(SyntaxKind::LAST);
  b.finish_node();
  b.finish_node();
  auto t = b.finish();
  SyntaxNode bad = *t.root().first_child();
  EXPECT_EXIT(bad.kind(), ::testing::ExitedWithCode(vemra_text::fatal::STATUS), "487 names no SyntaxKind");
}

}  // namespace
