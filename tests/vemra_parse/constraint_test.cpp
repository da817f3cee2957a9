// Constraint blocks and their items.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using namespace vemra_parse::harness;

// The CONSTRAINT_BLOCK of `constraint c <block>`.
std::string block(const std::string& text) {
  // Prefixes `constraint c ` so the text parses as a file-level constraint declaration, then
  // passes `within` the expected outer wrapper and the trailing `))` to strip, so each case
  // compares the CONSTRAINT_BLOCK alone; e.g. `{ ; }` comes out as `(CONSTRAINT_BLOCK {
  // (CONSTRAINT_EXPR ;) })`.
  return within("constraint c " + text, "(SOURCE_FILE (CONSTRAINT_DECL constraint c ", "))");
}

// Each item form a constraint block takes, with the node it becomes; implications nest to the
// right, so `a -> b -> c` holds a second IMPLICATION as its consequent rather than a
// CONSTRAINT_EXPR.
TEST(Constraints, Items) {
  // Each case pairs the text after `constraint c ` with the tree expected for its block.
  const Case cases[] = {
      {"{ x inside {[0:3]}; }",
       "(CONSTRAINT_BLOCK { (CONSTRAINT_EXPR (INSIDE_EXPR (NAME_REF x) inside (RANGE_LIST { [ "
       "(LITERAL_EXPR 0) : (LITERAL_EXPR 3) ] })) ;) })"},
      // Implication ends the expression; its consequent is an item.
      {"{ mode == 1 -> x < 5; }",
       "(CONSTRAINT_BLOCK { (IMPLICATION (BIN_EXPR (NAME_REF mode) == (LITERAL_EXPR 1)) -> "
       "(CONSTRAINT_EXPR (BIN_EXPR (NAME_REF x) < (LITERAL_EXPR 5)) ;)) })"},
      {"{ mode -> { a; b; } }",
       "(CONSTRAINT_BLOCK { (IMPLICATION (NAME_REF mode) -> (CONSTRAINT_BLOCK { (CONSTRAINT_EXPR "
       "(NAME_REF a) ;) (CONSTRAINT_EXPR (NAME_REF b) ;) })) })"},
      {"{ a -> b -> c; }",
       "(CONSTRAINT_BLOCK { (IMPLICATION (NAME_REF a) -> (IMPLICATION (NAME_REF b) -> "
       "(CONSTRAINT_EXPR (NAME_REF c) ;))) })"},
      // Equivalence is parsed again as one expression.
      {"{ a <-> b; }", "(CONSTRAINT_BLOCK { (CONSTRAINT_EXPR (BIN_EXPR (NAME_REF a) <-> (NAME_REF b)) ;) })"},
      // Braces at the start of an item: a concatenation unless empty or
      // holding a `;`.
      {"{ {a, b} == c; }",
       "(CONSTRAINT_BLOCK { (CONSTRAINT_EXPR (BIN_EXPR (CONCAT_EXPR { (NAME_REF a) , (NAME_REF b) "
       "}) == (NAME_REF c)) ;) })"},
      {"{ { a == 1; } }",
       "(CONSTRAINT_BLOCK { (CONSTRAINT_BLOCK { (CONSTRAINT_EXPR (BIN_EXPR (NAME_REF a) == "
       "(LITERAL_EXPR 1)) ;) }) })"},
      {"{ {} }", "(CONSTRAINT_BLOCK { (CONSTRAINT_BLOCK { }) })"},
      {"{ if (m) x == 1; else x == 2; }",
       "(CONSTRAINT_BLOCK { (IF_STMT if (PAREN_EXPR ( (NAME_REF m) )) (CONSTRAINT_EXPR (BIN_EXPR "
       "(NAME_REF x) == (LITERAL_EXPR 1)) ;) else (CONSTRAINT_EXPR (BIN_EXPR (NAME_REF x) == "
       "(LITERAL_EXPR 2)) ;)) })"},
      {"{ foreach (a[i]) a[i] < 10; }",
       "(CONSTRAINT_BLOCK { (FOREACH_STMT foreach (FOREACH_HEADER ( (NAME_REF a) [ i ] )) "
       "(CONSTRAINT_EXPR (BIN_EXPR (INDEX_EXPR (NAME_REF a) [ (NAME_REF i) ]) < (LITERAL_EXPR 10)) "
       ";)) })"},
      {"{ soft x == 3; }",
       "(CONSTRAINT_BLOCK { (CONSTRAINT_EXPR soft (BIN_EXPR (NAME_REF x) == (LITERAL_EXPR 3)) ;) })"},
      {"{ disable soft x; }", "(CONSTRAINT_BLOCK { (CONSTRAINT_EXPR disable soft (NAME_REF x) ;) })"},
      {"{ unique {a, b}; }",
       "(CONSTRAINT_BLOCK { (CONSTRAINT_EXPR unique (RANGE_LIST { (NAME_REF a) , (NAME_REF b) }) "
       ";) })"},
      {"{ x dist {1 := 2}; }",
       "(CONSTRAINT_BLOCK { (CONSTRAINT_EXPR (DIST_EXPR (NAME_REF x) dist (RANGE_LIST { (DIST_ITEM "
       "(LITERAL_EXPR 1) := (LITERAL_EXPR 2)) })) ;) })"},
      {"{ solve a, b before c; }",
       "(CONSTRAINT_BLOCK { (SOLVE_BEFORE solve (NAME_REF a) , (NAME_REF b) before (NAME_REF c) "
       ";) })"},
      {"{ ; }", "(CONSTRAINT_BLOCK { (CONSTRAINT_EXPR ;) })"},
  };
  // Runs every input through block and compares the result with its expected string.
  check(cases, block);
}

// An item that matches no form, or lacks its `;`, becomes one VERBATIM run that ends before the
// closing `}`, so the block still completes; in `{ x == 1 }` the run is `x == 1` and the `}`
// closes the block.
TEST(Constraints, VerbatimItemsStopBeforeTheBrace) {
  // Inputs cover a solve without before, forms without `;`, and a stray `)` followed by items that
  // must still parse.
  const Case cases[] = {
      {"{ solve a; }", "(CONSTRAINT_BLOCK { (VERBATIM solve a ;) })"},
      {"{ solve a before b }", "(CONSTRAINT_BLOCK { (VERBATIM solve a before b) })"},
      {"{ x == 1 }", "(CONSTRAINT_BLOCK { (VERBATIM x == 1) })"},
      {"{ soft x == 1 }", "(CONSTRAINT_BLOCK { (VERBATIM soft x == 1) })"},
      // The following item still parses.
      {"{ ) ; x; }", "(CONSTRAINT_BLOCK { (VERBATIM )) (CONSTRAINT_EXPR ;) (CONSTRAINT_EXPR (NAME_REF x) ;) })"},
  };
  // Compared through block as above; the check after it shows that at end of file the unfinished
  // block gives up its last token `y`, which becomes a VERBATIM run at file level, and the block
  // has no closing brace.
  check(cases, block);
  // Cut off by the end of the file: the items end before the last token,
  // which is left to what follows the block.
  EXPECT_EQ(tree("constraint c { x == 1; y"),
            "(SOURCE_FILE (CONSTRAINT_DECL constraint c (CONSTRAINT_BLOCK { (CONSTRAINT_EXPR "
            "(BIN_EXPR (NAME_REF x) == (LITERAL_EXPR 1)) ;))) (VERBATIM y))");
}

// Macro usages as whole items and as operands of an item expression, and a conditional region
// whose branch holds items.
TEST(Constraints, MacroUsages) {
  // A lone `` `C`` becomes a MACRO_CALL node among the items; followed by `==` it is wrapped in
  // NAME_REF as the left operand.
  const Case cases[] = {
      {"{ `C }", "(CONSTRAINT_BLOCK { (MACRO_CALL `C) })"},
      {"{ `C == 1; }",
       "(CONSTRAINT_BLOCK { (CONSTRAINT_EXPR (BIN_EXPR (NAME_REF (MACRO_CALL `C)) == (LITERAL_EXPR "
       "1)) ;) })"},
      {"{\n`ifdef A\nx > 1;\n`endif\n}",
       "(CONSTRAINT_BLOCK { (CONDITIONAL_REGION (CONDITIONAL_BRANCH `ifdef A (CONSTRAINT_EXPR "
       "(BIN_EXPR (NAME_REF x) > (LITERAL_EXPR 1)) ;)) `endif) })"},
  };
  // Compared through block like the other tables.
  check(cases, block);
}

// A constraint block reached from procedural code: after `randomize()`, `with { ... }` wraps the
// call in a further CALL_EXPR that holds the WITH_CLAUSE.
TEST(Constraints, WithClause) {
  EXPECT_EQ(tree("initial void'(c.randomize() with { x < 3; });"),
            "(SOURCE_FILE (PROCEDURAL_BLOCK initial (EXPR_STMT (CAST_EXPR (NAME_REF void) ' "
            "(PAREN_EXPR ( (CALL_EXPR (CALL_EXPR (FIELD_EXPR (NAME_REF c) . randomize) (ARG_LIST ( "
            "(ARG) ))) (WITH_CLAUSE with (CONSTRAINT_BLOCK { (CONSTRAINT_EXPR (BIN_EXPR (NAME_REF "
            "x) < (LITERAL_EXPR 3)) ;) }))) ))) ;)))");
}

}  // namespace
