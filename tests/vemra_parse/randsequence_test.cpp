// Random sequences: productions, rules, weights, code blocks and the
// production forms of `if`, `repeat` and `case`.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using namespace vemra_parse::harness;

// The productions of `randsequence () ... endsequence`, between the header
// and `endsequence`, or the whole statement when it did not parse.
std::string productions(const std::string& text) {
  // The text becomes the body of a randsequence with an empty `()` header inside an initial block,
  // and the two strings are the printed tree around the productions in that case; for `p : rand
  // join a;` the result is `(PRODUCTION p : (PRODUCTION_RULE rand join (NAME_REF a)) ;)`. Headers
  // that name a start production change the prefix, so they are tested in Statement.
  return within("initial randsequence () " + text + " endsequence",
                "(SOURCE_FILE (PROCEDURAL_BLOCK initial (RANDSEQUENCE_STMT randsequence (PAREN_EXPR ( )) ",
                " endsequence)))");
}

// Each case is one production and its expected subtree: weights after `:=`, `rand join` with and
// without a weight, the `if`, `repeat` and `case` forms, productions with a return type or ports,
// and code blocks after a call and after a weight.
TEST(RandomSequences, Productions) {
  // A port list does not need a type in front: `f(int n) : a;` gets a PORT_LIST but no TYPE_REF.
  // Statements in a code block, such as `return n;`, are parsed as ordinary statements inside
  // PRODUCTION_BLOCK.
  const Case cases[] = {
      {"p : a := 2 | b := 3;",
       "(PRODUCTION p : (PRODUCTION_RULE (NAME_REF a) := (LITERAL_EXPR 2)) | (PRODUCTION_RULE "
       "(NAME_REF b) := (LITERAL_EXPR 3)) ;)"},
      {"p : rand join (0.5) a b;",
       "(PRODUCTION p : (PRODUCTION_RULE rand join (PAREN_EXPR ( (LITERAL_EXPR 0.5) )) (NAME_REF "
       "a) (NAME_REF b)) ;)"},
      {"p : rand join a;", "(PRODUCTION p : (PRODUCTION_RULE rand join (NAME_REF a)) ;)"},
      {"p : if (c) a else b;",
       "(PRODUCTION p : (PRODUCTION_RULE (PRODUCTION_IF if (PAREN_EXPR ( (NAME_REF c) )) (NAME_REF "
       "a) else (NAME_REF b))) ;)"},
      {"p : repeat (3) a;",
       "(PRODUCTION p : (PRODUCTION_RULE (PRODUCTION_REPEAT repeat (PAREN_EXPR ( (LITERAL_EXPR 3) "
       ")) (NAME_REF a))) ;)"},
      {"p : case (x) 0, 1: a; default: b; endcase;",
       "(PRODUCTION p : (PRODUCTION_RULE (PRODUCTION_CASE case (PAREN_EXPR ( (NAME_REF x) )) "
       "(PRODUCTION_CASE_ITEM (LITERAL_EXPR 0) , (LITERAL_EXPR 1) : (NAME_REF a) ;) "
       "(PRODUCTION_CASE_ITEM default : (NAME_REF b) ;) endcase)) ;)"},
      // A case item that takes nothing stays, and ends the item list.
      {"p : case (x) := 2;",
       "(PRODUCTION p : (PRODUCTION_RULE (PRODUCTION_CASE case (PAREN_EXPR ( (NAME_REF x) )) "
       "(PRODUCTION_CASE_ITEM)) := (LITERAL_EXPR 2)) ;)"},
      {"int f(int n) : { return n; };",
       "(PRODUCTION (TYPE_REF int) f (PORT_LIST ( (PORT (TYPE_REF int) (DECLARATOR n)) )) : "
       "(PRODUCTION_RULE (PRODUCTION_BLOCK { (RETURN_STMT return (NAME_REF n) ;) })) ;)"},
      {"f(int n) : a;",
       "(PRODUCTION f (PORT_LIST ( (PORT (TYPE_REF int) (DECLARATOR n)) )) : (PRODUCTION_RULE "
       "(NAME_REF a)) ;)"},
      {"p : a(1) { x = 1; } := w { y = 2; };",
       "(PRODUCTION p : (PRODUCTION_RULE (CALL_EXPR (NAME_REF a) (ARG_LIST ( (ARG (LITERAL_EXPR "
       "1)) ))) (PRODUCTION_BLOCK { (EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;) }) "
       ":= (NAME_REF w) (PRODUCTION_BLOCK { (EXPR_STMT (ASSIGNMENT (NAME_REF y) = (LITERAL_EXPR 2)) "
       ";) })) ;)"},
  };
  // The expected strings hold only productions because check is given productions to turn each
  // case's text into its result.
  check(cases, productions);
}

// Whole printed source files, so the cases can show what surrounds the statement: a header naming
// the start production, an empty header, no header at all, and the fallbacks to VERBATIM.
TEST(RandomSequences, Statement) {
  // `initial randsequence endsequence` has no parentheses, so the statement holds no PAREN_EXPR
  // and no PRODUCTION nodes. Without `endsequence` the statement's tokens become one VERBATIM
  // node, which stops before an enclosing block's `end`.
  const Case cases[] = {
      {"initial randsequence (main) main : first second; first : { x = 1; }; second : { x = 2; }; "
       "endsequence",
       "(SOURCE_FILE (PROCEDURAL_BLOCK initial (RANDSEQUENCE_STMT randsequence (PAREN_EXPR ( "
       "(NAME_REF main) )) (PRODUCTION main : (PRODUCTION_RULE (NAME_REF first) (NAME_REF second)) "
       ";) (PRODUCTION first : (PRODUCTION_RULE (PRODUCTION_BLOCK { (EXPR_STMT (ASSIGNMENT "
       "(NAME_REF x) = (LITERAL_EXPR 1)) ;) })) ;) (PRODUCTION second : (PRODUCTION_RULE "
       "(PRODUCTION_BLOCK { (EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 2)) ;) })) ;) "
       "endsequence)))"},
      {"initial randsequence () main : a; endsequence",
       "(SOURCE_FILE (PROCEDURAL_BLOCK initial (RANDSEQUENCE_STMT randsequence (PAREN_EXPR ( )) "
       "(PRODUCTION main : (PRODUCTION_RULE (NAME_REF a)) ;) endsequence)))"},
      {"initial randsequence endsequence",
       "(SOURCE_FILE (PROCEDURAL_BLOCK initial (RANDSEQUENCE_STMT randsequence endsequence)))"},
      // Without `endsequence` the statement is kept as written.
      {"initial randsequence () main : a;",
       "(SOURCE_FILE (PROCEDURAL_BLOCK initial (VERBATIM randsequence ( ) main : a ;)))"},
      {"initial begin randsequence () main : a; end",
       "(SOURCE_FILE (PROCEDURAL_BLOCK initial (BLOCK begin (VERBATIM randsequence ( ) main : a ;) "
       "end)))"},
      // Only a statement: among items it is kept as written.
      {"randsequence () main : a; endsequence", "(SOURCE_FILE (VERBATIM randsequence ( ) main : a ; endsequence))"},
  };
  // tree gives the printed tree of the whole source file, which these expected strings need.
  check(cases, tree);
}

}  // namespace
