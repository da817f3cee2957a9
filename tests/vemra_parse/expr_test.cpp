// Expressions: binding powers, primaries and postfixes, literals, patterns
// and concatenations, ranges, delays, attributes and with-clauses. Each
// table runs one expression from the start of a snippet and shows the tokens
// it leaves for its caller after the tree.
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>

#include "harness.hpp"
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"

namespace {

using namespace vemra_parse;
using Tag = ParseContext::Tag;
using harness::Case;
using harness::Result;

// Runs expr::binary as the only rule through harness::direct and returns the tree plus
// diagnostics. The tree string is the rule's nodes followed by the tokens it left. min is the
// lowest binding power let in: 0 admits every binary operator. The tag sets the parse context,
// Item by default.
Result run_expr(const std::string& text, uint8_t min = 0, Tag tag = Tag::Item) {
  return harness::direct(
      text, [min](Parser& p) { expr::binary(p, min); }, tag);
}

// Tree only, for checks that ignore diagnostics.
std::string expr(const std::string& text) { return run_expr(text).tree; }

// Each row as one expression, which reports nothing.
void check(std::span<const Case> cases) {
  // check_clean compares each row's tree with its expected string and requires the row to report
  // nothing.
  harness::check_clean(cases, [](const std::string& in) { return run_expr(in); });
}

// The rows show `-` and `==` grouping left and `**`, `->` and `<->` grouping right. `||` binds
// tighter than `->`. A prefix minus binds tighter than `**`. The rows from "a + ;" on show that an
// operator with no operand after it, `=` and `=>` are left unconsumed.
TEST(Operators, BindingPowersAndAssociativity) {
  const Case cases[] = {
      {"a - b - c", "(BIN_EXPR (BIN_EXPR (NAME_REF a) - (NAME_REF b)) - (NAME_REF c))"},
      {"a ** b ** c", "(BIN_EXPR (NAME_REF a) ** (BIN_EXPR (NAME_REF b) ** (NAME_REF c)))"},
      {"a -> b -> c", "(BIN_EXPR (NAME_REF a) -> (BIN_EXPR (NAME_REF b) -> (NAME_REF c)))"},
      {"a <-> b -> c", "(BIN_EXPR (NAME_REF a) <-> (BIN_EXPR (NAME_REF b) -> (NAME_REF c)))"},
      {"a || b -> c", "(BIN_EXPR (BIN_EXPR (NAME_REF a) || (NAME_REF b)) -> (NAME_REF c))"},
      {"a == b != c", "(BIN_EXPR (BIN_EXPR (NAME_REF a) == (NAME_REF b)) != (NAME_REF c))"},
      // Every level of the table, weakest first: each binds tighter than the last.
      {"a || b && c | d ^ e & f == g < h << i + j * k",
       "(BIN_EXPR (NAME_REF a) || (BIN_EXPR (NAME_REF b) && (BIN_EXPR (NAME_REF c) | "
       "(BIN_EXPR (NAME_REF d) ^ (BIN_EXPR (NAME_REF e) & (BIN_EXPR (NAME_REF f) == "
       "(BIN_EXPR (NAME_REF g) < (BIN_EXPR (NAME_REF h) << (BIN_EXPR (NAME_REF i) + "
       "(BIN_EXPR (NAME_REF j) * (NAME_REF k)))))))))))"},
      {"a * b + c", "(BIN_EXPR (BIN_EXPR (NAME_REF a) * (NAME_REF b)) + (NAME_REF c))"},
      {"-a ** b", "(BIN_EXPR (UNARY_EXPR - (NAME_REF a)) ** (NAME_REF b))"},
      {"~&a", "(UNARY_EXPR ~& (NAME_REF a))"},
      {"!-a", "(UNARY_EXPR ! (UNARY_EXPR - (NAME_REF a)))"},
      {"--a", "(UNARY_EXPR -- (NAME_REF a))"},
      {"a--", "(POSTFIX_EXPR (NAME_REF a) --)"},
      {"a + (* k *) b", "(BIN_EXPR (NAME_REF a) + (ATTRIBUTES ( * (ATTRIBUTE_SPEC k) * )) (NAME_REF b))"},
      {"- (* k *) a", "(UNARY_EXPR - (ATTRIBUTES ( * (ATTRIBUTE_SPEC k) * )) (NAME_REF a))"},
      // What ends an expression is left to the caller.
      {"a + ;", "(NAME_REF a) + ;"},
      {"- ;", "- ;"},
      {"a = b", "(NAME_REF a) = b"},
      {"a => b", "(NAME_REF a) => b"},
      {"a b", "(NAME_REF a) b"},
      {"a + - ;", "(NAME_REF a) + - ;"},
      {"(a *)", "(PAREN_EXPR ( (NAME_REF a)) * )"},
      {"(a <= b)", "(PAREN_EXPR ( (BIN_EXPR (NAME_REF a) <= (NAME_REF b)) ))"},
  };
  check(cases);
}

// `?:` nests to the right in its else branch and binds looser than `&&&` but tighter than `->`. "a
// ? b : c -> d" puts the whole conditional under `->`. `inside` without a brace list ends after
// the keyword, leaving `b`. `matches` binds tighter than `&&`, and its right side may be a tagged
// or bind pattern.
TEST(Operators, ConditionalInsideDistAndMatches) {
  const Case cases[] = {
      {"a ? b : c ? d : e",
       "(TERNARY_EXPR (NAME_REF a) ? (NAME_REF b) : "
       "(TERNARY_EXPR (NAME_REF c) ? (NAME_REF d) : (NAME_REF e)))"},
      {"a &&& b ? c : d", "(TERNARY_EXPR (BIN_EXPR (NAME_REF a) &&& (NAME_REF b)) ? (NAME_REF c) : (NAME_REF d))"},
      {"a ? b : c &&& d", "(TERNARY_EXPR (NAME_REF a) ? (NAME_REF b) : (BIN_EXPR (NAME_REF c) &&& (NAME_REF d)))"},
      {"a ? b -> c : d", "(TERNARY_EXPR (NAME_REF a) ? (BIN_EXPR (NAME_REF b) -> (NAME_REF c)) : (NAME_REF d))"},
      {"a ? b : c -> d", "(BIN_EXPR (TERNARY_EXPR (NAME_REF a) ? (NAME_REF b) : (NAME_REF c)) -> (NAME_REF d))"},
      // Without `:` or its last operand the expression ends before the `?`,
      // which the caller then cannot take.
      {"a ? b", "(NAME_REF a) ? b"},
      {"a ? b :", "(NAME_REF a) ? b :"},
      {"a ? ;", "(NAME_REF a) ? ;"},
      {"a ? : c", "(TERNARY_EXPR (NAME_REF a) ? : (NAME_REF c))"},
      {"a inside b", "(INSIDE_EXPR (NAME_REF a) inside) b"},
      {"a inside {b} && c",
       "(BIN_EXPR (INSIDE_EXPR (NAME_REF a) inside (RANGE_LIST { (NAME_REF b) })) && (NAME_REF c))"},
      {"a dist {1 := 2, [3:4] :/ 1}",
       "(DIST_EXPR (NAME_REF a) dist (RANGE_LIST { (DIST_ITEM (LITERAL_EXPR 1) := (LITERAL_EXPR 2)) "
       ", (DIST_ITEM [ (LITERAL_EXPR 3) : (LITERAL_EXPR 4) ] :/ (LITERAL_EXPR 1)) }))"},
      {"x matches tagged Valid .v", "(BIN_EXPR (NAME_REF x) matches (TAGGED_EXPR tagged Valid (BIND_PATTERN . v)))"},
      {"x matches .*", "(BIN_EXPR (NAME_REF x) matches (BIND_PATTERN . *))"},
      {"x matches a && b", "(BIN_EXPR (BIN_EXPR (NAME_REF x) matches (NAME_REF a)) && (NAME_REF b))"},
      // Outside a pattern a bind pattern is no operand.
      {".v", ". v"},
      {"x matches ;", "(NAME_REF x) matches ;"},
  };
  check(cases);
}

TEST(Operators, CallerMinimumAndContext) {
  // A constraint passes 4 so that it builds the implication itself.
  EXPECT_EQ(run_expr("a -> b", 4).tree, "(NAME_REF a) -> b");
  EXPECT_EQ(run_expr("a ? b : c", 4).tree, "(TERNARY_EXPR (NAME_REF a) ? (NAME_REF b) : (NAME_REF c))");
  // A bins item takes `matches` itself.
  EXPECT_EQ(run_expr("a matches b", 0, Tag::CoverageItem).tree, "(NAME_REF a) matches b");
  // The pattern flag is back to what it was after the pattern.
  EXPECT_EQ(expr("(x matches .v) + .w"), "(PAREN_EXPR ( (BIN_EXPR (NAME_REF x) matches (BIND_PATTERN . v)) )) + . w");
}

TEST(Operators, NestingLimit) {
  // Prefix operators nest: past 256 open nodes the rest is one operand kept
  // as written, reported once, and the parse goes on to the `;`.
  std::string text;
  // 300 prefix minus signs would nest 300 UNARY_EXPR nodes, past the 256 limit. The operand from
  // the overflow point on becomes one VERBATIM node with a single finding.
  for (int i = 0; i < 300; ++i) text += "- ";
  Result d = run_expr(text + "a ; b");
  ASSERT_EQ(d.diagnostics.size(), 1u);
  EXPECT_EQ(d.diagnostics[0].code.text(), "nested-too-deep");
  EXPECT_EQ(d.diagnostics[0].message, "nested more than 256 deep");
  EXPECT_NE(d.tree.find("(VERBATIM - "), std::string::npos);
  // The last four characters " ; b" are the leftover tokens, so the kept operand ends before the
  // `;`.
  EXPECT_EQ(d.tree.substr(d.tree.size() - 4), " ; b");

  // A left-associative chain adds no open nodes, however long it is.
  std::string chain = "a0";
  // Builds a0 + a1 + … + a2999. The chain grows on its left side, so the number of open markers
  // stays small however long it is. No finding is reported, no VERBATIM appears, and the `;` is
  // left for the caller.
  for (int i = 1; i < 3000; ++i) chain += " + a" + std::to_string(i);
  d = run_expr(chain + " ;");
  EXPECT_TRUE(d.diagnostics.empty());
  EXPECT_EQ(d.tree.substr(d.tree.size() - 2), " ;");
  EXPECT_EQ(d.tree.find("(VERBATIM"), std::string::npos);
}

// The rows show names such as `$`, system names and escaped identifiers, where the trailing space
// belongs to the token. They also show `this`, `super`, `null` and three uses of `new`, and casts
// with a type, size or name before the apostrophe. `int x` and `type x` yield no expression at
// all. An unclosed `(a` keeps PAREN_EXPR without its `)`. The `tagged` forms give the member's
// operand its postfixes.
TEST(Primaries, NamesLiteralsAndOperands) {
  const Case cases[] = {
      {"$", "(NAME_REF $)"},
      {"$time", "(NAME_REF $time)"},
      {"\\esc ", "(NAME_REF \\esc )"},
      {"this.x", "(FIELD_EXPR (NAME_REF this) . x)"},
      {"super.new(1)", "(CALL_EXPR (FIELD_EXPR (NAME_REF super) . new) (ARG_LIST ( (ARG (LITERAL_EXPR 1)) )))"},
      {"null", "(NAME_REF null)"},
      {"new(1)", "(CALL_EXPR (NAME_REF new) (ARG_LIST ( (ARG (LITERAL_EXPR 1)) )))"},
      {"new x", "(COPY_EXPR new (NAME_REF x))"},
      {"new [4]", "(INDEX_EXPR (NAME_REF new) [ (LITERAL_EXPR 4) ])"},
      {"int'(x)", "(CAST_EXPR (NAME_REF int) ' (PAREN_EXPR ( (NAME_REF x) )))"},
      {"8'(x)", "(CAST_EXPR (LITERAL_EXPR 8) ' (PAREN_EXPR ( (NAME_REF x) )))"},
      {"t'(x)", "(CAST_EXPR (NAME_REF t) ' (PAREN_EXPR ( (NAME_REF x) )))"},
      {"int x", "int x"},
      {"type(x)", "(TYPE_REFERENCE type ( (NAME_REF x) ))"},
      {"type(int) == t", "(BIN_EXPR (TYPE_REFERENCE type ( (TYPE_REF int) )) == (NAME_REF t))"},
      {"type x", "type x"},
      {"(a = b)", "(PAREN_EXPR ( (ASSIGNMENT (NAME_REF a) = (NAME_REF b)) ))"},
      {"(a += )", "(PAREN_EXPR ( (ASSIGNMENT (NAME_REF a) +=) ))"},
      {"(1:2:3)", "(PAREN_EXPR ( (LITERAL_EXPR 1) : (LITERAL_EXPR 2) : (LITERAL_EXPR 3) ))"},
      {"(a", "(PAREN_EXPR ( (NAME_REF a))"},
      {"tagged Valid", "(TAGGED_EXPR tagged Valid)"},
      {"tagged", "(TAGGED_EXPR tagged)"},
      // The member's operand takes its postfixes; the tagged expression none.
      {"tagged Valid a[0]", "(TAGGED_EXPR tagged Valid (INDEX_EXPR (NAME_REF a) [ (LITERAL_EXPR 0) ]))"},
      {"tagged Valid (1) + 2",
       "(BIN_EXPR (TAGGED_EXPR tagged Valid (PAREN_EXPR ( (LITERAL_EXPR 1) ))) + (LITERAL_EXPR 2))"},
      {"`FOO(1, (a, b)) + a",
       "(BIN_EXPR (NAME_REF (MACRO_CALL `FOO (MACRO_ARG_LIST ( (MACRO_ARG 1) , "
       "(MACRO_ARG ( a , b )) )))) + (NAME_REF a))"},
  };
  check(cases);
}

// Postfixes nest left to right. `[*`, `[->`, `[=` and `[+]` are left for the property grammar, but
// `[+1]` is a select with a unary plus. `and` and `or` after `.` become member names. `.*`, `::`
// before a macro, a `#` delay and a spaced `'` are not taken. `#(…)` after a name is a parameter
// list. A `with` needs brackets or parentheses.
TEST(Primaries, PostfixChains) {
  const Case cases[] = {
      {"a.b[1](x)",
       "(CALL_EXPR (INDEX_EXPR (FIELD_EXPR (NAME_REF a) . b) [ (LITERAL_EXPR 1) ]) "
       "(ARG_LIST ( (ARG (NAME_REF x)) )))"},
      {"a[i +: 4]", "(INDEX_EXPR (NAME_REF a) [ (NAME_REF i) +: (LITERAL_EXPR 4) ])"},
      {"a[7:0]", "(INDEX_EXPR (NAME_REF a) [ (LITERAL_EXPR 7) : (LITERAL_EXPR 0) ])"},
      {"a[1", "(INDEX_EXPR (NAME_REF a) [ (LITERAL_EXPR 1))"},
      // Sequence repetitions are the property grammar's.
      {"a[*2]", "(NAME_REF a) [ * 2 ]"},
      {"a[->1]", "(NAME_REF a) [ -> 1 ]"},
      {"a[=1]", "(NAME_REF a) [ = 1 ]"},
      {"a[+]", "(NAME_REF a) [ + ]"},
      {"a[+1]", "(INDEX_EXPR (NAME_REF a) [ (UNARY_EXPR + (LITERAL_EXPR 1)) ])"},
      {"a.b::c", "(SCOPE_EXPR (FIELD_EXPR (NAME_REF a) . b) :: c)"},
      {"q.and.or", "(FIELD_EXPR (FIELD_EXPR (NAME_REF q) . and) . or)"},
      {"p::new", "(SCOPE_EXPR (NAME_REF p) :: new)"},
      {"a. ;", "(FIELD_EXPR (NAME_REF a) .) ;"},
      {"a.*", "(NAME_REF a) . *"},
      {"a.`M", "(FIELD_EXPR (NAME_REF a) . (MACRO_CALL `M))"},
      {"a::`M", "(SCOPE_EXPR (NAME_REF a) ::) `M"},
      {"C#(8)::x", "(SCOPE_EXPR (CALL_EXPR (NAME_REF C) # (ARG_LIST ( (ARG (LITERAL_EXPR 8)) ))) :: x)"},
      {"a #5", "(NAME_REF a) # 5"},
      {"a ' x", "(NAME_REF a) ' x"},
      {"T'{a, b}",
       "(ASSIGNMENT_PATTERN (NAME_REF T) '{ (PATTERN_ITEM (NAME_REF a)) , "
       "(PATTERN_ITEM (NAME_REF b)) })"},
      {"q.find(x) with (x > 1)",
       "(CALL_EXPR (CALL_EXPR (FIELD_EXPR (NAME_REF q) . find) (ARG_LIST ( (ARG (NAME_REF x)) ))) "
       "(WITH_CLAUSE with (PAREN_EXPR ( (BIN_EXPR (NAME_REF x) > (LITERAL_EXPR 1)) ))))"},
      {"a with b", "(NAME_REF a) with b"},
      {"a++ + b", "(BIN_EXPR (POSTFIX_EXPR (NAME_REF a) ++) + (NAME_REF b))"},
  };
  check(cases);
}

TEST(Primaries, PostfixChainStopsAtTheBound) {
  // A foreach header: the loop variables' brackets are no select.
  Result d = harness::direct(
      "a.b [i]",
      [](Parser& p) {
        std::optional<Completed> o = expr::primary(p);
        ASSERT_TRUE(o);
        // The bound is two positions past the primary. The result shows `.` and `b` taken and the
        // bracket left, as a foreach header needs.
        expr::postfixes(p, *o, p.pos() + 2);
      },
      Tag::Statement);
  EXPECT_EQ(d.tree, "(FIELD_EXPR (NAME_REF a) . b) [ i ]");
}

// An empty slot becomes an empty ARG, whether it comes before or after a comma. Named arguments
// may carry a parenthesized value, an empty pair, nothing, or `.*`. Types are accepted as
// arguments. An argument that does not end at `,` or `)` becomes VERBATIM up to the next comma.
TEST(Primaries, Arguments) {
  const Case cases[] = {
      {"f()", "(CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG) )))"},
      {"f(a, )", "(CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG (NAME_REF a)) , (ARG) )))"},
      {"f(, a)", "(CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG) , (ARG (NAME_REF a)) )))"},
      {"f(.n(e), .n(), .n, .*)",
       "(CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG . n (PAREN_EXPR ( (NAME_REF e) ))) , "
       "(ARG . n (PAREN_EXPR ( ))) , (ARG . n) , (ARG . *) )))"},
      {"f(.n(int))", "(CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG . n (PAREN_EXPR ( (TYPE_REF int) ))) )))"},
      {"f(int, logic [1:0])",
       "(CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG (TYPE_REF int)) , (ARG (TYPE_REF logic "
       "(DIMENSION [ (LITERAL_EXPR 1) : (LITERAL_EXPR 0) ]))) )))"},
      {"f((* a *) x)",
       "(CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG (ATTRIBUTES ( * (ATTRIBUTE_SPEC a) * )) "
       "(NAME_REF x)) )))"},
      {"f(`M, b)",
       "(CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG (NAME_REF (MACRO_CALL `M))) , "
       "(ARG (NAME_REF b)) )))"},
      // An argument that does not end at `,` or `)` is kept as written up to
      // the next comma; the rest of the list is parsed.
      {"f(a b, c)", "(CALL_EXPR (NAME_REF f) (ARG_LIST ( (VERBATIM a b) , (ARG (NAME_REF c)) )))"},
      {"f(a", "(CALL_EXPR (NAME_REF f) (ARG_LIST ( (VERBATIM a)))"},
  };
  check(cases);
}

// Size and base may be separated by space. Digits that touch the previous digits join the literal:
// `'h 3ab` joins `3` and `ab`. A space or comment between them ends it. `?` counts as a digit, yet
// "4'b 1 ? a : b" is a conditional because `1` and `?` do not touch. A macro call may stand in for
// the digits.
TEST(Literals, Numbers) {
  const Case cases[] = {
      {"42", "(LITERAL_EXPR 42)"},
      {"8'hFF", "(LITERAL_EXPR 8 'hFF)"},
      {"8 'hFF", "(LITERAL_EXPR 8 'hFF)"},
      {"'hFF", "(LITERAL_EXPR 'hFF)"},
      {"'h FF", "(LITERAL_EXPR 'h FF)"},
      {"'h 3ab", "(LITERAL_EXPR 'h 3 ab)"},
      {"'h 3 ab", "(LITERAL_EXPR 'h 3) ab"},
      {"'h 3/*c*/ab", "(LITERAL_EXPR 'h 3) ab"},
      {"'b_1", "(LITERAL_EXPR 'b _1)"},
      // White space may stand before digits of every form, `?` included;
      // digits that touch come together.
      {"2'b ?1", "(LITERAL_EXPR 2 'b ? 1)"},
      {"4'b 1?0?", "(LITERAL_EXPR 4 'b 1 ? 0 ?)"},
      {"4'b ?? : 0", "(LITERAL_EXPR 4 'b ? ?) : 0"},
      {"4'b 1 ? a : b", "(TERNARY_EXPR (LITERAL_EXPR 4 'b 1) ? (NAME_REF a) : (NAME_REF b))"},
      {"8'h`V", "(LITERAL_EXPR 8 'h (MACRO_CALL `V))"},
      {"-8'd6", "(UNARY_EXPR - (LITERAL_EXPR 8 'd6))"},
      {"'0", "(LITERAL_EXPR '0)"},
      {"1.5", "(LITERAL_EXPR 1.5)"},
      {"10ns", "(LITERAL_EXPR 10ns)"},
      {"1step", "(LITERAL_EXPR 1step)"},
      {"\"s\"", "(LITERAL_EXPR \"s\")"},
  };
  check(cases);
}

TEST(Literals, BaseWithoutDigits) {
  const struct {
    const char* in;
    const char* tree;
    // Byte offset where the base token starts, e.g. in "x + 'h ;" the `'h` begins after "x + ", at
    // 4. It is 2 bytes long, so the expected span is 4 to 6.
    uint32_t base;  // offset of the base token
  } cases[] = {
      {"4'b;", "(LITERAL_EXPR 4 'b) ;", 1},
      {"4'b", "(LITERAL_EXPR 4 'b)", 1},
      // The sign goes before the whole number: this is 8'd minus 6.
      {"8'd-6", "(BIN_EXPR (LITERAL_EXPR 8 'd) - (LITERAL_EXPR 6))", 1},
      {"x + 'h ;", "(BIN_EXPR (NAME_REF x) + (LITERAL_EXPR 'h)) ;", 4},
  };
  for (const auto& c : cases) {
    Result d = run_expr(c.in);
    EXPECT_EQ(d.tree, c.tree) << c.in;
    ASSERT_EQ(d.diagnostics.size(), 1u) << c.in;
    EXPECT_EQ(d.diagnostics[0].code.text(), "base-without-digits");
    EXPECT_EQ(d.diagnostics[0].message, "a number's base takes its digits");
    // Every row reports base-without-digits on the base token alone. In "4'b;" that is `'b`, bytes
    // 1 to 3.
    EXPECT_EQ(d.diagnostics[0].span.start, c.base) << c.in;
    EXPECT_EQ(d.diagnostics[0].span.end, c.base + 2) << c.in;
  }
  // A declaration that fails after the literal takes the finding back with
  // its rollback; the item is kept as written.
  harness::Result r = harness::run("parameter P = 4'b = ;");
  EXPECT_EQ(r.tree, "(SOURCE_FILE (VERBATIM parameter P = 4 'b = ;))");
  EXPECT_TRUE(r.diagnostics.empty());
}

// "{2{a}, b}" shows that a replication ends after its inner concatenation and leaves `, b }` for
// the caller. "'{a b}" ends the pattern item at `a` and leaves `b }`. Stream operators take an
// optional slice, a type or a number, before the braced operands. Empty items in an assignment
// pattern become empty PATTERN_ITEMs.
TEST(Literals, ConcatenationsAndPatterns) {
  const Case cases[] = {
      {"{}", "(CONCAT_EXPR { })"},
      {"{a, }", "(CONCAT_EXPR { (NAME_REF a) , })"},
      {"{a, b, c}", "(CONCAT_EXPR { (NAME_REF a) , (NAME_REF b) , (NAME_REF c) })"},
      {"{a", "(CONCAT_EXPR { (NAME_REF a))"},
      {"{2{a, b}}", "(REPLICATION_EXPR { (LITERAL_EXPR 2) (CONCAT_EXPR { (NAME_REF a) , (NAME_REF b) }) })"},
      {"{2{a}, b}", "(REPLICATION_EXPR { (LITERAL_EXPR 2) (CONCAT_EXPR { (NAME_REF a) })) , b }"},
      {"{<<{a, b}}", "(STREAM_EXPR { << (CONCAT_EXPR { (NAME_REF a) , (NAME_REF b) }) })"},
      {"{>> byte {x}}", "(STREAM_EXPR { >> (TYPE_REF byte) (CONCAT_EXPR { (NAME_REF x) }) })"},
      {"{<< 8 {x}}", "(STREAM_EXPR { << (LITERAL_EXPR 8) (CONCAT_EXPR { (NAME_REF x) }) })"},
      {"{<< {x with [0 +: 4]}}",
       "(STREAM_EXPR { << (CONCAT_EXPR { (CALL_EXPR (NAME_REF x) (WITH_CLAUSE with [ "
       "(LITERAL_EXPR 0) +: (LITERAL_EXPR 4) ])) }) })"},
      {"'{a: 1, default: 0}",
       "(ASSIGNMENT_PATTERN '{ (PATTERN_ITEM (NAME_REF a) : (LITERAL_EXPR 1)) , "
       "(PATTERN_ITEM (NAME_REF default) : (LITERAL_EXPR 0)) })"},
      {"'{int: 0}", "(ASSIGNMENT_PATTERN '{ (PATTERN_ITEM (NAME_REF int) : (LITERAL_EXPR 0)) })"},
      {"'{3{1'b0}}",
       "(ASSIGNMENT_PATTERN '{ (PATTERN_ITEM (REPLICATION_EXPR (LITERAL_EXPR 3) "
       "(CONCAT_EXPR { (LITERAL_EXPR 1 'b0) }))) })"},
      {"'{}", "(ASSIGNMENT_PATTERN '{ })"},
      {"'{, a}", "(ASSIGNMENT_PATTERN '{ (PATTERN_ITEM) , (PATTERN_ITEM (NAME_REF a)) })"},
      {"'{a b}", "(ASSIGNMENT_PATTERN '{ (PATTERN_ITEM (NAME_REF a))) b }"},
      {"'{a:}", "(ASSIGNMENT_PATTERN '{ (PATTERN_ITEM (NAME_REF a) :) })"},
  };
  check(cases);
}

// Range lists accept plain values, `[lo:hi]` ranges and `+/-` or `+%-` tolerance ranges. A `:=`
// weight outside a dist is left for the caller, and an empty first dist item closes the list.
// `with` takes a parenthesized expression, a constraint block, both, or a bracketed range.
// `binsof` may stand alone, with `intersect` and as an operand of `&&` and `!`.
TEST(Ranges, AttributesRangeListsAndWithClauses) {
  const Case cases[] = {
      {"x inside {1, [2:5], [7 +/- 1], [1 +%- 2]}",
       "(INSIDE_EXPR (NAME_REF x) inside (RANGE_LIST { (LITERAL_EXPR 1) , [ (LITERAL_EXPR 2) : "
       "(LITERAL_EXPR 5) ] , [ (LITERAL_EXPR 7) +/- (LITERAL_EXPR 1) ] , [ (LITERAL_EXPR 1) +%- "
       "(LITERAL_EXPR 2) ] }))"},
      {"x dist {0 := 1, [1:3] :/ 4, default :/ 1}",
       "(DIST_EXPR (NAME_REF x) dist (RANGE_LIST { (DIST_ITEM (LITERAL_EXPR 0) := (LITERAL_EXPR 1)) "
       ", (DIST_ITEM [ (LITERAL_EXPR 1) : (LITERAL_EXPR 3) ] :/ (LITERAL_EXPR 4)) , "
       "(DIST_ITEM (NAME_REF default) :/ (LITERAL_EXPR 1)) }))"},
      // A dist item where no dist is: the weight is left to the caller.
      {"x inside {a := 1}", "(INSIDE_EXPR (NAME_REF x) inside (RANGE_LIST { (NAME_REF a))) := 1 }"},
      {"x dist {, 1}", "(DIST_EXPR (NAME_REF x) dist (RANGE_LIST {)) , 1 }"},
      {"x inside {a", "(INSIDE_EXPR (NAME_REF x) inside (RANGE_LIST { (NAME_REF a)))"},
      {"q.sum() with (item * 2)",
       "(CALL_EXPR (CALL_EXPR (FIELD_EXPR (NAME_REF q) . sum) (ARG_LIST ( (ARG) ))) "
       "(WITH_CLAUSE with (PAREN_EXPR ( (BIN_EXPR (NAME_REF item) * (LITERAL_EXPR 2)) ))))"},
      {"randomize() with {x < 3;}",
       "(CALL_EXPR (CALL_EXPR (NAME_REF randomize) (ARG_LIST ( (ARG) ))) (WITH_CLAUSE with "
       "(CONSTRAINT_BLOCK { (CONSTRAINT_EXPR (BIN_EXPR (NAME_REF x) < (LITERAL_EXPR 3)) ;) })))"},
      {"randomize(a) with (a) {}",
       "(CALL_EXPR (CALL_EXPR (NAME_REF randomize) (ARG_LIST ( (ARG (NAME_REF a)) ))) "
       "(WITH_CLAUSE with (PAREN_EXPR ( (NAME_REF a) )) (CONSTRAINT_BLOCK { })))"},
      {"s with [0 +: 4]", "(CALL_EXPR (NAME_REF s) (WITH_CLAUSE with [ (LITERAL_EXPR 0) +: (LITERAL_EXPR 4) ]))"},
      {"!binsof(a) intersect {[0:3]}",
       "(UNARY_EXPR ! (BINSOF_EXPR binsof ( (NAME_REF a) ) intersect (RANGE_LIST { [ "
       "(LITERAL_EXPR 0) : (LITERAL_EXPR 3) ] })))"},
      {"binsof(a.b) && binsof(c)",
       "(BIN_EXPR (BINSOF_EXPR binsof ( (FIELD_EXPR (NAME_REF a) . b) )) && "
       "(BINSOF_EXPR binsof ( (NAME_REF c) )))"},
      {"binsof", "(BINSOF_EXPR binsof)"},
  };
  check(cases);
}

TEST(Ranges, AttributeInstances) {
  const Case cases[] = {
      {"(* full_case, parallel_case *)",
       "(ATTRIBUTES ( * (ATTRIBUTE_SPEC full_case) , (ATTRIBUTE_SPEC parallel_case) * ))"},
      {"(* a = 1 *) (* b *)",
       "(ATTRIBUTES ( * (ATTRIBUTE_SPEC a = (LITERAL_EXPR 1)) * )) "
       "(ATTRIBUTES ( * (ATTRIBUTE_SPEC b) * ))"},
      {"(* weight = 2 * 3 *)",
       "(ATTRIBUTES ( * (ATTRIBUTE_SPEC weight = (BIN_EXPR (LITERAL_EXPR 2) * (LITERAL_EXPR 3))) "
       "* ))"},
      {"(* *)", "(ATTRIBUTES ( * * ))"},
      {"(* a, *)", "(ATTRIBUTES ( * (ATTRIBUTE_SPEC a) , * ))"},
      {"(* begin *)", "(ATTRIBUTES ( * (ATTRIBUTE_SPEC begin) * ))"},
      {"(* a ; b", "(ATTRIBUTES ( * (ATTRIBUTE_SPEC a)) ; b"},
      {"(* a", "(ATTRIBUTES ( * (ATTRIBUTE_SPEC a))"},
      {"(* ) x", "(ATTRIBUTES ( * (ATTRIBUTE_SPEC)) ) x"},
  };
  // Runs expr::attributes alone. A keyword such as `begin` is accepted as an attribute name. An
  // unterminated instance stops at `;` or `)` and leaves the rest.
  harness::check(cases, [](const std::string& in) { return harness::direct(in, expr::attributes, Tag::Item).tree; });
}

TEST(Ranges, DelayValues) {
  const Case cases[] = {
      {"5 x", "(LITERAL_EXPR 5) x"},
      {"1.5ns", "(LITERAL_EXPR 1.5ns)"},
      {"1step", "(LITERAL_EXPR 1step)"},
      {"WIDTH", "(NAME_REF WIDTH)"},
      {"top.u1.d", "(FIELD_EXPR (FIELD_EXPR (NAME_REF top) . u1) . d)"},
      {"p::D", "(SCOPE_EXPR (NAME_REF p) :: D)"},
      {"a[1].b", "(FIELD_EXPR (INDEX_EXPR (NAME_REF a) [ (LITERAL_EXPR 1) ]) . b)"},
      {"a[1]", "(NAME_REF a) [ 1 ]"},
      {"a+1", "(NAME_REF a) + 1"},
      {"a(1)", "(NAME_REF a) ( 1 )"},
      {"a.begin", "(NAME_REF a) . begin"},
      {"$t.x", "(FIELD_EXPR (NAME_REF $t) . x)"},
      {"$t (x)", "(NAME_REF $t) ( x )"},
      {"(1)", "( 1 )"},
  };
  // A delay value takes a literal, a name, or a chain of `.` members and `::` scopes. A select
  // counts only when a member follows it: `a[1].b` is taken, `a[1]` leaves its brackets.
  // Operators, call parentheses, a keyword after `.`, and a parenthesized value are all left for
  // the caller.
  harness::check(cases, [](const std::string& in) {
    return harness::direct(
               in, [](Parser& p) { expr::delay_value(p); }, Tag::Item)
        .tree;
  });
}

TEST(Ranges, ValueRange) {
  // value_range takes one bracketed range and stops, leaving `x`.
  Result d = harness::direct("[1 +/- 2] x", expr::value_range, Tag::Item);
  EXPECT_EQ(d.tree, "[ (LITERAL_EXPR 1) +/- (LITERAL_EXPR 2) ] x");
  // Unclosed: the rule stops after the low bound without its `]`.
  d = harness::direct("[a", expr::value_range, Tag::Item);
  EXPECT_EQ(d.tree, "[ (NAME_REF a)");
}

}  // namespace

namespace {

// Through the full parse, the chain builds without the expression grammar's limit. The tree
// builder has its own depth limit, 2048 by the expected message, and 2,999 nested BIN_EXPRs exceed
// it. One finding is reported, and the root's text still equals the input.
TEST(Operators, LongChainThroughTheTreeBuilder) {
  // 3,000 operands nest 2,999 BIN_EXPR nodes deep: the tree keeps the text
  // and the builder's depth limit is reported once.
  std::string text = "parameter P = a0";
  for (int i = 1; i < 3000; ++i) text += " + a" + std::to_string(i);
  text += ";\n";
  vemra_preproc::session::Session session;
  vemra_text::span::SourceId id = session.add("t.sv", text);
  Parsed parsed = parse(session, id, {});
  EXPECT_EQ(parsed.root().text(), text);
  ASSERT_EQ(parsed.diagnostics.size(), 1u);
  EXPECT_EQ(parsed.diagnostics[0].code.text(), "nested-too-deep");
  EXPECT_EQ(parsed.diagnostics[0].message, "nested more than 2048 deep");
}

}  // namespace

namespace {

TEST(Literals, DigitsJoinInPreprocessedText) {
  // In preprocessed text a number's pieces join only when no separator
  // stands between them, as in a file they join only when they touch.
  using vemra_parse::source::Piece;
  using vemra_syntax::SyntaxKind;
  // The static counter gives each piece consecutive byte offsets, across calls and both loop
  // rounds: "parameter" covers 0 to 9 and the space moves the counter to 10. Whitespace becomes a
  // separator with no span, and every other piece becomes a token spanning its text.
  auto piece = [](std::string_view text, SyntaxKind kind) {
    static uint32_t at = 0;
    uint32_t start = at;
    at += static_cast<uint32_t>(text.size());
    if (kind == SyntaxKind::WHITESPACE) return Piece::separator(text);
    return Piece::token(vemra_text::span::Span{vemra_text::span::SourceId{0}, start, at}, text, kind);
  };
  for (bool separated : {false, true}) {
    std::vector<Piece> pieces = {piece("parameter", SyntaxKind::PARAMETER_KW),
                                 piece(" ", SyntaxKind::WHITESPACE),
                                 piece("P", SyntaxKind::IDENT),
                                 piece("=", SyntaxKind::EQ),
                                 piece("'h", SyntaxKind::INT_BASE),
                                 piece(" ", SyntaxKind::WHITESPACE),
                                 piece("3", SyntaxKind::INT_LITERAL)};
    // Only the second round puts a separator between `3` and `ab`.
    if (separated) pieces.push_back(piece(" ", SyntaxKind::WHITESPACE));
    pieces.push_back(piece("ab", SyntaxKind::IDENT));
    pieces.push_back(piece(";", SyntaxKind::SEMICOLON));
    // Builds the tree from the piece list instead of from source text.
    Parsed parsed = parse_pieces(pieces);
    std::string literal, verbatim;
    // Preorder walk on entry; the text of the last LITERAL_EXPR and VERBATIM entered is kept. An
    // empty string means none was found.
    for (const auto& ev : parsed.root().preorder()) {
      if (ev.enter() && ev.item.kind() == SyntaxKind::LITERAL_EXPR) literal = ev.item.text();
      if (ev.enter() && ev.item.kind() == SyntaxKind::VERBATIM) verbatim = ev.item.text();
    }
    // Apart, the literal ends before `ab`, which then leaves the declaration
    // without its `;`: it is kept as written.
    EXPECT_EQ(literal, separated ? "" : "'h 3ab");
    // Pieces join with no added spacing, so the text is "parameter P='h 3ab;" joined and
    // "parameter P='h 3 ab;" apart. Apart, the whole declaration is VERBATIM and no LITERAL_EXPR
    // exists.
    EXPECT_EQ(verbatim, separated ? "parameter P='h 3 ab;" : "");
    EXPECT_EQ(parsed.root().text(), separated ? "parameter P='h 3 ab;" : "parameter P='h 3ab;");
  }
}

}  // namespace

namespace {

// Operators, literals, lists and declarations in any order: the parse ends,
// no marker is left open and the tree holds the input exactly.
TEST(Operators, DeclarativeTokenSoupRoundTrips) {
  // A fixed seed makes every run produce the same inputs, so a failing round can be replayed.
  std::mt19937 rng(7);
  const char* words[] = {
      "(",       ")",       "[",        "]",         "{",       "}",        "'{",        "#",          "#(",
      ",",       ";",       ":",        "::",        ".",       ".*",       "(*",        "*)",         "*",
      "**",      "?",       "=",        "+",         "-",       "--",       "'",         "'h",         "4'b",
      "3",       "ab",      "1.5",      "`M",        "`F(",     "inside",   "dist",      ":=",         "matches",
      "tagged",  "with",    "new",      "type",      "int",     "logic",    "signed",    "wire",       "enum",
      "struct",  "packed",  "virtual",  "interface", "input",   "output",   "parameter", "localparam", "let",
      "typedef", "nettype", "import",   "bind",      "modport", "timeunit", "clocking",  "binsof",     "intersect",
      "{<<",     "foo u (", "module m", "endmodule", "\n"};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    // 0 to 59 words per round, so empty input is among the cases.
    int n = static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
      text += words[rng() % std::size(words)];
      // A space after each word keeps neighbours from fusing into other tokens, e.g. "-" then "-"
      // into "--".
      text += ' ';
    }
    vemra_preproc::session::Session session;
    vemra_text::span::SourceId id = session.add("t.sv", text);
    Parsed parsed = parse(session, id, {});
    // ASSERT stops at the first round whose tree text differs from the input.
    ASSERT_EQ(parsed.root().text(), text);
  }
}

}  // namespace
