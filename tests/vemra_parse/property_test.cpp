// Property and sequence expressions: binding powers, prefix forms, cycle
// delays, repetitions and the choice between a parenthesised property and a
// parenthesised expression.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using namespace vemra_parse::harness;

// The tree of one property expression, parsed as the body of a sequence
// declaration; the whole tree when the declaration did not come out as
// expected, so that a failure shows what happened.
std::string prop(const std::string& body) {
  return within_clean("sequence s; " + body + "; endsequence",
                      "(SOURCE_FILE (SEQUENCE_DECL sequence s ; (PROPERTY_SPEC ", ") ; endsequence))");
}

TEST(PropertyExpr, BindingPowers) {
  const Case cases[] = {
      {"a |-> b |-> c", "(PROPERTY_BIN_EXPR (NAME_REF a) |-> (PROPERTY_BIN_EXPR (NAME_REF b) |-> (NAME_REF c)))"},
      {"a |=> b #-# c #=# d",
       "(PROPERTY_BIN_EXPR (NAME_REF a) |=> (PROPERTY_BIN_EXPR (NAME_REF b) #-# "
       "(PROPERTY_BIN_EXPR (NAME_REF c) #=# (NAME_REF d))))"},
      {"a or b or c", "(PROPERTY_BIN_EXPR (PROPERTY_BIN_EXPR (NAME_REF a) or (NAME_REF b)) or (NAME_REF c))"},
      {"a and b or c", "(PROPERTY_BIN_EXPR (PROPERTY_BIN_EXPR (NAME_REF a) and (NAME_REF b)) or (NAME_REF c))"},
      {"a or b and c", "(PROPERTY_BIN_EXPR (NAME_REF a) or (PROPERTY_BIN_EXPR (NAME_REF b) and (NAME_REF c)))"},
      {"a throughout b within c",
       "(PROPERTY_BIN_EXPR (PROPERTY_BIN_EXPR (NAME_REF a) throughout (NAME_REF b)) within "
       "(NAME_REF c))"},
      {"a within b throughout c",
       "(PROPERTY_BIN_EXPR (NAME_REF a) within (PROPERTY_BIN_EXPR (NAME_REF b) throughout "
       "(NAME_REF c)))"},
      {"a |-> b implies c",
       "(PROPERTY_BIN_EXPR (NAME_REF a) |-> (PROPERTY_BIN_EXPR (NAME_REF b) implies (NAME_REF c)))"},
      {"a until b iff c", "(PROPERTY_BIN_EXPR (NAME_REF a) until (PROPERTY_BIN_EXPR (NAME_REF b) iff (NAME_REF c)))"},
      {"a s_until_with b intersect c",
       "(PROPERTY_BIN_EXPR (NAME_REF a) s_until_with (PROPERTY_BIN_EXPR (NAME_REF b) intersect "
       "(NAME_REF c)))"},
      {"not a and b", "(PROPERTY_BIN_EXPR (PROPERTY_UNARY_EXPR not (NAME_REF a)) and (NAME_REF b))"},
      {"not a intersect b", "(PROPERTY_UNARY_EXPR not (PROPERTY_BIN_EXPR (NAME_REF a) intersect (NAME_REF b)))"},
      {"always a |-> b", "(PROPERTY_UNARY_EXPR always (PROPERTY_BIN_EXPR (NAME_REF a) |-> (NAME_REF b)))"},
  };
  check(cases, prop);
}

TEST(PropertyExpr, DelaysAndRepetitions) {
  const Case cases[] = {
      {"##1 a ##1 b",
       "(SEQUENCE_DELAY (SEQUENCE_DELAY (CYCLE_DELAY ## (LITERAL_EXPR 1)) (NAME_REF a)) "
       "(CYCLE_DELAY ## (LITERAL_EXPR 1)) (NAME_REF b))"},
      {"a ##[1:3] b",
       "(SEQUENCE_DELAY (NAME_REF a) (CYCLE_DELAY ## [ (LITERAL_EXPR 1) : (LITERAL_EXPR 3) ]) "
       "(NAME_REF b))"},
      {"a ##[0:$] b",
       "(SEQUENCE_DELAY (NAME_REF a) (CYCLE_DELAY ## [ (LITERAL_EXPR 0) : (NAME_REF $) ]) "
       "(NAME_REF b))"},
      {"a ##[*] b ##[+] c ##[2] d",
       "(SEQUENCE_DELAY (SEQUENCE_DELAY (SEQUENCE_DELAY (NAME_REF a) (CYCLE_DELAY ## [ * ]) "
       "(NAME_REF b)) (CYCLE_DELAY ## [ + ]) (NAME_REF c)) (CYCLE_DELAY ## [ (LITERAL_EXPR 2) ]) "
       "(NAME_REF d))"},
      {"##n a", "(SEQUENCE_DELAY (CYCLE_DELAY ## (NAME_REF n)) (NAME_REF a))"},
      // The delay binds tighter than every infix operator after it.
      {"##1 a |-> b",
       "(PROPERTY_BIN_EXPR (SEQUENCE_DELAY (CYCLE_DELAY ## (LITERAL_EXPR 1)) (NAME_REF a)) |-> "
       "(NAME_REF b))"},
      {"a[*2:$]", "(REPETITION (NAME_REF a) [ * (LITERAL_EXPR 2) : (NAME_REF $) ])"},
      {"a[->3]", "(REPETITION (NAME_REF a) [ -> (LITERAL_EXPR 3) ])"},
      {"a[=2]", "(REPETITION (NAME_REF a) [ = (LITERAL_EXPR 2) ])"},
      {"a[*]", "(REPETITION (NAME_REF a) [ * ])"},
      {"a[+]", "(REPETITION (NAME_REF a) [ + ])"},
      {"a[*2][->1]", "(REPETITION (REPETITION (NAME_REF a) [ * (LITERAL_EXPR 2) ]) [ -> (LITERAL_EXPR 1) ])"},
      {"a[*2", "(REPETITION (NAME_REF a) [ * (LITERAL_EXPR 2))"},
  };
  check(cases, prop);
}

TEST(PropertyExpr, PrefixForms) {
  const Case cases[] = {
      {"if (c) a else b", "(PROPERTY_IF if (PAREN_EXPR ( (NAME_REF c) )) (NAME_REF a) else (NAME_REF b))"},
      {"if (c) a", "(PROPERTY_IF if (PAREN_EXPR ( (NAME_REF c) )) (NAME_REF a))"},
      {"first_match(a ##1 b)",
       "(PROPERTY_UNARY_EXPR first_match (PROPERTY_PAREN ( (SEQUENCE_DELAY (NAME_REF a) "
       "(CYCLE_DELAY ## (LITERAL_EXPR 1)) (NAME_REF b)) )))"},
      {"strong(a) and weak(b)",
       "(PROPERTY_BIN_EXPR (PROPERTY_UNARY_EXPR strong (PROPERTY_PAREN ( (NAME_REF a) ))) and "
       "(PROPERTY_UNARY_EXPR weak (PROPERTY_PAREN ( (NAME_REF b) ))))"},
      {"s_eventually [2:5] a",
       "(PROPERTY_UNARY_EXPR s_eventually [ (LITERAL_EXPR 2) : (LITERAL_EXPR 5) ] (NAME_REF a))"},
      {"nexttime [2] a", "(PROPERTY_UNARY_EXPR nexttime [ (LITERAL_EXPR 2) ] (NAME_REF a))"},
      {"accept_on (rst) a", "(PROPERTY_UNARY_EXPR accept_on (PAREN_EXPR ( (NAME_REF rst) )) (NAME_REF a))"},
      {"sync_reject_on (rst) a or b",
       "(PROPERTY_UNARY_EXPR sync_reject_on (PAREN_EXPR ( (NAME_REF rst) )) (PROPERTY_BIN_EXPR "
       "(NAME_REF a) or (NAME_REF b)))"},
      // A clocking event after the leading one of a PROPERTY_SPEC is a
      // prefix form that takes the whole implication.
      {"a |-> @(e) b |=> c",
       "(PROPERTY_BIN_EXPR (NAME_REF a) |-> (CLOCKED_PROPERTY (EVENT_CONTROL @ (PAREN_EXPR ( "
       "(NAME_REF e) ))) (PROPERTY_BIN_EXPR (NAME_REF b) |=> (NAME_REF c))))"},
      {"not not a", "(PROPERTY_UNARY_EXPR not (PROPERTY_UNARY_EXPR not (NAME_REF a)))"},
      // A prefix form gets repetitions like any operand.
      {"first_match(a)[*2]",
       "(REPETITION (PROPERTY_UNARY_EXPR first_match (PROPERTY_PAREN ( (NAME_REF a) ))) [ * "
       "(LITERAL_EXPR 2) ])"},
  };
  check(cases, prop);
}

TEST(PropertyExpr, ParenthesisChoice) {
  const Case cases[] = {
      {"(a ##1 b)[*3]",
       "(REPETITION (PROPERTY_PAREN ( (SEQUENCE_DELAY (NAME_REF a) (CYCLE_DELAY ## "
       "(LITERAL_EXPR 1)) (NAME_REF b)) )) [ * (LITERAL_EXPR 3) ])"},
      {"(a && b) |-> c",
       "(PROPERTY_BIN_EXPR (PAREN_EXPR ( (BIN_EXPR (NAME_REF a) && (NAME_REF b)) )) |-> "
       "(NAME_REF c))"},
      {"(a[*2])", "(PROPERTY_PAREN ( (REPETITION (NAME_REF a) [ * (LITERAL_EXPR 2) ]) ))"},
      // A select at the top level is no repetition.
      {"(a[2]) |-> b",
       "(PROPERTY_BIN_EXPR (PAREN_EXPR ( (INDEX_EXPR (NAME_REF a) [ (LITERAL_EXPR 2) ]) )) |-> "
       "(NAME_REF b))"},
      // Property tokens nested in a call do not count.
      {"(f(a, b)) |-> c",
       "(PROPERTY_BIN_EXPR (PAREN_EXPR ( (CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG (NAME_REF a)) , "
       "(ARG (NAME_REF b)) ))) )) |-> (NAME_REF c))"},
      {"(a, x = 1)", "(PROPERTY_PAREN ( (NAME_REF a) , (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ))"},
      {"(a ##1 b, x++, y = 2)",
       "(PROPERTY_PAREN ( (SEQUENCE_DELAY (NAME_REF a) (CYCLE_DELAY ## (LITERAL_EXPR 1)) "
       "(NAME_REF b)) , (POSTFIX_EXPR (NAME_REF x) ++) , (ASSIGNMENT (NAME_REF y) = "
       "(LITERAL_EXPR 2)) ))"},
      // A group whose only content is another group is looked through.
      {"((a |-> b))", "(PROPERTY_PAREN ( (PROPERTY_PAREN ( (PROPERTY_BIN_EXPR (NAME_REF a) |-> (NAME_REF b)) )) ))"},
      {"not ((a ##1 b))",
       "(PROPERTY_UNARY_EXPR not (PROPERTY_PAREN ( (PROPERTY_PAREN ( (SEQUENCE_DELAY (NAME_REF a) "
       "(CYCLE_DELAY ## (LITERAL_EXPR 1)) (NAME_REF b)) )) )))"},
      {"(((a and b)))",
       "(PROPERTY_PAREN ( (PROPERTY_PAREN ( (PROPERTY_PAREN ( (PROPERTY_BIN_EXPR (NAME_REF a) and "
       "(NAME_REF b)) )) )) ))"},
      {"((a)) |-> b", "(PROPERTY_BIN_EXPR (PAREN_EXPR ( (PAREN_EXPR ( (NAME_REF a) )) )) |-> (NAME_REF b))"},
      // Two groups side by side are no wrapper: the comma decides.
      {"((a), b)", "(PROPERTY_PAREN ( (PAREN_EXPR ( (NAME_REF a) )) , (NAME_REF b) ))"},
      {"((a) and (b))",
       "(PROPERTY_PAREN ( (PROPERTY_BIN_EXPR (PAREN_EXPR ( (NAME_REF a) )) and (PAREN_EXPR ( "
       "(NAME_REF b) ))) ))"},
      {"(a) and ((b) || (c))",
       "(PROPERTY_BIN_EXPR (PAREN_EXPR ( (NAME_REF a) )) and (PAREN_EXPR ( (BIN_EXPR (PAREN_EXPR ( "
       "(NAME_REF b) )) || (PAREN_EXPR ( (NAME_REF c) ))) )))"},
  };
  check(cases, prop);
}

// What a property cannot take is left to its caller: an assertion whose
// closing parenthesis is not next fails and is kept as written.
TEST(PropertyExpr, MissingOperands) {
  const Case cases[] = {
      {"assert property (a |->);", "(SOURCE_FILE (VERBATIM assert property ( a |-> ) ;))"},
      {"assert property (always);", "(SOURCE_FILE (VERBATIM assert property ( always ) ;))"},
      {"assert property (strong);", "(SOURCE_FILE (VERBATIM assert property ( strong ) ;))"},
      {"assert property (a ##1);", "(SOURCE_FILE (VERBATIM assert property ( a ## 1 ) ;))"},
      {"assert property (not);", "(SOURCE_FILE (VERBATIM assert property ( not ) ;))"},
      {"assert property (if (c));", "(SOURCE_FILE (VERBATIM assert property ( if ( c ) ) ;))"},
  };
  check(cases, tree);
  // An `if` whose `else` has no operand keeps the `else`.
  EXPECT_EQ(prop("if (c) a else"), "(PROPERTY_IF if (PAREN_EXPR ( (NAME_REF c) )) (NAME_REF a) else)");
}

// Deep nests end in one verbatim operand and one warning, and the parse goes
// on after them.
TEST(PropertyExpr, NestingLimit) {
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"prefix",
       [] {
         std::string s;
         for (int i = 0; i < 400; ++i) s += "not ";
         return s + "a";
       }()},
      {"parentheses",
       [] {
         std::string s(400, '(');
         s += "a ##1 b";
         return s + std::string(400, ')');
       }()},
      {"right-assoc chain",
       [] {
         std::string s;
         for (int i = 0; i < 400; ++i) s += "a |-> ";
         return s + "b";
       }()},
  };
  for (const auto& c : cases) {
    Result r = run("sequence s; " + c.body + "; endsequence module m; endmodule");
    ASSERT_EQ(r.diagnostics.size(), 1u) << c.name;
    EXPECT_EQ(r.diagnostics[0].code.text(), "nested-too-deep") << c.name;
    EXPECT_NE(r.tree.find("(VERBATIM"), std::string::npos) << c.name;
    EXPECT_NE(r.tree.find("(MODULE_DECL module m ; endmodule)"), std::string::npos) << c.name;
  }
}

}  // namespace
