// Declarations: data types, nets and variables, parameters, typedefs,
// classes and named constructs; ports of headers and bodies; functions
// and tasks.
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

struct DeclCase {
  const char* src;
  const char* scopes;  // every scope from the first definition's on
};

std::string from_definitions(const std::string& src) {
  sema_fixture::File f("top.sv", src);
  std::string all = sema_fixture::scopes(f.hir);
  return all.substr(all.find("#1 "));
}

void check_decls(std::initializer_list<DeclCase> cases) {
  for (const DeclCase& c : cases) EXPECT_EQ(from_definitions(c.src), c.scopes) << c.src;
}

// Each row is a typedef in a module: the type as lowered.
TEST(Decl, DataTypes) {
  struct Type {
    const char* type;
    const char* lowered;
  };
  for (Type c : std::initializer_list<Type>{
           {"signed [7:0]", "signed[7:0]"},
           {"logic signed [7:0][3:0]", "signed logic[7:0][3:0]"},
           {"int unsigned", "unsigned int"},
           {"pkg::word_t [3:0]", "named pkg::word_t[3:0]"},
           {"bus_if.master", "named bus_if.master"},
           {"type(x)", "type(x)"},
           {"struct packed {logic [3:0] a, b[2]; int;} [1:0]", "struct{logic[3:0]; logic[3:0][2]}[1:0]"},
           {"union {int i; real r;}", "union{int; real}"},
       }) {
    sema_fixture::File f("top.sv", std::string("module m; typedef ") + c.type + " t; endmodule\n");
    EXPECT_EQ(sema_fixture::members(f.hir, vemra_sema::hir::ScopeId{1}), std::string("typedef t: ") + c.lowered)
        << c.type;
  }
  // The constants come first, declared where the type is used.
  check_decls({
      {"module m; typedef enum logic [1:0] {A, B = 2} e_t; endmodule\n",
       "#1 definition in #0 of m\n  enum A\n  enum B = 2\n  typedef e_t: enum(logic[1:0]){A, B}\n"},
      {"module m; typedef logic t [8][][1:2]; virtual interface bus_if vi; endmodule\n",
       "#1 definition in #0 of m\n  typedef t: logic[8][][1:2]\n  var vi: named bus_if\n"},
  });
}

TEST(Decl, NetsAndVariables) {
  check_decls({
      {"module m; wire [7:0] a = 0, b; wire #3 w1, w2; endmodule\n",
       "#1 definition in #0 of m\n  wire a: implicit[7:0] = 0\n  wire b: implicit[7:0]\n  wire w1: implicit #3\n"
       "  wire w2: implicit #3\n"},
      {"module m; logic [3:0] mem [0:7]; var logic v; interconnect ic; genvar g; endmodule\n",
       "#1 definition in #0 of m\n  var mem: logic[3:0][0:7]\n  var v: logic\n  interconnect ic: implicit\n"
       "  genvar g\n"},
      // The constants once, then each variable with its own copy of the type.
      {"module m; enum {A, B} s1, s2; endmodule\n",
       "#1 definition in #0 of m\n  enum A\n  enum B\n  var s1: enum(implicit){A, B}\n  var s2: enum(implicit){A, "
       "B}\n"},
      {"module m; typedef logic [7:0] byte_t [4]; endmodule\n",
       "#1 definition in #0 of m\n  typedef byte_t: logic[7:0][4]\n"},
  });
}

TEST(Decl, NamedConstructs) {
  check_decls({
      // A class keeps every name inside it but its own name token.
      {"module m; class C; C c; endclass endmodule\n", "#1 definition in #0 of m\n  class C ?[C c]\n"},
      {"module m; timeunit 1ns; nettype logic nt; let L = x; endmodule\n",
       "#1 definition in #0 of m\n  other nt ?[]\n  other L ?[x]\n"},
      {"interface i; modport mp (input a), mq (output b); endinterface\n",
       "#1 definition in #0 of i\n  other mp ?[a]\n  other mq ?[b]\n"},
  });
}

TEST(Decl, Parameters) {
  check_decls({
      {"module m #(parameter A = 1, B = 2, localparam C = 3, D = 4, parameter int W = 8, V = 2) (); endmodule\n",
       "#1 definition in #0 of m\n  parameter A: implicit = 1\n  parameter B: implicit = 2\n"
       "  localparam C: implicit = 3\n  localparam D: implicit = 4\n  parameter W: int = 8\n  parameter V: int = 2\n"},
      {"module m #(int X = 1, parameter type T = logic) (); endmodule\n",
       "#1 definition in #0 of m\n  parameter X: int = 1\n  parameter type T: implicit = type:logic\n"},
      // Inside a generate construct or a function, a parameter is local.
      {"module m; if (1) begin parameter P = 1; end function void f(); parameter Q = 1; endfunction endmodule\n",
       "#1 definition in #0 of m\n  if-generate [1] #2\n  function void f () -> #3 {}\n#2 generate in #1\n"
       "  localparam P: implicit = 1\n#3 subroutine in #1 of f\n  localparam Q: implicit = 1\n"},
  });
}

TEST(Decl, HeaderPorts) {
  check_decls({
      // A new direction does not inherit the type.
      {"module m(input logic [7:0] a, b, output c); endmodule\n",
       "#1 definition in #0 of m\n  port a: input logic[7:0]\n  port b: input logic[7:0]\n  port c: output implicit\n"},
      {"module m(a, b); endmodule\n", "#1 definition in #0 of m\n  port a: implicit\n  port b: implicit\n"},
      {"module m(logic a); endmodule\n", "#1 definition in #0 of m\n  port a: inout logic\n"},
      // The net keyword is not inherited.
      {"module m(input wire a, logic b); endmodule\n",
       "#1 definition in #0 of m\n  port a: input wire implicit\n  port b: input logic\n"},
      {"module m(interface.mp bus); endmodule\n", "#1 definition in #0 of m\n  port bus: named <interface>.mp\n"},
      // An interface with a modport takes no direction.
      {"module m(bus_if.master b, c); endmodule\n",
       "#1 definition in #0 of m\n  port b: named bus_if.master\n  port c: named bus_if.master\n"},
      {"module m(input int a = 5); endmodule\n", "#1 definition in #0 of m\n  port a: input int = 5\n"},
      // An entry that is no named port leaves the list incomplete; `.a(x)`
      // keeps what it connects, not the name `a` it gives outside.
      {"module m(.a(x), input y); endmodule\n", "#1 definition in #0 of m\n  ?[x]\n  port y: input implicit\n"},
  });
  sema_fixture::File f("top.sv", "module m(.a(x), input y); endmodule\n");
  EXPECT_EQ(sema_fixture::symbol(f.hir, vemra_sema::hir::SymbolId{0}), "module m (y) #() ports? params? -> #1");
}

TEST(Decl, BodyPortDeclarations) {
  check_decls({
      {"module m(a); input [7:0] a; endmodule\n", "#1 definition in #0 of m\n  port a: input implicit[7:0]\n"},
      // A plain declaration keeps a type the port has...
      {"module m(a); input logic [7:0] a; input a; endmodule\n",
       "#1 definition in #0 of m\n  port a: input logic[7:0]\n"},
      // ...but replaces one as implicit as its own.
      {"module m(a); input [7:0] a; input a; endmodule\n", "#1 definition in #0 of m\n  port a: input implicit\n"},
      {"module m(a); input b; endmodule\n", "#1 definition in #0 of m\n  port a: implicit\n  port b: input implicit\n"},
      // A data declaration completes the port; inside a block it is new.
      {"module m(a); output a; reg [7:0] a; initial begin reg [7:0] a; end endmodule\n",
       "#1 definition in #0 of m\n  port a: output reg[7:0]\n  initial (begin #2)\n#2 block in #1\n  var a: "
       "reg[7:0]\n"},
      {"module m(a); input [7:0] a; wire a; endmodule\n", "#1 definition in #0 of m\n  port a: input wire implicit\n"},
  });
}

TEST(Decl, Subroutines) {
  check_decls({
      {"module m; function automatic int f(input int x); int y; return x + y; endfunction endmodule\n",
       "#1 definition in #0 of m\n  function int f (x) -> #2 {(return (x + y))}\n#2 subroutine in #1 of f\n"
       "  port x: input int\n  var y: int\n"},
      {"module m; task t; input a; output b; b = a; endtask endmodule\n",
       "#1 definition in #0 of m\n  task t (a b) -> #2 {(b = a)}\n#2 subroutine in #1 of t\n  port a: input implicit\n"
       "  port b: output implicit\n"},
      {"module m; function int g(int x); endfunction endmodule\n",
       "#1 definition in #0 of m\n  function int g (x) -> #2 {}\n#2 subroutine in #1 of g\n  port x: input int\n"},
      // Constructors and methods written outside their class: names only.
      {"module m; function new(); endfunction function C::h(); endfunction endmodule\n",
       "#1 definition in #0 of m\n  ?[]\n  ?[C h]\n"},
  });
}

}  // namespace
