// Instantiations, binds, package imports, modports and time units: the items
// told apart by a keyword or a short lookahead that have no body.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using namespace vemra_parse::harness;

// Each row as the items of a file.
void check(std::initializer_list<Case> cases) { vemra_parse::harness::check(cases, items); }

// These rows show when an item commits to INSTANTIATION: a type, an optional #(...), then an
// instance name with optional dimensions and a parenthesized list. "foo u;" and "foo #(8) u;" have
// no list and become VAR_DECL, with the parameters inside TYPE_REF. A missing semicolon, a
// trailing name, a scoped type, new or a bare # turn the whole item into VERBATIM. A macro is
// taken as the type only when a full instance shape follows it; otherwise the MACRO_CALL stands
// alone and the rest is VERBATIM.
TEST(Instantiations, InstancesAndTheDeclarationLookahead) {
  // An empty "()" still gives one empty ARG, and "(a, , b)" keeps its empty middle ARG. A comma
  // right before ";" leaves an empty INSTANCE, not a fallback. A parameter value may be a type, so
  // int shows as TYPE_REF.
  check({
      {"foo #(.W(8)) u_foo (.a(x), .b(y));",
       "(INSTANTIATION (TYPE_REF foo) # (ARG_LIST ( (ARG . W (PAREN_EXPR ( (LITERAL_EXPR 8) ))) )) "
       "(INSTANCE u_foo (ARG_LIST ( (ARG . a (PAREN_EXPR ( (NAME_REF x) ))) , "
       "(ARG . b (PAREN_EXPR ( (NAME_REF y) ))) ))) ;)"},
      {"foo u1 (), u2 ();",
       "(INSTANTIATION (TYPE_REF foo) (INSTANCE u1 (ARG_LIST ( (ARG) ))) , "
       "(INSTANCE u2 (ARG_LIST ( (ARG) ))) ;)"},
      {"foo u [3:0] (.*);",
       "(INSTANTIATION (TYPE_REF foo) (INSTANCE u (DIMENSION [ (LITERAL_EXPR 3) : "
       "(LITERAL_EXPR 0) ]) (ARG_LIST ( (ARG . *) ))) ;)"},
      {"foo #(8, int) u (a, , b);",
       "(INSTANTIATION (TYPE_REF foo) # (ARG_LIST ( (ARG (LITERAL_EXPR 8)) , (ARG (TYPE_REF int)) "
       ")) (INSTANCE u (ARG_LIST ( (ARG (NAME_REF a)) , (ARG) , (ARG (NAME_REF b)) ))) ;)"},
      {"foo u (a), ;",
       "(INSTANTIATION (TYPE_REF foo) (INSTANCE u (ARG_LIST ( (ARG (NAME_REF a)) "
       "))) , (INSTANCE) ;)"},
      {"foo u ()", "(VERBATIM foo u ( ))"},
      {"foo u () v;", "(VERBATIM foo u ( ) v ;)"},
      // Shapes the lookahead leaves to the declaration parser.
      {"foo #(8) u;", "(VAR_DECL (TYPE_REF foo # (ARG_LIST ( (ARG (LITERAL_EXPR 8)) ))) (DECLARATOR u) ;)"},
      {"foo u;", "(VAR_DECL (TYPE_REF foo) (DECLARATOR u) ;)"},
      {"pkg::foo u ();", "(VERBATIM pkg :: foo u ( ) ;)"},
      {"foo new ();", "(VERBATIM foo new ( ) ;)"},
      {"foo # u ();", "(VERBATIM foo # u ( ) ;)"},
      // A macro usage standing for what is instantiated is its type.
      {"`CELL u0 (.a(b));",
       "(INSTANTIATION (TYPE_REF (MACRO_CALL `CELL)) (INSTANCE u0 (ARG_LIST ( (ARG . a (PAREN_EXPR ( "
       "(NAME_REF b) ))) ))) ;)"},
      {"`CELL #(.W(8)) u1 (), u2 [1:0] (x);",
       "(INSTANTIATION (TYPE_REF (MACRO_CALL `CELL)) # (ARG_LIST ( (ARG . W (PAREN_EXPR ( (LITERAL_EXPR 8) ))) "
       ")) (INSTANCE u1 (ARG_LIST ( (ARG) ))) , (INSTANCE u2 (DIMENSION [ (LITERAL_EXPR 1) : (LITERAL_EXPR 0) ]) "
       "(ARG_LIST ( (ARG (NAME_REF x)) ))) ;)"},
      {"(* keep *) `PRIM(and2) u (.a(x));",
       "(INSTANTIATION (ATTRIBUTES ( * (ATTRIBUTE_SPEC keep) * )) (TYPE_REF (MACRO_CALL `PRIM (MACRO_ARG_LIST ( "
       "(MACRO_ARG and2) )))) (INSTANCE u (ARG_LIST ( (ARG . a (PAREN_EXPR ( (NAME_REF x) ))) ))) ;)"},
      {"bind m `CELL u ();",
       "(BIND_DIRECTIVE bind (NAME_REF m) (INSTANTIATION (TYPE_REF (MACRO_CALL `CELL)) "
       "(INSTANCE u (ARG_LIST ( (ARG) ))) ;))"},
      // Any other shape leaves the usage an item of its own, as before.
      {"`CELL u;", "(MACRO_CALL `CELL) (VERBATIM u ;)"},
      {"`CELL #(8) u;", "(MACRO_CALL `CELL) (VERBATIM # ( 8 ) u ;)"},
      {"`CELL u ()", "(MACRO_CALL `CELL) (VERBATIM u ( ))"},
      {"`M(x) (a);", "(MACRO_CALL `M (MACRO_ARG_LIST ( (MACRO_ARG x) ))) (VERBATIM ( a ) ;)"},
  });
}

TEST(Instantiations, Binds) {
  // The bind target may be a dotted path (FIELD_EXPR), or a name with a ":" list of instance
  // names. A bind with no instantiation, or with no ";", falls back to VERBATIM as a whole.
  check({
      {"bind top.u checker_mod chk (.*);",
       "(BIND_DIRECTIVE bind (FIELD_EXPR (NAME_REF top) . u) (INSTANTIATION (TYPE_REF checker_mod) "
       "(INSTANCE chk (ARG_LIST ( (ARG . *) ))) ;))"},
      {"bind m : u1, u2 chk c ();",
       "(BIND_DIRECTIVE bind (NAME_REF m) : (NAME_REF u1) , (NAME_REF u2) (INSTANTIATION "
       "(TYPE_REF chk) (INSTANCE c (ARG_LIST ( (ARG) ))) ;))"},
      {"bind m;", "(VERBATIM bind m ;)"},
      {"bind m chk c ()", "(VERBATIM bind m chk c ( ))"},
  });
}

TEST(Instantiations, PackageImports) {
  // Only one "::" level is accepted. Two levels, a missing ";", a trailing comma or a missing name
  // after "::" each make the whole import VERBATIM. export "*::*" gives the same IMPORT_DECL kind,
  // and a macro can stand for the imported name.
  check({
      {"import p::*, q::x;", "(IMPORT_DECL import p :: * , q :: x ;)"},
      {"export *::*;", "(IMPORT_DECL export * :: * ;)"},
      {"import p::`X;", "(IMPORT_DECL import p :: (MACRO_CALL `X) ;)"},
      {"import a::b::c;", "(VERBATIM import a :: b :: c ;)"},
      {"import p::x", "(VERBATIM import p :: x)"},
      {"import p::x, ;", "(VERBATIM import p :: x , ;)"},
      {"import p::;", "(VERBATIM import p :: ;)"},
  });
  // In a design-unit header a failed import ends the imports; the header
  // goes on.
  check({
      {"module m import p::*; #(parameter W = 1) (input a); endmodule",
       "(MODULE_DECL module m (IMPORT_DECL import p :: * ;) (PARAM_PORT_LIST # ( (PARAM_DECL "
       "parameter (DECLARATOR W = (LITERAL_EXPR 1))) )) (PORT_LIST ( (PORT input (DECLARATOR a)) "
       ")) ; endmodule)"},
      {"module m import q::x::y; endmodule", "(MODULE_DECL module m (VERBATIM import q :: x :: y ;) endmodule)"},
  });
}

TEST(Instantiations, ModportsAndTimeUnits) {
  // A modport port can be a direction with a name, clocking or import with a name, a subroutine
  // prototype with its own PORT_LIST, or ".name(expr)" with an ARG_LIST whose parentheses may be
  // empty. timeunit takes an expression, so "1ns / 1ps" is a BIN_EXPR. A missing value or ";"
  // gives VERBATIM.
  check({
      {"modport mp (input a, output b), mp2 (input c);",
       "(MODPORT_DECL modport (MODPORT mp (PORT_LIST ( (PORT input (DECLARATOR a)) , "
       "(PORT output (DECLARATOR b)) ))) , (MODPORT mp2 (PORT_LIST ( (PORT input (DECLARATOR c)) "
       "))) ;)"},
      {"modport mp (clocking cb, import f);",
       "(MODPORT_DECL modport (MODPORT mp (PORT_LIST ( (PORT clocking (DECLARATOR cb)) , "
       "(PORT import (DECLARATOR f)) ))) ;)"},
      // Subroutine prototypes, with and without a return type.
      {"modport mp (import task t(input a), export function int f(), import function g());",
       "(MODPORT_DECL modport (MODPORT mp (PORT_LIST ( (PORT import task (DECLARATOR t) "
       "(PORT_LIST ( (PORT input (DECLARATOR a)) ))) , (PORT export function (TYPE_REF int) "
       "(DECLARATOR f) (PORT_LIST ( ))) , (PORT import function (DECLARATOR g) (PORT_LIST ( ))) ))) ;)"},
      {"modport mp (input .a(x[0]), output .b());",
       "(MODPORT_DECL modport (MODPORT mp (PORT_LIST ( (PORT input . a (ARG_LIST ( (ARG "
       "(INDEX_EXPR (NAME_REF x) [ (LITERAL_EXPR 0) ])) ))) , (PORT output . b (ARG_LIST ( "
       "(ARG) ))) ))) ;)"},
      {"modport mp (input a)", "(VERBATIM modport mp ( input a ))"},
      {"timeunit 1ns / 1ps;", "(TIMEUNIT_DECL timeunit (BIN_EXPR (LITERAL_EXPR 1ns) / (LITERAL_EXPR 1ps)) ;)"},
      {"timeprecision 1ps;", "(TIMEUNIT_DECL timeprecision (LITERAL_EXPR 1ps) ;)"},
      {"timeunit;", "(VERBATIM timeunit ;)"},
      {"timeunit 1ns", "(VERBATIM timeunit 1ns)"},
  });
}

}  // namespace
