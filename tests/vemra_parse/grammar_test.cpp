// The grammar, seen through its resolved events: "(KIND tok tok (KIND ...))"
// with the grammar tokens' texts, trivia left out.
#include <gtest/gtest.h>

#include "harness.hpp"
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"
#include "vemra_syntax/lexer.hpp"

using namespace vemra_parse;
using K = vemra_syntax::SyntaxKind;

using harness::Result;
using harness::run;

// Each row parses a whole file through run and compares the full tree. harness::tree keeps only
// the tree, so rows that fall back to VERBATIM (a module with no endmodule, a lone generate, a
// stray end) are checked for their shape only, not for what they report. In "end : blk x" the
// label stays with the end, and x starts a run of its own.
TEST(Items, DesignUnitsAndVerbatimFallback) {
  const harness::Case cases[] = {
      {"", "(SOURCE_FILE)"},
      {"module m; endmodule : m", "(SOURCE_FILE (MODULE_DECL module m ; endmodule : m))"},
      {"macromodule m; endmodule", "(SOURCE_FILE (MODULE_DECL macromodule m ; endmodule))"},
      {"interface class c; endclass : new", "(SOURCE_FILE (CLASS_DECL interface class c ; endclass : new))"},
      {"virtual class c; endclass", "(SOURCE_FILE (CLASS_DECL virtual class c ; endclass))"},
      {"interface i; endinterface", "(SOURCE_FILE (INTERFACE_DECL interface i ; endinterface))"},
      {"package p; endpackage program q; endprogram",
       "(SOURCE_FILE (PACKAGE_DECL package p ; endpackage) (PROGRAM_DECL program q ; endprogram))"},
      {"module m;", "(SOURCE_FILE (VERBATIM module m ;))"},
      {"generate endgenerate", "(SOURCE_FILE (GENERATE_REGION generate endgenerate))"},
      {"generate", "(SOURCE_FILE (VERBATIM generate))"},
      {"specify a = 1; endspecify", "(SOURCE_FILE (VERBATIM specify a = 1 ; endspecify))"},
      {"and g (a, b, c);", "(SOURCE_FILE (VERBATIM and g ( a , b , c ) ;))"},
      {"end : blk x", "(SOURCE_FILE (VERBATIM end : blk) (VERBATIM x))"},
      {"randcase 1: x; endcase", "(SOURCE_FILE (VERBATIM randcase 1 : x ;) (VERBATIM endcase))"},
  };
  // check takes this call's source location by default, so a failing row is reported against this
  // table's line.
  harness::check(cases, harness::tree);
}

// Runs of the fallback itself, one after another over the whole text.
TEST(Verbatim, Runs) {
  // stop_at_comma is passed straight to verbatim; each entry of runs is one call's tokens, joined
  // by single spaces.
  struct Case {
    const char* in;
    bool stop_at_comma;
    std::vector<std::string> runs;
  } cases[] = {
      {"typedef class c; extern function f(); x", false, {"typedef class c ;", "extern function f ( ) ;", "x"}},
      {"virtual interface i; interface class c; endclass",
       false,
       {"virtual interface i ;", "interface class c ; endclass"}},
      {"property p; a; endproperty assert property (a);",
       false,
       {"property p ; a ; endproperty", "assert property ( a ) ;"}},
      {"begin x; (a) end : blk y", false, {"begin x ; ( a ) end : blk", "y"}},
      {"begin ( end ) end", false, {"begin (", "end", ")", "end"}},
      {"a , b (c, d), e", true, {"a", ", b ( c , d )", ", e"}},
      {"randcase 1: x; endcase", false, {"randcase 1 : x ;", "endcase"}},
  };
  // The text goes straight from the lexer into raw tokens with no preprocessing, and verbatim is
  // called again and again until EOF, so every case must split the whole text into runs.
  for (const Case& c : cases) {
    std::string text = c.in;
    auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
    Parser p(source::Tokens::raw(text, tokens, vemra_text::span::SourceId{0}, {}));
    // The root marker gives the runs a parent node and is completed as SOURCE_FILE once the loop
    // ends.
    Marker root = p.start();
    std::vector<std::string> runs;
    while (!p.at(K::EOF_)) {
      uint32_t from = p.pos();
      verbatim::verbatim(p, c.stop_at_comma, std::nullopt);
      std::string run;
      // Positions count grammar tokens only (in the past_group test, 8 is the EOF's position after
      // 8 tokens), so whitespace never reaches a run. Joining with single spaces turns "f();" into
      // "f ( ) ;".
      for (uint32_t g = from; g < p.pos(); ++g) {
        auto span = p.source.span_at(g);
        if (!run.empty()) run += ' ';
        run += text.substr(span->start, span->end - span->start);
      }
      runs.push_back(run);
      // If verbatim takes nothing, the loop would spin forever. The empty run has already been
      // pushed, so the case then fails on an extra "" entry.
      if (p.pos() == from) break;
    }
    p.complete(std::move(root), K::SOURCE_FILE);
    EXPECT_EQ(runs, c.runs) << c.in;
  }
}

TEST(Verbatim, UnclosedOpenerAtEndOfFile) {
  // Both module m and begin are left open, yet exactly one diagnostic is expected, and it names
  // begin.
  Result r = run("module m; always begin x = 1;");
  ASSERT_EQ(r.diagnostics.size(), 1u);
  const auto& d = r.diagnostics[0];
  EXPECT_EQ(d.code.text(), "unclosed-at-end-of-file");
  EXPECT_EQ(d.message, "the file ends with `begin` still open");
  EXPECT_EQ(d.pointing_text, "expected `end`");
  // 'module m; ' is 10 characters and 'always ' 7 more, so 17 is the first character of begin, the
  // opener still open.
  EXPECT_EQ(d.span.start, 17u);

  // An open parenthesis is reported the same way as a keyword opener, with its own closer named.
  Result paren = run("x (a");
  ASSERT_EQ(paren.diagnostics.size(), 1u);
  EXPECT_EQ(paren.diagnostics[0].message, "the file ends with `(` still open");
  EXPECT_EQ(paren.diagnostics[0].pointing_text, "expected `)`");
}

TEST(Verbatim, NestingLimit) {
  std::string text;
  // 300 levels pass the limit of 256 by 44. Expecting a single diagnostic checks that it is
  // reported once, not once for each level past the limit.
  for (int i = 0; i < 300; ++i) text += "module m; ";
  for (int i = 0; i < 300; ++i) text += "endmodule ";
  Result r = run(text);
  ASSERT_EQ(r.diagnostics.size(), 1u);
  EXPECT_EQ(r.diagnostics[0].code.text(), "nested-too-deep");
  EXPECT_EQ(r.diagnostics[0].message, "nested more than 256 deep");
}

// Argument lists that each fail only at the end of the file, nested in one
// another, would have every level parse the rest again, doubling the work
// with each: past the retry budget no element is tried, so what is thrown
// away stays near the budget (the levels still open each roll back once).
TEST(Parser, RetryBudgetBoundsNestedLists) {
  // Each unit opens argument lists and never closes them. Repeated 22 times, doubling at each
  // level would mean about 2^22 reparses without the budget.
  for (const char* unit : {" x(e end\n", " (x#(e end\n", " void'(c#(e end\n"}) {
    std::string text = "function void f();";
    for (int i = 0; i < 22; ++i) text += unit;
    auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
    Parser p(source::Tokens::raw(text, tokens, vemra_text::span::SourceId{0}, {}));
    Marker root = p.start();
    // any is called until EOF or until it stops making progress, as the runs loop above does with
    // verbatim.
    while (!p.at(K::EOF_)) {
      const uint32_t before = p.pos();
      any(p, std::nullopt);
      if (p.pos() == before) break;
    }
    p.complete(std::move(root), K::SOURCE_FILE);
    // The bound is the budget itself plus the single rollback of each level still open, which
    // stays under twice the budget.
    EXPECT_LT(p.retried(), 2 * p.retry_budget()) << unit;
  }
}

TEST(Parser, PastGroupAndBump) {
  // Positions: 0 (, 1 (, 2 a, 3 ), 4 b, 5 ), 6 c, 7 (, and the EOF at 8.
  std::string text = "( ( a ) b ) c (";
  auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
  Parser p(source::Tokens::raw(text, tokens, vemra_text::span::SourceId{0}, {}));
  // The opener at 0 is matched by the ) at 5, so the result is 6, just past it; the inner pair at
  // 1..3 does not end the group.
  EXPECT_EQ(p.past_group(0, K::L_PAREN, K::R_PAREN), 6u);
  // A token that is not the opener is stepped over alone, giving 6 + 1 = 7.
  EXPECT_EQ(p.past_group(6, K::L_PAREN, K::R_PAREN), 7u);  // not an opener
  EXPECT_EQ(p.past_group(7, K::L_PAREN, K::R_PAREN), 8u);  // unclosed: the EOF's offset
  Marker m = p.start();
  // 20 bumps over 8 tokens: pos stops at 8, and the extra bumps do nothing.
  for (int i = 0; i < 20; ++i) p.bump();
  EXPECT_EQ(p.pos(), 8u);  // bump stops at EOF
  p.complete(std::move(m), K::VERBATIM);
}

// check_clean requires no diagnostics at all. An `ifdef with no `endif, and a stray `endif or
// `else, still parse without a report. A begin inside a branch cannot take an end outside it, yet
// the module around them still closes.
TEST(Preprocessor, ConstructsInTheTree) {
  const harness::Case cases[] = {
      {"`define W(a, b=1) a+b\n", "(SOURCE_FILE (DIRECTIVE `define W ( a , b = 1 ) (MACRO_BODY a + b)))"},
      {"`define E\n`include \"x.svh\"\n", "(SOURCE_FILE (DIRECTIVE `define E) (DIRECTIVE `include \"x.svh\"))"},
      {"`M() `N(a, (b, c), [d, e]) `O\n",
       "(SOURCE_FILE (MACRO_CALL `M (MACRO_ARG_LIST ( (MACRO_ARG) ))) (MACRO_CALL `N (MACRO_ARG_LIST "
       "( (MACRO_ARG a) , (MACRO_ARG ( b , c )) , (MACRO_ARG [ d , e ]) ))) (MACRO_CALL `O))"},
      {"`ifdef X\nmodule a; endmodule\n`else\nmodule b; endmodule\n`endif\n",
       "(SOURCE_FILE (CONDITIONAL_REGION (CONDITIONAL_BRANCH `ifdef X (MODULE_DECL module a ; "
       "endmodule)) (CONDITIONAL_BRANCH `else (MODULE_DECL module b ; endmodule)) `endif))"},
      // The module's end stands after the `endif: the branch is unbalanced and
      // may not take it.
      {"`ifdef X\nmodule a;\n`else\nmodule b;\n`endif\nendmodule\n",
       "(SOURCE_FILE (CONDITIONAL_REGION (CONDITIONAL_BRANCH `ifdef X (VERBATIM module a ;)) "
       "(CONDITIONAL_BRANCH `else (VERBATIM module b ;)) `endif) (VERBATIM endmodule))"},
      {"`ifdef X\n`ifndef Y\nmodule a; endmodule\n`endif\n`endif\n",
       "(SOURCE_FILE (CONDITIONAL_REGION (CONDITIONAL_BRANCH `ifdef X (CONDITIONAL_REGION "
       "(CONDITIONAL_BRANCH `ifndef Y (MODULE_DECL module a ; endmodule)) `endif)) `endif))"},
      {"`ifdef X\nmodule a; endmodule\n",
       "(SOURCE_FILE (CONDITIONAL_REGION (CONDITIONAL_BRANCH `ifdef X (MODULE_DECL module a ; endmodule))))"},
      {"`endif\n`else\n", "(SOURCE_FILE (DIRECTIVE `endif) (DIRECTIVE `else))"},
      {"module m; `ifdef X begin `endif end endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (CONDITIONAL_REGION (CONDITIONAL_BRANCH `ifdef X "
       "(VERBATIM begin)) `endif) (VERBATIM end) endmodule))"},
  };
  // Rows go through run, so the preprocessor session builds the directive and macro nodes.
  harness::check_clean(cases, run);
}
