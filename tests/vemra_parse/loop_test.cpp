// Loops and the delay, event and repeat controls.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using namespace vemra_parse::harness;

// Each loop keyword is covered here. For headers come with declarations, with plain assignments,
// with empty parts and with no header at all, followed by while, repeat, forever with a delay, and
// do-while with a statement or a block body.
TEST(Loops, Forms) {
  // In "for (; i; i += 2 x)" the step is read as `i += 2`, and the stray `x` is kept as a VERBATIM
  // inside the parentheses, so the loop itself still parses. In "for ;" there is no `(`, so no
  // PAREN_EXPR is made and the body follows the keyword directly.
  const Case cases[] = {
      // `int i = 0, j = 0` is one declaration, `int i = 0, int j = 0` two.
      {"for (int i = 0, j = 0; i < n; i++, j++) s += i;",
       "(FOR_STMT for (PAREN_EXPR ( (VAR_DECL (TYPE_REF int) (DECLARATOR i = (LITERAL_EXPR 0)) , "
       "(DECLARATOR j = (LITERAL_EXPR 0))) ; (BIN_EXPR (NAME_REF i) < (NAME_REF n)) ; (POSTFIX_EXPR "
       "(NAME_REF i) ++) , (POSTFIX_EXPR (NAME_REF j) ++) )) (EXPR_STMT (ASSIGNMENT (NAME_REF s) += "
       "(NAME_REF i)) ;))"},
      {"for (int i = 0, int j = 0; ; ) ;",
       "(FOR_STMT for (PAREN_EXPR ( (VAR_DECL (TYPE_REF int) (DECLARATOR i = (LITERAL_EXPR 0))) , "
       "(VAR_DECL (TYPE_REF int) (DECLARATOR j = (LITERAL_EXPR 0))) ; ; )) (EXPR_STMT ;))"},
      {"for (var int i = 0; i < 2; i++) ;",
       "(FOR_STMT for (PAREN_EXPR ( (VAR_DECL var (TYPE_REF int) (DECLARATOR i = (LITERAL_EXPR "
       "0))) ; (BIN_EXPR (NAME_REF i) < (LITERAL_EXPR 2)) ; (POSTFIX_EXPR (NAME_REF i) ++) )) "
       "(EXPR_STMT ;))"},
      {"for (i = 0, j = 1; i < 4; i++) ;",
       "(FOR_STMT for (PAREN_EXPR ( (ASSIGNMENT (NAME_REF i) = (LITERAL_EXPR 0)) , (ASSIGNMENT "
       "(NAME_REF j) = (LITERAL_EXPR 1)) ; (BIN_EXPR (NAME_REF i) < (LITERAL_EXPR 4)) ; "
       "(POSTFIX_EXPR (NAME_REF i) ++) )) (EXPR_STMT ;))"},
      {"for (;;) ;", "(FOR_STMT for (PAREN_EXPR ( ; ; )) (EXPR_STMT ;))"},
      {"for (; i; i += 2 x) ;",
       "(FOR_STMT for (PAREN_EXPR ( ; (NAME_REF i) ; (ASSIGNMENT (NAME_REF i) += (LITERAL_EXPR 2)) "
       "(VERBATIM x) )) (EXPR_STMT ;))"},
      {"for ;", "(FOR_STMT for (EXPR_STMT ;))"},
      // Nothing that declares: no empty VAR_DECL.
      {"for (+x; ; ) ;", "(FOR_STMT for (PAREN_EXPR ( (UNARY_EXPR + (NAME_REF x)) ; (VERBATIM ;) )) (EXPR_STMT ;))"},
      {"while (a) x++;",
       "(WHILE_STMT while (PAREN_EXPR ( (NAME_REF a) )) (EXPR_STMT (POSTFIX_EXPR (NAME_REF x) ++) "
       ";))"},
      {"repeat (3) x++;",
       "(REPEAT_STMT repeat (PAREN_EXPR ( (LITERAL_EXPR 3) )) (EXPR_STMT (POSTFIX_EXPR (NAME_REF "
       "x) ++) ;))"},
      {"forever #5 clk = ~clk;",
       "(FOREVER_STMT forever (TIMING_STMT (DELAY_CONTROL # (LITERAL_EXPR 5)) (EXPR_STMT "
       "(ASSIGNMENT (NAME_REF clk) = (UNARY_EXPR ~ (NAME_REF clk))) ;)))"},
      {"do x++; while (x < 3);",
       "(DO_WHILE_STMT do (EXPR_STMT (POSTFIX_EXPR (NAME_REF x) ++) ;) while (PAREN_EXPR ( "
       "(BIN_EXPR (NAME_REF x) < (LITERAL_EXPR 3)) )) ;)"},
      {"do begin end while (x);", "(DO_WHILE_STMT do (BLOCK begin end) while (PAREN_EXPR ( (NAME_REF x) )) ;)"},
  };
  // Each input is read as one statement, so the expected trees start at the loop node rather than
  // at SOURCE_FILE.
  check(cases, statement);
}

// A do-while that lacks its closing `;` or its `while` fails as a whole statement. Inside the
// initial block the `do` part falls back to a VERBATIM run that ends at the body's `;`, and the
// tokens after it land outside the procedural block as a separate top-level VERBATIM.
TEST(Loops, DoWhileFailsWithoutItsEnd) {
  const Case cases[] = {
      {"initial do x++; while (x < 3)",
       "(SOURCE_FILE (PROCEDURAL_BLOCK initial (VERBATIM do x ++ ;)) (VERBATIM while ( x < 3 )))"},
      {"initial do x++; y = 1;", "(SOURCE_FILE (PROCEDURAL_BLOCK initial (VERBATIM do x ++ ;)) (VERBATIM y = 1 ;))"},
  };
  // The whole source tree is compared because the failure only shows in where the leftover tokens
  // end up.
  check(cases, tree);
}

// The expression before the last bracket group is parsed as usual, while the loop variables inside
// that group stay bare tokens, and empty slots as in "[, j]" are allowed. An index that is not a
// plain name, as in "i+1", turns the rest of the group up to and including `]` into a VERBATIM
// run.
TEST(Loops, ForeachHeaders) {
  const Case cases[] = {
      {"foreach (m[i, j]) ;", "(FOREACH_STMT foreach (FOREACH_HEADER ( (NAME_REF m) [ i , j ] )) (EXPR_STMT ;))"},
      {"foreach (m[, j]) ;", "(FOREACH_STMT foreach (FOREACH_HEADER ( (NAME_REF m) [ , j ] )) (EXPR_STMT ;))"},
      {"foreach (a.b[i]) ;",
       "(FOREACH_STMT foreach (FOREACH_HEADER ( (FIELD_EXPR (NAME_REF a) . b) [ i ] )) (EXPR_STMT "
       ";))"},
      // Only the last bracket group holds loop variables.
      {"foreach (a[i][j]) ;",
       "(FOREACH_STMT foreach (FOREACH_HEADER ( (INDEX_EXPR (NAME_REF a) [ (NAME_REF i) ]) [ j ] "
       ")) (EXPR_STMT ;))"},
      {"foreach (f(x)[k]) ;",
       "(FOREACH_STMT foreach (FOREACH_HEADER ( (CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG "
       "(NAME_REF x)) ))) [ k ] )) (EXPR_STMT ;))"},
      {"foreach (a) ;", "(FOREACH_STMT foreach (FOREACH_HEADER ( (NAME_REF a) )) (EXPR_STMT ;))"},
      {"foreach (a[i+1]) ;",
       "(FOREACH_STMT foreach (FOREACH_HEADER ( (NAME_REF a) [ i (VERBATIM + 1 ]) )) (EXPR_STMT "
       ";))"},
  };
  check(cases, statement);
}

// In a module body, a loop with a genvar declaration gives the same FOR_STMT as a procedural loop,
// with `genvar` standing where a type would.
TEST(Loops, GenerateFor) {
  // The empty parentheses of `foo u()` still yield an ARG_LIST that holds one empty ARG.
  EXPECT_EQ(tree("module m; for (genvar i = 0; i < 4; i++) begin foo u(); end endmodule"),
            "(SOURCE_FILE (MODULE_DECL module m ; (FOR_STMT for (PAREN_EXPR ( (VAR_DECL genvar "
            "(DECLARATOR i = (LITERAL_EXPR 0))) ; (BIN_EXPR (NAME_REF i) < (LITERAL_EXPR 4)) ; "
            "(POSTFIX_EXPR (NAME_REF i) ++) )) (BLOCK begin (INSTANTIATION (TYPE_REF foo) (INSTANCE "
            "u (ARG_LIST ( (ARG) ))) ;) end)) endmodule))");
}

// `#` and `##` take a literal, a name or a parenthesised group, and "1.5ns" stays one literal with
// its unit. `@` takes `*`, a name, a dotted name or a parenthesised event expression. In "@(a b)"
// the unexpected `b` is kept as a VERBATIM inside the parentheses.
TEST(TimingControls, Forms) {
  // In "(1:2:3, 4)" the colon triple and the comma stay flat inside one PAREN_EXPR; no nested node
  // is built for the triple.
  const Case cases[] = {
      {"#(1:2:3, 4) ;",
       "(TIMING_STMT (DELAY_CONTROL # (PAREN_EXPR ( (LITERAL_EXPR 1) : (LITERAL_EXPR 2) : "
       "(LITERAL_EXPR 3) , (LITERAL_EXPR 4) ))) ;)"},
      {"##2 ;", "(TIMING_STMT (DELAY_CONTROL ## (LITERAL_EXPR 2)) ;)"},
      {"#1.5ns ;", "(TIMING_STMT (DELAY_CONTROL # (LITERAL_EXPR 1.5ns)) ;)"},
      // No delay value: the next token is taken whatever it is.
      {"# ;", "(TIMING_STMT (DELAY_CONTROL # ;) (VERBATIM))"},
      {"@(*) ;", "(TIMING_STMT (EVENT_CONTROL @ (PAREN_EXPR ( * ))) ;)"},
      {"@* ;", "(TIMING_STMT (EVENT_CONTROL @ *) ;)"},
      {"@(posedge clk iff en or negedge rst) ;",
       "(TIMING_STMT (EVENT_CONTROL @ (PAREN_EXPR ( posedge (NAME_REF clk) iff (NAME_REF en) or "
       "negedge (NAME_REF rst) ))) ;)"},
      {"@(a, edge b) ;", "(TIMING_STMT (EVENT_CONTROL @ (PAREN_EXPR ( (NAME_REF a) , edge (NAME_REF b) ))) ;)"},
      {"@(a b) ;", "(TIMING_STMT (EVENT_CONTROL @ (PAREN_EXPR ( (NAME_REF a) (VERBATIM b) ))) ;)"},
      {"@ev ;", "(TIMING_STMT (EVENT_CONTROL @ (NAME_REF ev)) ;)"},
      {"@top.ev ;", "(TIMING_STMT (EVENT_CONTROL @ (FIELD_EXPR (NAME_REF top) . ev)) ;)"},
      {"a = repeat (3) @(posedge clk) b;",
       "(EXPR_STMT (ASSIGNMENT (NAME_REF a) = (REPEAT_CONTROL repeat (PAREN_EXPR ( (LITERAL_EXPR "
       "3) )) (EVENT_CONTROL @ (PAREN_EXPR ( posedge (NAME_REF clk) )))) (NAME_REF b)) ;)"},
      // `repeat` without `(` is no control; the right operand is missing.
      {"a = repeat;", "(VERBATIM a = repeat ;)"},
  };
  // In the intra-assignment form, REPEAT_CONTROL wraps the count together with its event control,
  // and the right operand follows as a sibling within the ASSIGNMENT.
  check(cases, statement);
}

// In a continuous assignment the delay control sits between `assign` and the ASSIGNMENT.
TEST(TimingControls, ContinuousAssignment) {
  EXPECT_EQ(tree("assign #(1, 2) a = b;"),
            "(SOURCE_FILE (CONTINUOUS_ASSIGN assign (DELAY_CONTROL # (PAREN_EXPR ( (LITERAL_EXPR "
            "1) , (LITERAL_EXPR 2) ))) (ASSIGNMENT (NAME_REF a) = (NAME_REF b)) ;))");
  // An empty diagnostics list shows that the delay was accepted rather than merely kept as text.
  EXPECT_TRUE(run("assign #(1, 2) a = b;").diagnostics.empty());
}

}  // namespace
