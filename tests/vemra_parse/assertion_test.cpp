// Concurrent assertions, property and sequence declarations, default disable
// and clocking blocks.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"
#include "vemra_parse/grammar.hpp"
#include "vemra_syntax/lexer.hpp"

namespace {

using namespace vemra_parse::harness;

// Each Case holds source text and the tree it must parse to. In the printed tree each node appears
// in parentheses as its kind followed by its children and tokens. check parses each text with
// `tree` and compares the two.
TEST(Assertion, ConcurrentAssertions) {
  // The first two rows show that order decides the shape: a clock written before `disable iff`
  // stays a sibling inside PROPERTY_SPEC, while one written after it is wrapped with the property
  // in CLOCKED_PROPERTY. A lone `;` action becomes an EXPR_STMT holding only the semicolon.
  const Case cases[] = {
      {"assert property (@(posedge clk) disable iff (rst) a |-> b) else $error;",
       "(SOURCE_FILE (CONCURRENT_ASSERTION assert property ( (PROPERTY_SPEC (EVENT_CONTROL @ "
       "(PAREN_EXPR ( posedge (NAME_REF clk) ))) disable iff (PAREN_EXPR ( (NAME_REF rst) )) "
       "(PROPERTY_BIN_EXPR (NAME_REF a) |-> (NAME_REF b))) ) else (EXPR_STMT (NAME_REF $error) ;)))"},
      // A clocking event after `disable iff` belongs to the property.
      {"assume property (disable iff (r) @(e) a);",
       "(SOURCE_FILE (CONCURRENT_ASSERTION assume property ( (PROPERTY_SPEC disable iff "
       "(PAREN_EXPR ( (NAME_REF r) )) (CLOCKED_PROPERTY (EVENT_CONTROL @ (PAREN_EXPR ( "
       "(NAME_REF e) ))) (NAME_REF a))) ) (EXPR_STMT ;)))"},
      {"assert property (p) x = 1; else y = 2;",
       "(SOURCE_FILE (CONCURRENT_ASSERTION assert property ( (PROPERTY_SPEC (NAME_REF p)) ) "
       "(EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;) else (EXPR_STMT (ASSIGNMENT "
       "(NAME_REF y) = (LITERAL_EXPR 2)) ;)))"},
      // A cover takes one statement and no `else`.
      {"cover property (p) x = 1;",
       "(SOURCE_FILE (CONCURRENT_ASSERTION cover property ( (PROPERTY_SPEC (NAME_REF p)) ) "
       "(EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;)))"},
      {"cover sequence (a ##1 b);",
       "(SOURCE_FILE (CONCURRENT_ASSERTION cover sequence ( (PROPERTY_SPEC (SEQUENCE_DELAY "
       "(NAME_REF a) (CYCLE_DELAY ## (LITERAL_EXPR 1)) (NAME_REF b))) ) (EXPR_STMT ;)))"},
      {"restrict property (p);",
       "(SOURCE_FILE (CONCURRENT_ASSERTION restrict property ( (PROPERTY_SPEC (NAME_REF p)) ) "
       "(EXPR_STMT ;)))"},
      {"expect (p) else $error;",
       "(SOURCE_FILE (CONCURRENT_ASSERTION expect ( (PROPERTY_SPEC (NAME_REF p)) ) else "
       "(EXPR_STMT (NAME_REF $error) ;)))"},
      {"assert property (((a |-> b)));",
       "(SOURCE_FILE (CONCURRENT_ASSERTION assert property ( (PROPERTY_SPEC (PROPERTY_PAREN ( "
       "(PROPERTY_PAREN ( (PROPERTY_BIN_EXPR (NAME_REF a) |-> (NAME_REF b)) )) ))) ) "
       "(EXPR_STMT ;)))"},
      // Among items the action statements are statements, and the items go
      // on after them.
      {"module m; assert property (p) x = 1; assign y = 2; endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (CONCURRENT_ASSERTION assert property ( "
       "(PROPERTY_SPEC (NAME_REF p)) ) (EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;)) "
       "(CONTINUOUS_ASSIGN assign (ASSIGNMENT (NAME_REF y) = (LITERAL_EXPR 2)) ;) endmodule))"},
      // Without either parenthesis the assertion is kept as written.
      {"assert property p;", "(SOURCE_FILE (VERBATIM assert property p ;))"},
      {"assert property (a b);", "(SOURCE_FILE (VERBATIM assert property ( a b ) ;))"},
      {"module m; always @(posedge c) assert property (p); endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (PROCEDURAL_BLOCK always (TIMING_STMT (EVENT_CONTROL "
       "@ (PAREN_EXPR ( posedge (NAME_REF c) ))) (CONCURRENT_ASSERTION assert property ( "
       "(PROPERTY_SPEC (NAME_REF p)) ) (EXPR_STMT ;)))) endmodule))"},
  };
  check(cases, tree);
}

// is_concurrent looks only at tokens from the given index. An assert, assume, cover or restrict
// counts when `property` or `sequence` follows it, and `expect` counts when `(` follows it.
TEST(Assertion, IsConcurrent) {
  const struct {
    const char* in;
    bool concurrent;
  } cases[] = {
      {"assert property", true}, {"assume sequence", true}, {"cover property", true}, {"restrict property", true},
      {"expect (", true},        {"assert (", false},       {"assert #0 (", false},   {"expect x", false},
      {"assert", false},         {"property", false},
  };
  // `assert (` and `assert #0 (` are not concurrent forms. A keyword with nothing after it, such
  // as `assert` alone, must also give false.
  for (const auto& c : cases) {
    std::string text = c.in;
    auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
    // The text is lexed and handed to the parser as raw tokens under source id 0, with no parse
    // run first, and is_concurrent is asked at index 0.
    vemra_parse::Parser p(vemra_parse::source::Tokens::raw(text, tokens, vemra_text::span::SourceId{0}, {}));
    EXPECT_EQ(vemra_parse::property::is_concurrent(p, 0), c.concurrent) << c.in;
  }
}

// An empty property body still gets an empty PROPERTY_SPEC. A port list and local variable
// declarations come before the spec, and `endsequence : s` keeps its label.
TEST(Assertion, PropertyAndSequenceDeclarations) {
  // When a declaration fails, its text is kept as VERBATIM pieces that stop at semicolons and end
  // keywords, as the three pieces of the nameless `property;` row show. `default disable iff`
  // without its semicolon is kept whole as verbatim.
  const Case cases[] = {
      {"sequence s; a ##1 b; endsequence : s",
       "(SOURCE_FILE (SEQUENCE_DECL sequence s ; (PROPERTY_SPEC (SEQUENCE_DELAY (NAME_REF a) "
       "(CYCLE_DELAY ## (LITERAL_EXPR 1)) (NAME_REF b))) ; endsequence : s))"},
      {"property p; endproperty", "(SOURCE_FILE (PROPERTY_DECL property p ; (PROPERTY_SPEC) endproperty))"},
      {"property p; @(posedge c) a endproperty",
       "(SOURCE_FILE (PROPERTY_DECL property p ; (PROPERTY_SPEC (EVENT_CONTROL @ (PAREN_EXPR ( "
       "posedge (NAME_REF c) ))) (NAME_REF a)) endproperty))"},
      {"property p(x); int v; x |-> v; endproperty",
       "(SOURCE_FILE (PROPERTY_DECL property p (PORT_LIST ( (PORT (DECLARATOR x)) )) ; (VAR_DECL "
       "(TYPE_REF int) (DECLARATOR v) ;) (PROPERTY_SPEC (PROPERTY_BIN_EXPR (NAME_REF x) |-> "
       "(NAME_REF v))) ; endproperty))"},
      // The end keyword must match the declaration.
      {"sequence s; a; endproperty", "(SOURCE_FILE (VERBATIM sequence s ; a ;) (VERBATIM endproperty))"},
      {"property; a; endproperty", "(SOURCE_FILE (VERBATIM property ;) (VERBATIM a ;) (VERBATIM endproperty))"},
      {"property p a; endproperty", "(SOURCE_FILE (VERBATIM property p a ; endproperty))"},
      {"module m; property p; a; endproperty endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (PROPERTY_DECL property p ; (PROPERTY_SPEC "
       "(NAME_REF a)) ; endproperty) endmodule))"},
      {"default disable iff rst;", "(SOURCE_FILE (DEFAULT_DISABLE default disable iff (NAME_REF rst) ;))"},
      {"default disable iff rst", "(SOURCE_FILE (VERBATIM default disable iff rst))"},
  };
  check(cases, tree);
}

// A clocking block holds default skews, signal items with an optional edge, delay and value, and
// nested declarations. Each item becomes its own CLOCKING_ITEM or declaration node.
TEST(Clocking, Blocks) {
  // `clocking cb;` on its own parses as a complete declaration, like the default form, so the
  // `endclocking` after it is left as verbatim. A block whose event lacks its semicolon is kept
  // entirely as verbatim.
  const Case cases[] = {
      {"default clocking cb;", "(SOURCE_FILE (CLOCKING_DECL default clocking cb ;))"},
      {"global clocking @(posedge clk); endclocking",
       "(SOURCE_FILE (CLOCKING_DECL global clocking (EVENT_CONTROL @ (PAREN_EXPR ( posedge "
       "(NAME_REF clk) ))) ; endclocking))"},
      {"clocking cb @(posedge clk);\n"
       "  default input #1step output #0;\n"
       "  input a, b;\n"
       "  output c = top.x;\n"
       "  property p; a; endproperty\n"
       "endclocking : cb",
       "(SOURCE_FILE (CLOCKING_DECL clocking cb (EVENT_CONTROL @ (PAREN_EXPR ( posedge "
       "(NAME_REF clk) ))) ; (CLOCKING_ITEM default input (DELAY_CONTROL # (LITERAL_EXPR 1step)) "
       "output (DELAY_CONTROL # (LITERAL_EXPR 0)) ;) (CLOCKING_ITEM input (DECLARATOR a) , "
       "(DECLARATOR b) ;) (CLOCKING_ITEM output (DECLARATOR c = (FIELD_EXPR (NAME_REF top) . x)) ;) "
       "(PROPERTY_DECL property p ; (PROPERTY_SPEC (NAME_REF a)) ; endproperty) endclocking : cb))"},
      {"clocking @(e); input negedge #2 a; endclocking",
       "(SOURCE_FILE (CLOCKING_DECL clocking (EVENT_CONTROL @ (PAREN_EXPR ( (NAME_REF e) ))) ; "
       "(CLOCKING_ITEM input negedge (DELAY_CONTROL # (LITERAL_EXPR 2)) (DECLARATOR a) ;) "
       "endclocking))"},
      // A malformed clocking item stays verbatim and the block goes on.
      {"clocking cb @(e); input a b; output c; endclocking",
       "(SOURCE_FILE (CLOCKING_DECL clocking cb (EVENT_CONTROL @ (PAREN_EXPR ( (NAME_REF e) ))) ; "
       "(VERBATIM input a b ;) (CLOCKING_ITEM output (DECLARATOR c) ;) endclocking))"},
      // Without the event, its semicolon or the end keyword the block fails.
      {"clocking cb; endclocking", "(SOURCE_FILE (CLOCKING_DECL clocking cb ;) (VERBATIM endclocking))"},
      {"clocking cb input a; endclocking", "(SOURCE_FILE (VERBATIM clocking cb input a ; endclocking))"},
      {"clocking cb @(e) input a; endclocking", "(SOURCE_FILE (VERBATIM clocking cb @ ( e ) input a ; endclocking))"},
  };
  check(cases, tree);
}

TEST(Clocking, UnclosedBlock) {
  // An end of file before `endclocking` turns the whole block into verbatim text and gives exactly
  // one diagnostic, whose pointing text names the missing keyword.
  Result r = run("clocking cb @(e);\n  input a;\n");
  EXPECT_EQ(r.tree, "(SOURCE_FILE (VERBATIM clocking cb @ ( e ) ; input a ;))");
  ASSERT_EQ(r.diagnostics.size(), 1u);
  EXPECT_EQ(r.diagnostics[0].code.text(), "unclosed-at-end-of-file");
  EXPECT_EQ(r.diagnostics[0].pointing_text, "expected `endclocking`");
}

}  // namespace
