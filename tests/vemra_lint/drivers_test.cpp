// The driver rules over small designs: variables driven twice, signals read
// and never written, outputs never driven.
#include "design_fixture.hpp"

namespace vemra_lint {
namespace {

using design_fixture::Row;
using design_fixture::Said;

TEST(MultipleDrivers, Rows) {
  design_fixture::expect_rows({
      // The finding is at the second driver's first write of the variable.
      {"multiple-drivers", "module m(input logic c, d, output logic o); logic q; always_ff @(posedge c) q <= d;\n"
                           "  assign \u00abq\u00bb = d; assign o = q; endmodule\n"},
      // Plain processes may share a variable; always_comb may not.
      {"multiple-drivers", "module m(input logic d, output logic o); logic q; always q = d; always q = !d;\n"
                           "  assign o = q; endmodule\n"},
      {"multiple-drivers", "module m(input logic d, output logic o); logic q; always_comb q = d; always \u00abq\u00bb = !d;\n"
                           "  assign o = q; endmodule\n"},
      // Bits apart do not conflict; the whole and a bit do.
      {"multiple-drivers", "module m(input logic d, output logic [1:0] o); logic [1:0] q; assign q[0] = d;\n"
                           "  assign q[1] = d; assign o = q; endmodule\n"},
      {"multiple-drivers", "module m(input logic d, output logic [1:0] o); logic [1:0] q; assign q = d;\n"
                           "  assign \u00abq\u00bb[1] = d; assign o = q; endmodule\n"},
      // Arms of one generate construct are never built together, and two
      // constructs may exclude each other too; a driver outside a construct
      // is built with any of its arms.
      {"multiple-drivers", "module m #(parameter bit P = 1) (input logic d, output logic o); logic q;\n"
                           "  if (P) begin : g_a assign q = d; end else begin : g_b assign q = !d; end\n"
                           "  assign o = q; endmodule\n"},
      {"multiple-drivers", "module m #(parameter bit P = 1) (input logic d, output logic o); logic q;\n"
                           "  if (P) begin : g_a assign q = d; end\n"
                           "  case (P) 1: begin : g_b assign q = !d; end endcase\n"
                           "  assign o = q; endmodule\n"},
      {"multiple-drivers", "module m #(parameter bit P = 1) (input logic d, output logic o); logic q;\n"
                           "  if (P) begin : g_a if (!P) begin : g_c assign q = d; end end\n"
                           "  else begin : g_b assign q = !d; end\n"
                           "  assign \u00abq\u00bb = d; assign o = q; endmodule\n"},
      // An if or case inside a process whose choice the parameters settle
      // is an arm like a generate arm: a write there and one in a generate
      // arm are never built together, a write outside every arm is.
      {"multiple-drivers", "package k; parameter bit E = 1; endpackage\n"
                           "module m #(parameter struct packed { bit a, b; } C = '0) (input logic c, d);\n"
                           "  logic q, r, s;\n"
                           "  if (!C.a) begin : g_q assign q = 1'b0; assign r = 1'b0; end\n"
                           "  if (!k::E) begin : g_s assign s = 1'b0; end\n"
                           "  always_comb if (C.a && $bits(d) == 1) q = d;\n"
                           "  always_ff @(posedge c) begin\n"
                           "    if (C.b) r <= '0; else if (d) begin if (C.a) r <= d; end\n"
                           "    case (k::E) 1'b1: s <= d; default: ; endcase\n"
                           "  end endmodule\n",
       {}, {"unused-signal"}},
      {"multiple-drivers", "module m #(parameter bit P = 1) (input logic c, d); logic q, r;\n"
                           "  assign q = d; always_comb if (P) \u00abq\u00bb = d;\n"
                           "  if (P) begin : g_r assign r = 1'b0; end\n"
                           "  always_ff @(posedge c) if (d) \u00abr\u00bb <= d; endmodule\n",
       {}, {"unused-signal"}},
      // Three drivers that all conflict: one finding, the second against the first.
      {"multiple-drivers", "module m(input logic d, output logic o); logic q; assign q = d; assign \u00abq\u00bb = !d;\n"
                           "  assign q = 1'b0; assign o = q; endmodule\n"},
      // Outputs declared as variables are candidates; nets are not.
      {"multiple-drivers", "module m(input logic d, output logic o); assign o = d; assign \u00abo\u00bb = !d; endmodule\n"},
      {"multiple-drivers", "module m(input logic d, output o, output wire logic w, output var v);\n"
                           "  assign o = d; assign o = !d; assign w = d; assign w = !d; assign v = d; assign v = !d;\n"
                           "endmodule\n"},
      // A non-ANSI output later declared as a variable.
      {"multiple-drivers", "module m(d, o); input d; output o; reg o; always @(d) o = d; assign \u00abo\u00bb = d;\n"
                           "endmodule\n"},
      // An instance's output connection drives what it connects; an unknown
      // port direction drives nothing certain.
      {"multiple-drivers", "module m(input logic d, output logic o); logic q; always_comb q = d;\n"
                           "  s u(.y(\u00abq\u00bb)); s v(q); n w(.y(q)); assign o = q; endmodule\n",
       {{"s.sv", "module s(output logic y); assign y = 1'b1; endmodule\n"}}},
      // Initial values, function bodies and force are no drivers here.
      {"multiple-drivers", "module m(input logic d, output logic o); logic q = 1'b0; always_comb q = d;\n"
                           "  function automatic void f(); q = 1'b1; endfunction\n"
                           "  initial begin force q = 1'b1; f(); end assign o = q; endmodule\n"},
      // A variable declared inside a macro expansion is not reported.
      {"multiple-drivers", "`define DECL logic q;\nmodule m(input logic d, output logic o); `DECL\n"
                           "  assign q = d; assign q = !d; assign o = q; endmodule\n"},
  });
}

TEST(MultipleDrivers, Said) {
  design_fixture::expect_said({
      {"multiple-drivers", "module m(input logic c, d); logic q; always_ff @(posedge c) q <= d; assign q = d; endmodule\n",
       "`q` is driven by an `always_ff` and by a continuous assignment", {"60..61 driven here first"}},
      {"multiple-drivers", "module m(input logic d); logic q; always_latch if (d) q = d; always_comb q = d; endmodule\n",
       "`q` is driven by an `always_latch` and by an `always_comb`", {"54..55 driven here first"}},
      {"multiple-drivers", "module s(output logic y); endmodule\nmodule m; logic q; s u(.y(q)); initial q = 0; endmodule\n",
       "`q` is driven by instance `u` and by an `initial`", {"62..63 driven here first"}},
  });
}

TEST(UndrivenSignal, Rows) {
  design_fixture::expect_rows({
      // Read and written nowhere: reported at the declaration.
      {"undriven-signal", "module m(output logic o); logic \u00aba\u00bb; assign o = a; endmodule\n"},
      {"undriven-signal", "module m; logic a; endmodule\n", {}, {"unused-signal"}},
      // An output written nowhere, read or not; written through a select.
      {"undriven-signal", "module m(output logic \u00abo\u00bb, output logic [1:0] p, output logic \u00abr\u00bb);\n"
                          "  assign p[0] = r; endmodule\n"},
      // Pull nets hold a value of their own; a wire does not.
      {"undriven-signal", "module m(output logic o); supply0 s; tri1 t; wire \u00abw\u00bb; assign o = s | t | w; endmodule\n"},
      // Written by an initial value, an instance's output, a call's output
      // argument, a task, a system task, a foreach.
      {"undriven-signal", "module m(output logic o); logic a = 1'b0, b, c, d, e; int arr[2];\n"
                          "  s u(.y(b)); task automatic t(output logic x); x = 1; endtask\n"
                          "  initial begin t(c); $readmemh(\"f\", arr); foreach (arr[i]) d = arr[i]; end\n"
                          "  always_comb e = 1'b1;\n"
                          "  assign o = a | b | c | d | e; endmodule\n",
       {{"s.sv", "module s(output logic y); assign y = 1'b1; endmodule\n"}}},
      // Declared in a macro expansion, or written after a dot elsewhere.
      {"undriven-signal", "`define DECL logic a;\nmodule m(output logic o, output logic p); `DECL\n"
                          "  logic b; assign o = a | b; endmodule\n",
       {{"tb.sv", "module tb; initial begin tb.x.b = 1; tb.x.p = 1; end endmodule\n"}}},
      // A DPI import's outputs are written by the foreign body; a body of
      // our own has to write them.
      {"undriven-signal", "module m; import \"DPI-C\" function void c(output int r);\n"
                          "  function automatic void f(output int \u00abs\u00bb); $display(1); endfunction\n"
                          "  int x; initial c(x); endmodule\n", {}, {"unused-signal"}},
      // Nothing in a package is a candidate.
      {"undriven-signal", "package p; logic a; logic b = a; endpackage\n"},
  });
}

TEST(UndrivenSignal, Said) {
  design_fixture::expect_said({
      {"undriven-signal", "module m(output logic o); endmodule\n", "output `o` is never driven"},
      {"undriven-signal", "module m(output logic o); wire w; assign o = w; endmodule\n",
       "signal `w` is read and never written"},
  });
}

}  // namespace
}  // namespace vemra_lint
