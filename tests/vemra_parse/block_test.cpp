// Blocks, `if`, `case` and parenthesised conditions, in procedural code and
// as generate constructs; files cut off inside a block or condition.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using namespace vemra_parse::harness;

TEST(Blocks, SequentialParallelAndConditional) {
  const Case cases[] = {
      {"begin : b x = 1; end : b",
       "(BLOCK begin : b (EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;) end : b)"},
      {"fork a(); b(); join_none",
       "(BLOCK fork (EXPR_STMT (CALL_EXPR (NAME_REF a) (ARG_LIST ( (ARG) ))) ;) "
       "(EXPR_STMT (CALL_EXPR (NAME_REF b) (ARG_LIST ( (ARG) ))) ;) join_none)"},
      {"fork join_any : f", "(BLOCK fork join_any : f)"},
      // A closer of the other kind does not close the block.
      {"fork end", "(BLOCK fork (VERBATIM end))"},
      {"begin x = 1;", "(BLOCK begin (EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;))"},
      {"begin", "(BLOCK begin)"},
      {"if (a) x = 1; else if (b) x = 2; else x = 3;",
       "(IF_STMT if (PAREN_EXPR ( (NAME_REF a) )) (EXPR_STMT (ASSIGNMENT (NAME_REF x) = "
       "(LITERAL_EXPR 1)) ;) else (IF_STMT if (PAREN_EXPR ( (NAME_REF b) )) (EXPR_STMT "
       "(ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 2)) ;) else (EXPR_STMT (ASSIGNMENT (NAME_REF x) "
       "= (LITERAL_EXPR 3)) ;)))"},
      // Leftovers stay inside the condition, which its `)` still closes.
      {"if (a b) c = 1;",
       "(IF_STMT if (PAREN_EXPR ( (NAME_REF a) (VERBATIM b) )) (EXPR_STMT (ASSIGNMENT "
       "(NAME_REF c) = (LITERAL_EXPR 1)) ;))"},
      {"if (a b (c)) ;", "(IF_STMT if (PAREN_EXPR ( (NAME_REF a) (VERBATIM b ( c )) )) (EXPR_STMT ;))"},
      {"if (a)", "(IF_STMT if (PAREN_EXPR ( (NAME_REF a) )) (VERBATIM))"},
      {"if x = 1;", "(IF_STMT if (EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;))"},
  };
  check(cases, statement);
}

TEST(Blocks, CaseStatements) {
  const Case cases[] = {
      {"case (x) 1, 2: y = 0; default y = 1; endcase",
       "(CASE_STMT case (PAREN_EXPR ( (NAME_REF x) )) (CASE_ITEM (LITERAL_EXPR 1) , "
       "(LITERAL_EXPR 2) : (EXPR_STMT (ASSIGNMENT (NAME_REF y) = (LITERAL_EXPR 0)) ;)) "
       "(CASE_ITEM default (EXPR_STMT (ASSIGNMENT (NAME_REF y) = (LITERAL_EXPR 1)) ;)) endcase)"},
      {"case (x) inside [0:3], 5: y = 0; endcase",
       "(CASE_STMT case (PAREN_EXPR ( (NAME_REF x) )) inside (CASE_ITEM [ (LITERAL_EXPR 0) : "
       "(LITERAL_EXPR 3) ] , (LITERAL_EXPR 5) : (EXPR_STMT (ASSIGNMENT (NAME_REF y) = "
       "(LITERAL_EXPR 0)) ;)) endcase)"},
      // Labels of a `matches` case are patterns; bodies are not.
      {"case (v) matches tagged A .n: y = n; endcase",
       "(CASE_STMT case (PAREN_EXPR ( (NAME_REF v) )) matches (CASE_ITEM (TAGGED_EXPR tagged A "
       "(BIND_PATTERN . n)) : (EXPR_STMT (ASSIGNMENT (NAME_REF y) = (NAME_REF n)) ;)) endcase)"},
      {"case (v) .n: ; endcase",
       "(CASE_STMT case (PAREN_EXPR ( (NAME_REF v) )) (CASE_ITEM (VERBATIM . n : ;)) endcase)"},
      {"randcase 1: a(); 3: b(); endcase",
       "(CASE_STMT randcase (CASE_ITEM (LITERAL_EXPR 1) : (EXPR_STMT (CALL_EXPR (NAME_REF a) "
       "(ARG_LIST ( (ARG) ))) ;)) (CASE_ITEM (LITERAL_EXPR 3) : (EXPR_STMT (CALL_EXPR (NAME_REF b) "
       "(ARG_LIST ( (ARG) ))) ;)) endcase)"},
      {"casez (x) endcase", "(CASE_STMT casez (PAREN_EXPR ( (NAME_REF x) )) endcase)"},
      // Without `endcase` the whole statement is kept as written.
      {"case (x) 1: y = 0;", "(VERBATIM case ( x ) 1 : y = 0 ;)"},
      // A macro usage followed by `:` or `,` is a label; standing alone, a node
      // of the item list.
      {"case (x) `A: y = 0; `B endcase",
       "(CASE_STMT case (PAREN_EXPR ( (NAME_REF x) )) (CASE_ITEM (NAME_REF (MACRO_CALL `A)) : "
       "(EXPR_STMT (ASSIGNMENT (NAME_REF y) = (LITERAL_EXPR 0)) ;)) (MACRO_CALL `B) endcase)"},
      {"case (x) `A, 2: ; endcase",
       "(CASE_STMT case (PAREN_EXPR ( (NAME_REF x) )) (CASE_ITEM (NAME_REF (MACRO_CALL `A)) , "
       "(LITERAL_EXPR 2) : (EXPR_STMT ;)) endcase)"},
      {"case (x)\n`ifdef A\n1: ;\n`else\n2: ;\n`endif\nendcase",
       "(CASE_STMT case (PAREN_EXPR ( (NAME_REF x) )) (CONDITIONAL_REGION (CONDITIONAL_BRANCH "
       "`ifdef A (CASE_ITEM (LITERAL_EXPR 1) : (EXPR_STMT ;))) (CONDITIONAL_BRANCH `else "
       "(CASE_ITEM (LITERAL_EXPR 2) : (EXPR_STMT ;))) `endif) endcase)"},
  };
  check(cases, statement);
}

TEST(Blocks, BodiesFollowTheContext) {
  const Case cases[] = {
      // Among items the bodies are items: instantiations parse.
      {"module m; case (x) 0: foo u(); endcase endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (CASE_STMT case (PAREN_EXPR ( (NAME_REF x) )) "
       "(CASE_ITEM (LITERAL_EXPR 0) : (INSTANTIATION (TYPE_REF foo) (INSTANCE u (ARG_LIST ( (ARG) "
       "))) ;)) endcase) endmodule))"},
      // The same text in procedural code is no statement.
      {"module m; always case (x) 0: foo u(); endcase endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (PROCEDURAL_BLOCK always (CASE_STMT case (PAREN_EXPR "
       "( (NAME_REF x) )) (CASE_ITEM (LITERAL_EXPR 0) : (VERBATIM foo u ( ) ;)) endcase)) "
       "endmodule))"},
      {"module m; begin : g foo u(); end endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (BLOCK begin : g (INSTANTIATION (TYPE_REF foo) "
       "(INSTANCE u (ARG_LIST ( (ARG) ))) ;) end) endmodule))"},
      {"module m; if (P) foo u(); else bar v(); endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (IF_STMT if (PAREN_EXPR ( (NAME_REF P) )) "
       "(INSTANTIATION (TYPE_REF foo) (INSTANCE u (ARG_LIST ( (ARG) ))) ;) else (INSTANTIATION "
       "(TYPE_REF bar) (INSTANCE v (ARG_LIST ( (ARG) ))) ;)) endmodule))"},
      // A case nested in a generate case body is again a generate case.
      {"case (a) 0: case (b) 1: foo u(); endcase endcase",
       "(SOURCE_FILE (CASE_STMT case (PAREN_EXPR ( (NAME_REF a) )) (CASE_ITEM (LITERAL_EXPR 0) : "
       "(CASE_STMT case (PAREN_EXPR ( (NAME_REF b) )) (CASE_ITEM (LITERAL_EXPR 1) : (INSTANTIATION "
       "(TYPE_REF foo) (INSTANCE u (ARG_LIST ( (ARG) ))) ;)) endcase)) endcase))"},
  };
  check(cases, tree);
}

TEST(Blocks, CutOffByTheEndOfTheFile) {
  struct Cut {
    const char* in;
    const char* message;
    const char* pointing;
    uint32_t at;  // byte offset of the opener reported
  } cases[] = {
      {"initial begin", "the file ends with `begin` still open", "expected `end`", 8},
      // Only the innermost block reports.
      {"initial begin begin x = 1;", "the file ends with `begin` still open", "expected `end`", 14},
      {"initial fork x = 1;", "the file ends with `fork` still open", "expected `join`", 8},
      {"initial if (a", "the file ends with `(` still open", "expected `)`", 11},
      {"initial begin if (a", "the file ends with `(` still open", "expected `)`", 17},
      {"initial @(posedge c", "the file ends with `(` still open", "expected `)`", 9},
      // A module that fails for want of `endmodule` reports through its
      // verbatim run; the block's own report is rolled back with it.
      {"module m; initial begin", "the file ends with `begin` still open", "expected `end`", 18},
  };
  for (const Cut& c : cases) {
    Result r = run(c.in);
    ASSERT_EQ(r.diagnostics.size(), 1u) << c.in;
    const auto& d = r.diagnostics[0];
    EXPECT_EQ(d.code.text(), "unclosed-at-end-of-file") << c.in;
    EXPECT_EQ(d.message, c.message) << c.in;
    EXPECT_EQ(d.pointing_text, c.pointing) << c.in;
    EXPECT_EQ(d.span.start, c.at) << c.in;
  }
  // Closed blocks and conditions report nothing, nor does a block that a
  // conditional-region branch ends.
  for (const char* in :
       {"initial begin end", "initial if (a) ;", "initial fork join", "initial begin\n`ifdef A\nx = 1;\n`endif\nend"})
    EXPECT_TRUE(run(in).diagnostics.empty()) << in;
}

}  // namespace
