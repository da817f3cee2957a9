// Port and parameter lists: list elements, the fallback of a bad element to
// a verbatim run that ends at the next comma, and port declarations.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using namespace vemra_parse::harness;

// The header lists of `module m <lists>; endmodule`, or the whole tree when
// the module did not come out whole.
std::string header(const std::string& lists) {
  // For "(a)" the source is "module m (a); endmodule", and the expected strings hold only what
  // lies between "module m " and " ; endmodule))".
  return within("module m " + lists + "; endmodule", "(SOURCE_FILE (MODULE_DECL module m ", " ; endmodule))");
}

// An element that does not parse becomes a VERBATIM up to the next comma, and the elements after
// it still parse, as "(1, a)" shows. An empty element leaves two commas with no PORT between them.
// In "(input logic a, b)" the PORT for `b` holds only its declarator; the direction and type are
// not copied onto it.
TEST(PortLists, Elements) {
  // In "(input (a, b), c)" the fallback run takes the whole parenthesised group, inner comma
  // included, so the run ends at the first comma outside brackets. The keyword in "interface.mp"
  // gives bare tokens, whereas a name as in "my_if.mp" gives a TYPE_REF.
  const Case cases[] = {
      {"(input logic a, b)", "(PORT_LIST ( (PORT input (TYPE_REF logic) (DECLARATOR a)) , (PORT (DECLARATOR b)) ))"},
      {"(a, b, c)", "(PORT_LIST ( (PORT (DECLARATOR a)) , (PORT (DECLARATOR b)) , (PORT (DECLARATOR c)) ))"},
      {"(.a(x), .b)", "(PORT_LIST ( (PORT . a (ARG_LIST ( (ARG (NAME_REF x)) ))) , (PORT . b) ))"},
      {"(input .a(x), output .b({y, z}))",
       "(PORT_LIST ( (PORT input . a (ARG_LIST ( (ARG (NAME_REF x)) ))) , (PORT output . b "
       "(ARG_LIST ( (ARG (CONCAT_EXPR { (NAME_REF y) , (NAME_REF z) })) ))) ))"},
      {"(a, , b)", "(PORT_LIST ( (PORT (DECLARATOR a)) , , (PORT (DECLARATOR b)) ))"},
      {"(, a)", "(PORT_LIST ( , (PORT (DECLARATOR a)) ))"},
      {"()", "(PORT_LIST ( ))"},
      {"(input a b c, output d)", "(PORT_LIST ( (VERBATIM input a b c) , (PORT output (DECLARATOR d)) ))"},
      {"(input (a, b), c)", "(PORT_LIST ( (VERBATIM input ( a , b )) , (PORT (DECLARATOR c)) ))"},
      {"(1, a)", "(PORT_LIST ( (VERBATIM 1) , (PORT (DECLARATOR a)) ))"},
      {"(interface.mp bus)", "(PORT_LIST ( (PORT interface . mp (DECLARATOR bus)) ))"},
      {"(interface bus)", "(PORT_LIST ( (PORT interface (DECLARATOR bus)) ))"},
      {"(my_if.mp bus)", "(PORT_LIST ( (PORT (TYPE_REF my_if . mp) (DECLARATOR bus)) ))"},
      {"(clocking cb)", "(PORT_LIST ( (PORT clocking (DECLARATOR cb)) ))"},
      {"(const ref int a [2])",
       "(PORT_LIST ( (PORT const ref (TYPE_REF int) (DECLARATOR a (DIMENSION [ "
       "(LITERAL_EXPR 2) ]))) ))"},
      {"(input var logic a = 1)",
       "(PORT_LIST ( (PORT input var (TYPE_REF logic) (DECLARATOR a = (LITERAL_EXPR 1))) ))"},
      {"(output wire [3:0] q)",
       "(PORT_LIST ( (PORT output wire (TYPE_REF (DIMENSION [ (LITERAL_EXPR 3) : "
       "(LITERAL_EXPR 0) ])) (DECLARATOR q)) ))"},
      {"(input signed a)", "(PORT_LIST ( (PORT input (TYPE_REF signed) (DECLARATOR a)) ))"},
      {"(input)", "(PORT_LIST ( (PORT input) ))"},
      {"(pkg::t a)", "(PORT_LIST ( (PORT (TYPE_REF pkg :: t) (DECLARATOR a)) ))"},
      {"((* keep *) input a)",
       "(PORT_LIST ( (PORT (ATTRIBUTES ( * (ATTRIBUTE_SPEC keep) * )) input (DECLARATOR a)) ))"},
      {"(`PORTS, input b)", "(PORT_LIST ( (MACRO_CALL `PORTS) , (PORT input (DECLARATOR b)) ))"},
  };
  check(cases, header);
}

// Parameter lists follow the same element rules behind `#`. "#(8, W)" falls back to a VERBATIM for
// the literal alone and then goes on with `W`.
TEST(PortLists, ParameterLists) {
  // `bit signed` cannot be read as an expression, so U takes a TYPE_REF. `my_t` does read as an
  // expression, so M stays a NAME_REF.
  const Case cases[] = {
      {"#(parameter type T = int, W = 8)",
       "(PARAM_PORT_LIST # ( (PARAM_DECL parameter type (DECLARATOR T = (TYPE_REF int))) , "
       "(PARAM_DECL (DECLARATOR W = (LITERAL_EXPR 8))) ))"},
      {"#(localparam int unsigned N = 2, logic [1:0] M)",
       "(PARAM_PORT_LIST # ( (PARAM_DECL localparam (TYPE_REF int unsigned) "
       "(DECLARATOR N = (LITERAL_EXPR 2))) , (PARAM_DECL (TYPE_REF logic (DIMENSION [ "
       "(LITERAL_EXPR 1) : (LITERAL_EXPR 0) ])) (DECLARATOR M)) ))"},
      // A name continuing a type parameter takes a type where no expression
      // stands; an expression is still read first.
      {"#(type T = int, U = bit signed, V = logic [1:0], M = my_t)",
       "(PARAM_PORT_LIST # ( (PARAM_DECL type (DECLARATOR T = (TYPE_REF int))) , "
       "(PARAM_DECL (DECLARATOR U = (TYPE_REF bit signed))) , (PARAM_DECL (DECLARATOR V = "
       "(TYPE_REF logic (DIMENSION [ (LITERAL_EXPR 1) : (LITERAL_EXPR 0) ])))) , "
       "(PARAM_DECL (DECLARATOR M = (NAME_REF my_t))) ))"},
      {"#(W)", "(PARAM_PORT_LIST # ( (PARAM_DECL (DECLARATOR W)) ))"},
      {"#(t W)", "(PARAM_PORT_LIST # ( (PARAM_DECL (TYPE_REF t) (DECLARATOR W)) ))"},
      {"#(A, , B)", "(PARAM_PORT_LIST # ( (PARAM_DECL (DECLARATOR A)) , , (PARAM_DECL (DECLARATOR B)) ))"},
      {"#(8, W)", "(PARAM_PORT_LIST # ( (VERBATIM 8) , (PARAM_DECL (DECLARATOR W)) ))"},
      {"#(parameter W = 1) (input a)",
       "(PARAM_PORT_LIST # ( (PARAM_DECL parameter (DECLARATOR W = (LITERAL_EXPR 1))) )) "
       "(PORT_LIST ( (PORT input (DECLARATOR a)) ))"},
      // A macro usage that supplies the parameters after an element, its
      // first comma included, is the next element.
      {"#(parameter p = 1 `declare_params(p))",
       "(PARAM_PORT_LIST # ( (PARAM_DECL parameter (DECLARATOR p = (LITERAL_EXPR 1))) "
       "(MACRO_CALL `declare_params (MACRO_ARG_LIST ( (MACRO_ARG p) ))) ))"},
      {"#(int A = 1, B = 2 `P(a) `P(b) C = 3)",
       "(PARAM_PORT_LIST # ( (PARAM_DECL (TYPE_REF int) (DECLARATOR A = (LITERAL_EXPR 1))) , "
       "(PARAM_DECL (DECLARATOR B = (LITERAL_EXPR 2))) (MACRO_CALL `P (MACRO_ARG_LIST ( (MACRO_ARG a) ))) "
       "(MACRO_CALL `P (MACRO_ARG_LIST ( (MACRO_ARG b) ))) (PARAM_DECL (DECLARATOR C = (LITERAL_EXPR 3))) ))"},
      {"#(type T = logic `EXTRA, W = 1)",
       "(PARAM_PORT_LIST # ( (PARAM_DECL type (DECLARATOR T = (TYPE_REF logic))) (MACRO_CALL `EXTRA) , "
       "(PARAM_DECL (DECLARATOR W = (LITERAL_EXPR 1))) ))"},
      {"#(parameter p = 1 `P(p) q, r)",
       "(PARAM_PORT_LIST # ( (PARAM_DECL parameter (DECLARATOR p = (LITERAL_EXPR 1))) "
       "(MACRO_CALL `P (MACRO_ARG_LIST ( (MACRO_ARG p) ))) (PARAM_DECL (DECLARATOR q)) , "
       "(PARAM_DECL (DECLARATOR r)) ))"},
      // In a port list such an element is still kept as written, up to the
      // next comma.
      {"(input logic a `EXTRA_PORTS)", "(PORT_LIST ( (VERBATIM input logic a (MACRO_CALL `EXTRA_PORTS)) ))"},
  };
  check(cases, header);
}

// Without `)` and `endmodule`, the whole module falls back to one VERBATIM, and only the unclosed
// diagnostic is reported.
TEST(PortLists, CutOffByTheEnd) {
  // The list is completed without `)`; the module fails for want of its end.
  Result r = run("module m (input a");
  EXPECT_EQ(r.tree, "(SOURCE_FILE (VERBATIM module m ( input a))");
  ASSERT_EQ(r.diagnostics.size(), 1u);
  EXPECT_EQ(r.diagnostics[0].code.text(), "unclosed-at-end-of-file");
}

// A port declaration missing its `;` becomes one VERBATIM. "input a b c;" becomes one too, with
// its `;` included. In "input t b", the unknown name `t` is taken as a type.
TEST(PortDeclarations, Items) {
  // The net kind `wire` in "inout wire w" stays a bare token with no TYPE_REF, while `reg` in
  // "output reg q" is wrapped in a TYPE_REF.
  const Case cases[] = {
      {"input var logic [3:0] a, b;",
       "(SOURCE_FILE (PORT_DECL input var (TYPE_REF logic (DIMENSION [ (LITERAL_EXPR 3) : "
       "(LITERAL_EXPR 0) ])) (DECLARATOR a) , (DECLARATOR b) ;))"},
      {"output reg q;", "(SOURCE_FILE (PORT_DECL output (TYPE_REF reg) (DECLARATOR q) ;))"},
      {"inout wire w;", "(SOURCE_FILE (PORT_DECL inout wire (DECLARATOR w) ;))"},
      {"input a, b;", "(SOURCE_FILE (PORT_DECL input (DECLARATOR a) , (DECLARATOR b) ;))"},
      {"ref const int x;", "(SOURCE_FILE (PORT_DECL ref const (TYPE_REF int) (DECLARATOR x) ;))"},
      {"(* k *) input a;", "(SOURCE_FILE (PORT_DECL (ATTRIBUTES ( * (ATTRIBUTE_SPEC k) * )) input (DECLARATOR a) ;))"},
      {"input var logic [3:0] a, b", "(SOURCE_FILE (VERBATIM input var logic [ 3 : 0 ] a , b))"},
      {"input t b;", "(SOURCE_FILE (PORT_DECL input (TYPE_REF t) (DECLARATOR b) ;))"},
      {"input a b c;", "(SOURCE_FILE (VERBATIM input a b c ;))"},
  };
  // The declarations stand at the top level, so the expected trees start at SOURCE_FILE.
  check(cases, tree);
}

}  // namespace
