// Covergroups: headers and coverage events, coverpoints, crosses, bins with
// their values and transitions, and what falls back to statements or
// verbatim runs.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using namespace vemra_parse::harness;

// The tree of the coverage items of a covergroup with no header beyond its
// name; the whole tree when the covergroup did not come out as expected.
std::string items(const std::string& body) {
  return within_clean("covergroup cg; " + body + " endgroup", "(SOURCE_FILE (COVERGROUP_DECL covergroup cg ; ",
                      " endgroup))");
}

TEST(Covergroup, Headers) {
  const Case cases[] = {
      {"covergroup cg @(posedge clk); coverpoint a; endgroup",
       "(SOURCE_FILE (COVERGROUP_DECL covergroup cg (EVENT_CONTROL @ (PAREN_EXPR ( posedge "
       "(NAME_REF clk) ))) ; (COVERPOINT coverpoint (NAME_REF a) ;) endgroup))"},
      {"covergroup cg; endgroup : cg", "(SOURCE_FILE (COVERGROUP_DECL covergroup cg ; endgroup : cg))"},
      {"covergroup cg with function sample(int x); endgroup",
       "(SOURCE_FILE (COVERGROUP_DECL covergroup cg with function sample (PORT_LIST ( (PORT "
       "(TYPE_REF int) (DECLARATOR x)) )) ; endgroup))"},
      {"covergroup cg (ref int v) @@(begin f); endgroup",
       "(SOURCE_FILE (COVERGROUP_DECL covergroup cg (PORT_LIST ( (PORT ref (TYPE_REF int) "
       "(DECLARATOR v)) )) @@ (PAREN_EXPR ( (VERBATIM begin f) )) ; endgroup))"},
      {"class c; covergroup extends base; endgroup endclass",
       "(SOURCE_FILE (CLASS_DECL class c ; (COVERGROUP_DECL covergroup extends base ; endgroup) "
       "endclass))"},
      // The body's context ends with the covergroup.
      {"module m; covergroup cg; endgroup assign z = 3; endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (COVERGROUP_DECL covergroup cg ; endgroup) "
       "(CONTINUOUS_ASSIGN assign (ASSIGNMENT (NAME_REF z) = (LITERAL_EXPR 3)) ;) endmodule))"},
      // An incomplete header or a missing endgroup loses the whole covergroup.
      {"covergroup; endgroup", "(SOURCE_FILE (VERBATIM covergroup ; endgroup))"},
      {"covergroup cg coverpoint a; endgroup", "(SOURCE_FILE (VERBATIM covergroup cg coverpoint a ; endgroup))"},
  };
  check(cases, tree);
}

TEST(Covergroup, UnclosedAtEndOfFile) {
  Result r = run("covergroup cg;\n  coverpoint a { bins x = {1}; }\n");
  EXPECT_EQ(r.tree, "(SOURCE_FILE (VERBATIM covergroup cg ; coverpoint a { bins x = { 1 } ; }))");
  ASSERT_EQ(r.diagnostics.size(), 1u);
  EXPECT_EQ(r.diagnostics[0].code.text(), "unclosed-at-end-of-file");
  EXPECT_EQ(r.diagnostics[0].message, "the file ends with `covergroup` still open");
  EXPECT_EQ(r.diagnostics[0].pointing_text, "expected `endgroup`");
}

TEST(Covergroup, CoverpointsAndCrosses) {
  const Case cases[] = {
      {"cp: coverpoint x iff (en) { bins lo = {[0:3]}; bins hi[] = {[4:15]} with (item % 2 == 0); }",
       "(COVERPOINT cp : coverpoint (NAME_REF x) iff (PAREN_EXPR ( (NAME_REF en) )) (BINS_BLOCK { "
       "(BINS bins lo = (RANGE_LIST { [ (LITERAL_EXPR 0) : (LITERAL_EXPR 3) ] }) ;) (BINS bins hi [ "
       "] = (RANGE_LIST { [ (LITERAL_EXPR 4) : (LITERAL_EXPR 15) ] }) (WITH_CLAUSE with (PAREN_EXPR "
       "( (BIN_EXPR (BIN_EXPR (NAME_REF item) % (LITERAL_EXPR 2)) == (LITERAL_EXPR 0)) ))) ;) }))"},
      {"bit [3:0] v : coverpoint x;",
       "(COVERPOINT (TYPE_REF bit (DIMENSION [ (LITERAL_EXPR 3) : (LITERAL_EXPR 0) ])) v : "
       "coverpoint (NAME_REF x) ;)"},
      {"cp : coverpoint x;", "(COVERPOINT cp : coverpoint (NAME_REF x) ;)"},
      {"(* a *) coverpoint x {}",
       "(COVERPOINT (ATTRIBUTES ( * (ATTRIBUTE_SPEC a) * )) coverpoint (NAME_REF x) (BINS_BLOCK { }))"},
      {"c : cross a, b { ignore_bins z = binsof(a) intersect {0}; }",
       "(CROSS c : cross (NAME_REF a) , (NAME_REF b) (BINS_BLOCK { (BINS ignore_bins z = "
       "(BINSOF_EXPR binsof ( (NAME_REF a) ) intersect (RANGE_LIST { (LITERAL_EXPR 0) })) ;) }))"},
      {"cross a, b iff (en);", "(CROSS cross (NAME_REF a) , (NAME_REF b) iff (PAREN_EXPR ( (NAME_REF en) )) ;)"},
      // Not ended by a block or `;`: kept as written.
      {"coverpoint a coverpoint b;", "(VERBATIM coverpoint a coverpoint b ;)"},
  };
  check(cases, items);
}

TEST(Covergroup, Bins) {
  const Case cases[] = {
      {"bins t = (1 => 2 => 3), (4 => 5);",
       "(BINS bins t = (TRANS_SET ( (LITERAL_EXPR 1) => (LITERAL_EXPR 2) => (LITERAL_EXPR 3) )) , "
       "(TRANS_SET ( (LITERAL_EXPR 4) => (LITERAL_EXPR 5) )) ;)"},
      {"bins r = (1 [* 3]);", "(BINS bins r = (TRANS_SET ( (LITERAL_EXPR 1) [ * (LITERAL_EXPR 3) ] )) ;)"},
      {"bins r = (1 => 2 [-> 1:3] => [4:5]);",
       "(BINS bins r = (TRANS_SET ( (LITERAL_EXPR 1) => (LITERAL_EXPR 2) [ -> (LITERAL_EXPR 1) : "
       "(LITERAL_EXPR 3) ] => [ (LITERAL_EXPR 4) : (LITERAL_EXPR 5) ] )) ;)"},
      {"bins p = (a + b);", "(BINS bins p = (PAREN_EXPR ( (BIN_EXPR (NAME_REF a) + (NAME_REF b)) )) ;)"},
      {"bins d = default;", "(BINS bins d = default ;)"},
      {"bins s = default sequence;", "(BINS bins s = default sequence ;)"},
      {"wildcard bins w = {4'b1??0};", "(BINS wildcard bins w = (RANGE_LIST { (LITERAL_EXPR 4 'b1??0) }) ;)"},
      {"illegal_bins m = a matches b;", "(BINS illegal_bins m = (NAME_REF a) matches (NAME_REF b) ;)"},
      {"bins v[4] = {1, 2} iff (en);",
       "(BINS bins v [ (LITERAL_EXPR 4) ] = (RANGE_LIST { (LITERAL_EXPR 1) , (LITERAL_EXPR 2) }) "
       "iff (PAREN_EXPR ( (NAME_REF en) )) ;)"},
      // A macro usage standing for the with or iff clause.
      {"ignore_bins i = {[0:$]} `WITH (!en);",
       "(BINS ignore_bins i = (RANGE_LIST { [ (LITERAL_EXPR 0) : (NAME_REF $) ] }) "
       "(MACRO_CALL `WITH (MACRO_ARG_LIST ( (MACRO_ARG ! en) ))) ;)"},
      {"`define WITH iff\nbins i = {1} `WITH (en);",
       "(DIRECTIVE `define WITH (MACRO_BODY iff)) "
       "(BINS bins i = (RANGE_LIST { (LITERAL_EXPR 1) }) (MACRO_CALL `WITH) (PAREN_EXPR ( (NAME_REF en) )) ;)"},
      // Each required token missing: the item alone is kept as written.
      {"bins = {1};", "(VERBATIM bins = { 1 } ;)"},
      {"bins a[ = {1};", "(VERBATIM bins a [ = { 1 } ;)"},
      {"bins a {1};", "(VERBATIM bins a { 1 } ;)"},
      {"wildcard a = {1};", "(VERBATIM wildcard a = { 1 } ;)"},
  };
  check(cases, items);
}

TEST(Covergroup, OtherItems) {
  const Case cases[] = {
      {"option.per_instance = 1;",
       "(EXPR_STMT (ASSIGNMENT (FIELD_EXPR (NAME_REF option) . per_instance) = (LITERAL_EXPR 1)) ;)"},
      {"type_option.weight = 2;",
       "(EXPR_STMT (ASSIGNMENT (FIELD_EXPR (NAME_REF type_option) . weight) = (LITERAL_EXPR 2)) ;)"},
      // A bins item without its `;` stops before the closing brace of its
      // coverpoint, which still completes.
      {"coverpoint a { bins x = {1} } coverpoint b;",
       "(COVERPOINT coverpoint (NAME_REF a) (BINS_BLOCK { (VERBATIM bins x = { 1 }) })) "
       "(COVERPOINT coverpoint (NAME_REF b) ;)"},
      {"coverpoint a { bins x = (1 }", "(COVERPOINT coverpoint (NAME_REF a) (BINS_BLOCK { (VERBATIM bins x = ( 1) }))"},
      {"function int f(); return 1; endfunction",
       "(FUNCTION_DECL function (TYPE_REF int) f (PORT_LIST ( )) ; (RETURN_STMT return "
       "(LITERAL_EXPR 1) ;) endfunction)"},
      // A macro usage stands alone unless an operator continues it.
      {"`cov(a)", "(MACRO_CALL `cov (MACRO_ARG_LIST ( (MACRO_ARG a) )))"},
      {"`W = 3;", "(EXPR_STMT (ASSIGNMENT (NAME_REF (MACRO_CALL `W)) = (LITERAL_EXPR 3)) ;)"},
      // Region branches in a body and in a bins block hold coverage items.
      {"\n`ifdef X\ncoverpoint a { `ifdef Y\nbins b = {1};\n`endif\n}\n`else\n"
       "option.weight = 2;\n`endif\n",
       "(CONDITIONAL_REGION (CONDITIONAL_BRANCH `ifdef X (COVERPOINT coverpoint (NAME_REF a) "
       "(BINS_BLOCK { (CONDITIONAL_REGION (CONDITIONAL_BRANCH `ifdef Y (BINS bins b = (RANGE_LIST "
       "{ (LITERAL_EXPR 1) }) ;)) `endif) }))) (CONDITIONAL_BRANCH `else (EXPR_STMT (ASSIGNMENT "
       "(FIELD_EXPR (NAME_REF option) . weight) = (LITERAL_EXPR 2)) ;)) `endif)"},
  };
  check(cases, items);
}

// Bins blocks nest coverage items; a deep nest ends in one verbatim run and
// one warning instead of exhausting the stack.
TEST(Covergroup, NestingLimit) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += "coverpoint a { ";
  body += std::string(300, '}');
  Result r = run("covergroup cg; " + body + " endgroup");
  ASSERT_EQ(r.diagnostics.size(), 1u);
  EXPECT_EQ(r.diagnostics[0].code.text(), "nested-too-deep");
  EXPECT_EQ(r.tree.rfind("(SOURCE_FILE (COVERGROUP_DECL covergroup cg ;", 0), 0u);
}

}  // namespace
