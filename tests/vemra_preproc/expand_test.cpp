// The walk of the expansion engine: emission, trivia, directives, kept lines
// and conditional regions.
#include "vemra_preproc/expand.hpp"

#include <gtest/gtest.h>

#include "expand_fixture.hpp"

using namespace expand_fixture;
using Strings = std::vector<std::string>;

namespace {

// One table row; an empty diagnostics list means the row must raise none.
struct Case {
  const char* name;
  std::string src;
  std::string text;  // rendered
  Strings diags;
};

// Beyond text and diagnostics, each row needs a non-empty token stream that ends in EOF. The EOF
// must belong to the file itself rather than to a made text, even after expansion or an unclosed
// region.
void check(const Case& c) {
  Out r(c.src);
  EXPECT_EQ(r.text(), c.text) << c.name;
  EXPECT_EQ(r.diags(), c.diags) << c.name;
  // ASSERT ends this row before back() is called, because back() on an empty vector is undefined
  // behaviour.
  ASSERT_FALSE(r.x.tokens.empty()) << c.name;
  EXPECT_EQ(r.x.tokens.back().kind, SyntaxKind::EOF_) << c.name;
  EXPECT_EQ(r.x.tokens.back().span.source, r.id) << c.name;
  expect_reads_the_same(r, c.name);
}

}  // namespace

// Untaken branches and directive lines leave only the white space around them. For example,
// "`ifndef A x `else y `endif" renders as " x ": the spaces on both sides of x stay and the whole
// else branch goes.
TEST(Expand, Texts) {
  const Case cases[] = {
      {"object-like macro and an undefined one",
       "`define W 8\nwire [`W-1:0] a;\n`FOO\n",
       "\nwire [8-1:0] a;\n`FOO\n",
       {"undefined-macro@3:1"}},
      {"comments in a body are dropped, in the file kept",
       "`define C a /* in */ b // end\n`C /* out */\n",
       " // end\na  b /* out */\n",
       {}},
      {"a line continuation in a body is a line break", "`define L a \\\n  b\n`L\n", "\na \n  b\n", {}},
      {"a kept directive in a body leaves nothing", "`define R `resetall x\n`R\n", "\n x\n", {}},
      {"a kept directive in the file stays", "`resetall\n`celldefine x\n", "`resetall\n`celldefine x\n", {}},
      {"a stray else is consumed", "a\n`else b\n", "a\n b\n", {"stray-conditional@2:1"}},
      {"a stray endif with a comment after it", "`endif // c\nx\n", " // c\nx\n", {"stray-conditional@1:1"}},
      {"elsif branch taken alone",
       "`define B\n`ifdef A\na\n`elsif B\n  b1\n  b2\n`else\nc\n`endif\n",
       "\n\n  b1\n  b2\n\n",
       {}},
      {"ifndef taken", "`ifndef A x `else y `endif", " x ", {}},
      {"unnamed ifdef is never taken; its else is",
       "`ifdef\nx\n`else\ny\n`endif\n",
       "\ny\n\n",
       {"conditional-without-name@1:1"}},
      {"an expression where the name goes is reported and never taken; none of it leaks",
       "`define A\n`ifndef (A && C)\nx\n`elsif (A || B) y\n`else\nz\n`endif\n",
       "\n\nz\n\n",
       {"conditional-expression@2:1", "conditional-expression@4:1"}},
      {"unclosed ifdef runs to the end", "`define A\n`ifdef A\nx\n", "\n\nx\n", {"unclosed-conditional@2:1"}},
      {"unclosed ifdef not taken keeps the EOF", "`ifdef A\nx\n", "", {"unclosed-conditional@1:1"}},
      {"a define of a directive's name",
       "`define timescale 1\n`timescale 1ns/1ps\n",
       "\n`timescale 1ns/1ps\n",
       {"redefined-directive@1:9"}},
      {"an untokenizable character in a body is reported once, at the define",
       "`define E a \x01 b\n`E `E\n",
       "\na \x01 b a \x01 b\n",
       {"not-a-token@1:13"}},
      {"an untokenizable character in the file", "a \x01 b\n", "a \x01 b\n", {"not-a-token@1:3"}},
      {"an open string in the file", "x = \"abc\n", "x = \"abc\n", {"not-a-token@1:5"}},
      {"a define in an untaken branch is not applied",
       "`ifdef NO\n`define X 1\n`endif\n`ifdef X\nyes\n`endif\n",
       "\n\n",
       {}},
      {"a define in a body is applied when the body is expanded",
       "`define D `define Y 2\n`ifdef Y\nearly\n`endif\n`D\n`Y\n",
       "\n\n\n2\n",
       {}},
      {"an escaped name ends a define line; the next line is not its body",
       "`define E \\foo\nwire lost;\nwire `E ;\n",
       "\nwire lost;\nwire \\foo ;\n",
       {}},
      {"undef in the file", "`define A 1\n`undef A\n`A\n", "\n\n`A\n", {"undefined-macro@3:1"}},
      {"a malformed line directive is kept and reported",
       "`line 0 \"f\" 1\nx\n",
       "`line 0 \"f\" 1\nx\n",
       {"malformed-line@1:1"}},
      {"a well-formed line directive", "`line 3 \"f.sv\" 0\n", "`line 3 \"f.sv\" 0\n", {}},
      {"a pragma without a name", "`pragma\n", "`pragma\n", {"pragma-without-name@1:1"}},
      {"a formal list over lines",
       "`define F(a,\n          b = 2) a + b\nx = `F(1, 3);\ny = `F(1);\n",
       "\nx = 1 + 3;\ny = 1 + 2;\n",
       {}},
      {"a formal list over lines in a taken branch",
       "`define X\n`ifdef X\n`define F(\n  a\n) [a]\n`else\n`define F(a, b) b\n`endif\n`F(1)\n",
       "\n\n\n\n[1]\n",
       {}},
      {"a define in a body: its list ends with the body",
       "`define O `define I(a\n`O\n) a+1\n`I(2)\n",
       "\n\n) a+1\n\n",
       {}},
      {"the test is made against the table as it stands",
       "`ifdef A\na\n`endif\n`define A\n`ifdef A\nb\n`endif\n",
       "\n\n\nb\n\n",
       {}},
  };
  // Every row goes through check, so each one also has its EOF placement verified.
  for (const Case& c : cases) check(c);
}

// A file with no directives or usages must come out unchanged. The rows' text field is left empty
// because the loop compares against the source itself.
TEST(Expand, DirectiveFreeFileIsItsOwnTokens) {
  const Case cases[] = {
      {"empty", "", "", {}},
      {"comments and white space",
       "module m;\n  // comment\n  /* block\n */ wire w = 1'b0; // tail\nendmodule\n",
       "",
       {}},
      {"continuations, strings, escapes and macro marks outside bodies",
       "a \\\n b \"str\\\"\" \\esc  \xC3\xA9 $display 3.5e2 ``x `\"q`\"",
       "",
       {"not-a-token@2:18"}},
      {"carriage returns and tabs", "\r\n\t x\r\n", "", {}},
  };
  for (const Case& c : cases) {
    Out r(c.src);
    EXPECT_EQ(r.text(), c.src) << c.name;
    EXPECT_EQ(r.diags(), c.diags) << c.name;
    // The same source is lexed on its own, so the engine's tokens can be compared one for one with
    // the plain lexer.
    auto lexed = vemra_syntax::lexer::Lexer(c.src).tokenize();
    ASSERT_EQ(r.x.tokens.size(), lexed.size()) << c.name;
    for (size_t k = 0; k < lexed.size(); ++k) {
      EXPECT_EQ(r.x.tokens[k].kind, lexed[k].kind) << c.name << " #" << k;
      // Spans must match exactly: the same source id and the same start and end offsets as the
      // lexer gave.
      EXPECT_EQ(r.x.tokens[k].span, (Span{r.id, lexed[k].start, lexed[k].end})) << c.name << " #" << k;
    }
  }
}

// Each token is written as its kind and its text. The EOF token's text is empty, which is why "EOF
// " ends each list.
TEST(Expand, Kinds) {
  struct KindsCase {
    std::string src;
    Strings tokens;
  } cases[] = {
      // A usage with arguments: nothing but what the body makes, then the
      // rest of the file.
      {"`define ADD(a,b) a+b\n`ADD(1,2)\n",
       {"WHITESPACE \n", "INT_LITERAL 1", "PLUS +", "INT_LITERAL 2", "WHITESPACE \n", "EOF "}},
      // A kept line: the directive and its operands become trivia, the white
      // space between them stays, and so does what ends the line.
      {"`timescale 1ns / 1ps // unit\n",
       {"DIRECTIVE_TRIVIA `timescale", "WHITESPACE  ", "DIRECTIVE_TRIVIA 1ns", "WHITESPACE  ", "DIRECTIVE_TRIVIA /",
        "WHITESPACE  ", "DIRECTIVE_TRIVIA 1ps", "WHITESPACE  ", "LINE_COMMENT // unit", "WHITESPACE \n", "EOF "}},
      // Line continuations: a line break inside a body, as written outside.
      {"`define L a\\\nb\n`L x \\\ny",
       {"WHITESPACE \n", "IDENT a", "WHITESPACE \n", "IDENT b", "WHITESPACE  ", "IDENT x", "WHITESPACE  ",
        "LINE_CONTINUATION \\\n", "IDENT y", "EOF "}},
      // Usages in a kept line are expanded, then kept as trivia too.
      {"`define U 1ns\n`timescale `U/1ps\n",
       {"WHITESPACE \n", "DIRECTIVE_TRIVIA `timescale", "WHITESPACE  ", "DIRECTIVE_TRIVIA 1ns", "DIRECTIVE_TRIVIA /",
        "DIRECTIVE_TRIVIA 1ps", "WHITESPACE \n", "EOF "}},
  };
  // None of these rows may raise a diagnostic, so only the token lists differ from case to case.
  for (const auto& c : cases) {
    Out r(c.src);
    EXPECT_EQ(r.tokens(), c.tokens) << c.src;
    EXPECT_TRUE(r.x.diagnostics.empty()) << c.src;
  }
}

TEST(Expand, TokensKeepTheirOrigins) {
  Out r("`define W (8)\n`define F(x) [x:`W]\nwire `F(3) a;\n");
  ASSERT_EQ(r.text(), "\n\nwire [3:(8)] a;\n");
  // Every token made by a usage traces to it; the file's own are plain.
  for (const ExpandedToken& t : r.x.tokens) {
    std::string text = r.slice(t);
    // The made tokens are exactly the characters of "[3:(8)]". Every other token, such as wire, a,
    // ; and white space, comes from the file.
    bool made = text == "[" || text == "3" || text == ":" || text == "(" || text == "8" || text == ")" || text == "]";
    EXPECT_EQ(r.s.origins.view(t.span.source).through, made) << text;
    if (made) {
      EXPECT_EQ(r.where(t.span), "3:6") << text;
    }
  }
  // The 8 came through `W inside `F: two expansions, innermost first.
  auto eight =
      std::find_if(r.x.tokens.begin(), r.x.tokens.end(), [&](const ExpandedToken& t) { return r.slice(t) == "8"; });
  // The trace runs innermost first. Entry 1 also holds the body as its whole define line and the
  // usage as written with its list.
  auto trace = r.s.origins.trace(eight->span);
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(r.s.origins.slice(trace[0].name), "`W");
  EXPECT_EQ(r.s.origins.slice(trace[1].name), "`F");
  EXPECT_EQ(r.s.origins.slice(*trace[1].body), "`define F(x) [x:`W]");
  EXPECT_EQ(r.s.origins.slice(trace[1].at), "`F(3)");
}

// The table at the end reflects every step. A is undefined in the file, B is undefined by the
// include, C is defined there and S comes from the seed, so the sorted names are C and S.
TEST(Expand, ResultTable) {
  Out r("`define A 1\n`define B 2\n`undef A\n`include \"inc.svh\"\n", {{"inc.svh", "`undef B\n`define C(x) x\n"}},
        {{"S", "1"}});
  std::vector<std::string> names;
  for (const auto& [name, e] : r.x.macros.map) names.push_back(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"C", "S"}));
  // The seed handed in is a copy: the session's own is unchanged.
  EXPECT_EQ(r.s.macros.size(), 1u);
}

// The renderer must part tokens that would join when lexed again. For example, `CAT(-,>) must not
// render as "->", or the lexed kinds would no longer match the expanded ones.
TEST(Expand, RenderedTextLexesToTheSameKinds) {
  const std::string sources[] = {
      "`define CAT(a,b) a b\n`CAT(x,y) `CAT(+,+) `CAT(-,>)\n",
      "`define F(a) a// c\n`F(x)y\n",
      "`define I(a) a\n`I(1)`I(2) `I(`I(q))r\n",
      "`define P(a,b) a``b\n`P(x,1) `P(+,=) `P(<,<)\n",
      "`define S(x) `\"x`\"\n`S(a \"b\" c)`S()\n",
      "`define E\n`E`E x`E`E y\n",
  };
  for (const std::string& src : sources) {
    Out r(src);
    EXPECT_EQ(lexed_kinds(r.text()), expanded_kinds(r.x)) << src << " -> " << r.text();
  }
}
