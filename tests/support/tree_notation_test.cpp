#include "support/tree_notation.hpp"

#include <gtest/gtest.h>

#include "vemra_syntax/lexer.hpp"

namespace {

using namespace vemra_test::notation;

// A layout in the kinds form, the text of its tree, and the tree printed
// with its grammar tokens and with all of them; printed in the kinds form
// it gives the layout back.
TEST(TreeNotation, ReadAndPrint) {
  struct Case {
    const char* layout;
    const char* text;
    const char* grammar;
    const char* lossless;
  };
  const Case cases[] = {
      {R"((SOURCE_FILE (MODULE_DECL MODULE_KW WHITESPACE=_ IDENT=m\_0 SEMICOLON) WHITESPACE=\n))", "module m_0;\n",
       "(SOURCE_FILE (MODULE_DECL module m_0 ;))", "(SOURCE_FILE (MODULE_DECL module _ m_0 ;) _)"},
      // Parentheses and backslashes inside a token's text.
      {R"x((SOURCE_FILE (LITERAL_EXPR STRING_LITERAL="a\_\(b\)\\n") L_PAREN R_PAREN))x", R"("a_(b)\n"())",
       R"x((SOURCE_FILE (LITERAL_EXPR "a_(b)\n") ( )))x", R"x((SOURCE_FILE (LITERAL_EXPR "a_(b)\n") ( )))x"},
      // Empty nodes, trivia only, an empty text.
      {R"((SOURCE_FILE (VERBATIM) WHITESPACE=\t\r\n LINE_COMMENT=//_c (VERBATIM LEX_ERROR=)))", "\t\r\n// c",
       "(SOURCE_FILE (VERBATIM) (VERBATIM ))", "(SOURCE_FILE (VERBATIM) _ // c (VERBATIM ))"},
  };
  for (const Case& c : cases) {
    auto t = read(c.layout);
    EXPECT_EQ(t.root().text(), c.text) << c.layout;
    EXPECT_EQ(print(t.root()), c.grammar) << c.layout;
    EXPECT_EQ(print(t.root(), Tokens::Lossless), c.lossless) << c.layout;
    EXPECT_EQ(print(t.root(), Tokens::Kinds), c.layout);
  }
}

// Every token of a text, written in the kinds form and read back, keeps its
// kind and its bytes.
TEST(TreeNotation, KindsFormKeepsEveryToken) {
  const std::string text =
      "module m_1 (input \\esc_(x) , output [3:0] o); // c_(1)\\\n\t/* a\r\nb */ \"s_(\\\")\" endmodule";
  vemra_syntax::tree::Builder b;
  b.start_node(SyntaxKind::SOURCE_FILE);
  for (const auto& tok : vemra_syntax::lexer::Lexer(text).tokenize())
    if (tok.kind != SyntaxKind::EOF_) b.token(tok.kind, text.substr(tok.start, tok.end - tok.start));
  b.finish_node();
  auto written = b.finish();
  std::string layout = print(written.root(), Tokens::Kinds);
  auto back = read(layout);
  EXPECT_EQ(back.root().text(), text);
  EXPECT_EQ(print(back.root(), Tokens::Kinds), layout);
}

}  // namespace
