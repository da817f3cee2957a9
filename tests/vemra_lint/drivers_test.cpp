// The driver rules over small designs: variables driven twice, signals read
// and never written, outputs never driven.
#include <algorithm>

#include "design_fixture.hpp"
#include "vemra_lint/rules/conditions.hpp"
#include "vemra_sema/resolve.hpp"

namespace vemra_lint {
namespace {

using design_fixture::Row;
using design_fixture::Said;

TEST(MultipleDrivers, Rows) {
  design_fixture::expect_rows({
      // The finding is at the second driver's first write of the variable.
      {"multiple-drivers",
       "module m(input logic c, d, output logic o); logic q; always_ff @(posedge c) q <= d;\n"
       "  assign \u00abq\u00bb = d; assign o = q; endmodule\n"},
      // Plain processes may share a variable; always_comb may not.
      {"multiple-drivers",
       "module m(input logic d, output logic o); logic q; always q = d; always q = !d;\n"
       "  assign o = q; endmodule\n"},
      {"multiple-drivers",
       "module m(input logic d, output logic o); logic q; always_comb q = d; always \u00abq\u00bb = !d;\n"
       "  assign o = q; endmodule\n"},
      // Bits apart do not conflict; the whole and a bit do.
      {"multiple-drivers",
       "module m(input logic d, output logic [1:0] o); logic [1:0] q; assign q[0] = d;\n"
       "  assign q[1] = d; assign o = q; endmodule\n"},
      {"multiple-drivers",
       "module m(input logic d, output logic [1:0] o); logic [1:0] q; assign q = d;\n"
       "  assign \u00abq\u00bb[1] = d; assign o = q; endmodule\n"},
      // A driver outside a generate construct is built with any of its
      // arms, also when the arm can never be built.
      {"multiple-drivers",
       "module m #(parameter bit P = 1) (input logic d, output logic o); logic q;\n"
       "  if (P) begin : g_a if (!P) begin : g_c assign q = d; end end\n"
       "  else begin : g_b assign q = !d; end\n"
       "  assign \u00abq\u00bb = d; assign o = q; endmodule\n"},
      // Three drivers that all conflict: one finding, the second against the first.
      {"multiple-drivers",
       "module m(input logic d, output logic o); logic q; assign q = d; assign \u00abq\u00bb = !d;\n"
       "  assign q = 1'b0; assign o = q; endmodule\n"},
      // Outputs declared as variables are candidates; nets are not.
      {"multiple-drivers",
       "module m(input logic d, output logic o); assign o = d; assign \u00abo\u00bb = !d; endmodule\n"},
      {"multiple-drivers",
       "module m(input logic d, output o, output wire logic w, output var v);\n"
       "  assign o = d; assign o = !d; assign w = d; assign w = !d; assign v = d; assign v = !d;\n"
       "endmodule\n"},
      // A non-ANSI output later declared as a variable.
      {"multiple-drivers",
       "module m(d, o); input d; output o; reg o; always @(d) o = d; assign \u00abo\u00bb = d;\n"
       "endmodule\n"},
      // An instance's output connection drives what it connects; an unknown
      // port direction drives nothing certain.
      {"multiple-drivers",
       "module m(input logic d, output logic o); logic q; always_comb q = d;\n"
       "  s u(.y(\u00abq\u00bb)); s v(q); n w(.y(q)); assign o = q; endmodule\n",
       {{"s.sv", "module s(output logic y); assign y = 1'b1; endmodule\n"}}},
      // Initial values, function bodies and force are no drivers here.
      {"multiple-drivers",
       "module m(input logic d, output logic o); logic q = 1'b0; always_comb q = d;\n"
       "  function automatic void f(); q = 1'b1; endfunction\n"
       "  initial begin force q = 1'b1; f(); end assign o = q; endmodule\n"},
      // A variable declared inside a macro expansion is not reported.
      {"multiple-drivers",
       "`define DECL logic q;\nmodule m(input logic d, output logic o); `DECL\n"
       "  assign q = d; assign q = !d; assign o = q; endmodule\n"},
  });
}

// A variable passed to a `ref` port is shared with the instance, not driven
// by it: the connection never counts as a driver, by name, by position or
// through `.*`, in this file's module or another's. Output and inout
// connections still drive, and so does a process through a task's `ref`
// argument.
TEST(MultipleDrivers, RefPorts) {
  using design_fixture::Sources;
  const Sources rp{{"rp.sv", "module rp(ref string name_i); initial $display(\"%s\", name_i); endmodule\n"}};
  const Sources rl{{"rl.sv", "module rl(ref logic v); endmodule\n"}};
  const Sources out{{"s.sv", "module s(output logic y); assign y = 1'b1; endmodule\n"}};
  design_fixture::expect_rows({
      {"multiple-drivers",
       "module rp(ref string name_i); initial $display(\"%s\", name_i); endmodule\n"
       "module top; string name; rp u0(.name_i(name)); rp u1(.name_i(name)); initial name = \"x\"; endmodule\n"},
      {"multiple-drivers",
       "module top; string name, name_i; rp u0(.name_i(name)); rp u1(name); rp u2(.*);\n"
       "  initial begin name = \"x\"; name_i = \"y\"; end endmodule\n",
       rp},
      {"multiple-drivers",
       "module m(input logic c, d, output logic o); logic v; rl u(.v(v)); always_ff @(posedge c) v <= d;\n"
       "  assign o = v; endmodule\n",
       rl},
      // The output connection still drives beside the process; the ref one
      // beside both adds nothing.
      {"multiple-drivers",
       "module m(input logic d, output logic o); logic v; always_comb v = d; rl r(.v(v));\n"
       "  s u(.y(\u00abv\u00bb)); assign o = v; endmodule\n",
       {rl[0], out[0]}},
      {"multiple-drivers",
       "module m(output logic [1:0] o); logic [1:0] v; io a(.b(v)); io b(.b(\u00abv\u00bb));\n"
       "  assign o = v; endmodule\n",
       {{"io.sv", "module io(inout logic [1:0] b); endmodule\n"}}},
      // A task's ref argument is written by the process that calls it.
      {"multiple-drivers",
       "module m(input logic c, d, output logic o); logic v; task automatic t(ref logic x); x = d; endtask\n"
       "  always_ff @(posedge c) t(v); assign \u00abv\u00bb = d; assign o = v; endmodule\n"},
  });
}

// Two drivers of `q` (or of parts of `s`) under conditions that agree, and
// that exclude each other. Drivers conflict when one lies on the way to the
// other, or when the conditions of the separate constructs they stand in
// provably hold together: the same condition, one implying the other, or
// one expression whose ranges meet. They are exclusive when their
// conditions provably are: the arms of one if or case, `C` beside `!C`,
// and one expression compared with constants that cannot meet. Conditions
// read are those of generate constructs and of ifs and cases of a process
// that the parameters settle; where nothing is proven, nothing is said.
struct Pair {
  std::string_view first, second;  // the second holds the marked finding, if any
};

const Pair CONDITION_PAIRS[] = {
    // Excluding: no finding.
    {"if (P) begin : g_a assign q = d; end else begin : g_b assign q = !d; end", ""},
    {"if (P) begin : g_a assign q = d; end", "if (!P) begin : g_b assign q = !d; end"},
    {"if (!C.a) begin : g_a assign q = d; end", "always_comb if (C.a && $bits(d) == 1) q = d;"},
    {"if (W == 1) begin : g_a assign q = d; end", "if (W != 1) begin : g_b assign q = !d; end"},
    {"if (W == 1) begin : g_a assign q = d; end", "case (W) 2, 3: begin : g_b assign q = !d; end endcase"},
    {"case (W) 1: begin : g_a assign q = d; end 2: begin : g_b assign q = !d; end endcase", ""},
    {"case (W) 1: begin : g_a assign q = d; end default: begin : g_b assign q = !d; end endcase", ""},
    {"case (W) 1: begin : g_a assign q = d; end endcase", "case (W) 2: begin : g_b assign q = !d; end endcase"},
    {"if (k::E) begin : g_a assign q = d; end", "always_ff @(posedge c) case (k::E) 1'b0: q <= d; default: ; endcase"},
    {"if (P) begin : g_a end else if (Q) begin : g_b assign q = d; end", "if (P) begin : g_c assign q = !d; end"},
    {"if (P || Q) begin : g_a end else begin : g_b assign q = d; end", "if (Q) begin : g_c assign q = !d; end"},
    {"if (P) begin : g_a always_comb q = d; end", "always_comb if (!P) q = !d;"},
    // A default item between others excludes the labels of those after it.
    {"case (W) 1: begin : g_a end default: begin : g_b assign q = d; end 3: begin : g_c end endcase",
     "if (W == 3) begin : g_d assign q = !d; end"},
    // Holding together: a finding.
    {"always_comb if (P) q = d;", "always_comb if (P) \u00abq\u00bb = !d;"},
    {"always_comb if (P) q = d;", "if (P) begin : g assign \u00abq\u00bb = 1'b0; end"},
    {"if (P) begin : g_a always_comb q = d; end", "if (P) begin : g_b assign \u00abq\u00bb = 1'b0; end"},
    {"if (P) begin : g_a assign q = d; end", "if (P) begin : g_b assign \u00abq\u00bb = !d; end"},
    {"if (P) begin : g_a assign q = d; end", "case (P) 1: begin : g_b assign \u00abq\u00bb = !d; end endcase"},
    {"if (W == 1) begin : g_a assign q = d; end", "case (W) 1, 2: begin : g_b assign \u00abq\u00bb = !d; end endcase"},
    {"case (W) 3: begin : g_a assign q = d; end endcase",
     "case (W) 1, 3: begin : g_b assign \u00abq\u00bb = !d; end endcase"},
    {"if (W > 2) begin : g_a assign q = d; end", "if (W > 1) begin : g_b assign \u00abq\u00bb = !d; end"},
    {"if (W < 5) begin : g_a assign q = d; end", "if (W > 2) begin : g_b assign \u00abq\u00bb = !d; end"},
    {"if (P && W == 2) begin : g_a assign q = d; end", "if (W == 2) begin : g_b assign \u00abq\u00bb = !d; end"},
    {"if (W == 2) begin : g_a assign q = d; end",
     "if (P) begin : g_b if (W == 2) begin : g_c assign \u00abq\u00bb = !d; end end"},
    // An item after a default one is taken for its own labels, whatever
    // the items after the default hold.
    {"case (W) 1: begin : g_a end default: begin : g_b assign q = d; end 3: begin : g_c assign q = d; end endcase",
     "if (W == 3) begin : g_d assign \u00abq\u00bb = !d; end"},
    // A write after a settled case, outside its arms, lies in none of them.
    {"always_comb begin case (P) 1'b0: q = d; default: ; endcase q = !d; end",
     "if (P) begin : g_b assign \u00abq\u00bb = 1'b0; end"},
    // Not proven to hold together: different expressions (one may be
    // derived from the other), conditions read only in part (a case whose
    // earlier label is not a literal, `||` holding), or ranges that meet
    // only on two expressions at once. No finding.
    {"if (P) begin : g_a assign q = d; end", "if (Q) begin : g_b assign q = !d; end"},
    {"localparam bit S = W == 1 ? 1'b0 : 1'b1;\n  if (W == 1) begin : g_a assign q = d; end",
     "if (S) begin : g_b assign q = !d; end"},
    {"if (~P) begin : g_a assign q = d; end", "if (P) begin : g_b assign q = !d; end"},
    {"if (P && Q) begin : g_a assign q = d; end", "if (!P || Q) begin : g_b assign q = !d; end"},
    {"case (W) Q: begin : g_a end 1: begin : g_b assign q = d; end endcase",
     "if (W == 1) begin : g_c assign q = !d; end"},
    {"if (W < 5 && P) begin : g_a assign q = d; end", "if (W > 2 && Q) begin : g_b assign q = !d; end"},
    {"if (!C.a) begin : g_a assign q = d; end", "always_ff @(posedge c) if (C.b) q <= '0;"},
    // One arm of a settled if holds together with the generate arm, the
    // other is exclusive with it.
    {"if (!C.a) begin : g_a assign q = d; end",
     "always_ff @(posedge c) if (!C.a) \u00abq\u00bb <= '0; else if (d) begin if (C.a) q <= d; end"},
    // A whole variable, or one fixed part of it, written in every
    // iteration of a generate loop is driven once per iteration: twice or
    // more when the loop is known to run more than once. A parameter an
    // instance may set can make it run once.
    {"for (genvar i = 0; i < 4; i++) begin : g always_comb \u00abs\u00bb.a = d; end", ""},
    {"localparam int N = 3;", "for (genvar i = 0; i < N; i++) begin : g assign \u00abq\u00bb = d; end"},
    {"for (genvar i = 0; i < 1; i++) begin : g assign q = d; end", ""},
    {"localparam int N = 1;", "for (genvar i = 0; i < N; i++) begin : g assign q = d; end"},
    {"for (genvar i = 0; i < W; i++) begin : g assign q = d; end", ""},
    {"localparam int N = W;", "for (genvar i = 0; i < N; i++) begin : g assign q = d; end"},
    {"for (genvar i = 0; i < W; i++) begin : g assign v[i] = d; end", ""},
    {"for (genvar i = 0; i < W; i++) begin : g logic x; assign x = d; end", ""},
    {"for (genvar i = 0; i < W; i++) begin : g if (i == 0) begin : h assign q = d; end end", ""},
    {"for (genvar i = 0; i < W; i++) begin : g always q = d; end", ""},
    // Parts: one field from two processes, a field and the whole, one
    // constant bit twice; different fields or bits do not meet.
    {"always_comb s.a = d;", "always_comb \u00abs\u00bb.a = !d;"},
    {"always_comb s = '0;", "assign \u00abs\u00bb.b = d;"},
    {"assign v[0] = d;", "assign \u00abv\u00bb[0] = !d;"},
    {"always_comb s.a = d;", "always_comb s.b = d;"},
    {"assign v[0] = d;", "assign v[1] = d;"},
    {"assign v[d] = d;", "assign v[0] = d;"},
};

std::vector<std::string> condition_texts() {
  std::vector<std::string> texts;
  for (const Pair& p : CONDITION_PAIRS)
    texts.push_back(
        "package k; parameter bit E = 1; endpackage\n"
        "module m #(parameter bit P = 1, Q = 0, parameter int W = 2,\n"
        "  parameter struct packed { bit a, b; } C = '0) (input logic c, d);\n"
        "  logic q; struct packed { logic a, b; } s; logic [3:0] v;\n  " +
        std::string(p.first) + "\n  " + std::string(p.second) + "\nendmodule\n");
  return texts;
}

// The same over names that only the design decides: a package of another
// file, its members imported or named through `p::n`, and names that read
// alike but stand for different symbols.
const std::string_view OTHER_PACKAGE = "package k; parameter bit E = 1; parameter int N = 2; logic V; endpackage\n";

const Pair OTHER_FILE_PAIRS[] = {
    // A process's if settled by a parameter of the other file, imported on
    // one side and named through `k::` on the other.
    {"if (E) begin : g_a assign q = d; end", "always_comb if (!k::E) q = !d;"},
    {"if (k::N == 1) begin : g_a assign q = d; end", "if (N != 1) begin : g_b assign q = !d; end"},
    {"if (P) begin : g_a assign q = d; end", "always_comb if (!P && k::E) q = !d;"},
    {"if (E) begin : g_a assign q = d; end", "always_comb if (k::E) \u00abq\u00bb = !d;"},
    // A variable of the other file settles nothing.
    {"if (P) begin : g_a assign q = d; end", "always_comb if (!P && k::V) \u00abq\u00bb = !d;"},
    // Another `P`, declared nearer, is not the module's: the same text
    // is not the same condition.
    {"if (P) begin : g_a assign q = d; end",
     "begin : g_b localparam bit P = 0; if (P) begin : g_c assign q = !d; end end"},
    // A genvar declared apart, set by the loop's header.
    {"genvar i; for (i = 0; i < 1; i++) begin : g assign q = d; end", ""},
    {"genvar i; for (i = 0; i <= 1; i++) begin : g assign \u00abq\u00bb = d; end", ""},
};

std::vector<std::string> other_file_texts() {
  std::vector<std::string> texts;
  for (const Pair& p : OTHER_FILE_PAIRS)
    texts.push_back("module m #(parameter bit P = 1) (input logic c, d); import k::*;\n  logic q;\n  " +
                    std::string(p.first) + "\n  " + std::string(p.second) + "\nendmodule\n");
  return texts;
}

TEST(MultipleDrivers, Conditions) {
  std::vector<design_fixture::Row> rows;
  const std::vector<std::string> texts = condition_texts();
  for (const std::string& t : texts) rows.push_back({"multiple-drivers", t, {}, {"unused-signal", "unused-parameter"}});
  design_fixture::expect_rows(rows);
}

TEST(MultipleDrivers, OtherFiles) {
  std::vector<design_fixture::Row> rows;
  const std::vector<std::string> texts = other_file_texts();
  for (const std::string& t : texts)
    rows.push_back({"multiple-drivers",
                    t,
                    {{"k.sv", std::string(OTHER_PACKAGE)}},
                    {"unused-signal", "unused-parameter", "unused-import"}});
  design_fixture::expect_rows(rows);
}

// The rule's second step reads nothing of the file's body: with the file
// cut to its outline it finds what it finds over the whole model.
TEST(MultipleDrivers, Outline) {
  // Instances, parts, a declaration a macro made, a loop, beside the
  // conditions.
  std::vector<design_fixture::Sources> designs{
      {{"s.sv", "module s(output logic y); assign y = 1'b1; endmodule\n"},
       {"t.sv",
        "module m(input logic d, output logic o); logic q; always_comb q = d;\n"
        "  s u(.y(q)); s v(q); n w(.y(q)); assign o = q; endmodule\n"}},
      {{"t.sv",
        "module m(input logic d); struct packed { logic [1:0] a, b; } s; logic [3:0] v;\n"
        "  always_comb s.a[1] = d; always_comb s.a = 0; assign v[1] = d; assign v[2] = d;\n"
        "  always_comb begin v[3] = d; v[d] = d; end assign v[3] = d; endmodule\n"}},
      {{"t.sv",
        "`define DECL logic q;\nmodule m(input logic d, output logic o); `DECL logic r;\n"
        "  assign q = d; assign q = !d; assign r = d; assign r = !d; assign o = q; endmodule\n"}},
      {{"t.sv",
        "module m(input logic d); logic q, r; for (genvar i = 0; i < 2; i++) begin : g\n"
        "  always_comb q = d; if (i == 1) begin : h assign r = d; end end endmodule\n"}},
  };
  for (const std::string& t : condition_texts()) designs.push_back({{"t.sv", fixture::marked(t).text}});
  for (const std::string& t : other_file_texts())
    designs.push_back({{"k.sv", std::string(OTHER_PACKAGE)}, {"t.sv", fixture::marked(t).text}});
  // The fixture lints each of them over whole models and again from
  // outlines, as the lint command does, and requires the same findings.
  for (const design_fixture::Sources& sources : designs) {
    SCOPED_TRACE(sources.back().second);
    const design_fixture::Analysed run(sources);
    (void)run.lint(sources.size() - 1, fixture::only({"multiple-drivers"}));
  }
}

TEST(MultipleDrivers, LiteralValues) {
  const std::pair<std::string_view, std::optional<int64_t>> rows[] = {
      {"12", 12},
      {"4'b1010", 10},
      {"'0", 0},
      {"8'sh_f0", 0xf0},
      {"2'd5", 1},
      {"'d7", 7},
      {"1_000", 1000},
      {"'1", std::nullopt},
      {"4'bx01", std::nullopt},
      {"4'b?", std::nullopt},
      {"1.5", std::nullopt},
      {"1ns", std::nullopt},
      {"0'd1", std::nullopt},
      {"'hFFFF_FFFF_FFFF_FFFF", std::nullopt},
      {"8'q1", std::nullopt},
  };
  for (const auto& [text, value] : rows) EXPECT_EQ(rules::conditions::literal_value(text), value) << text;
}

TEST(MultipleDrivers, Said) {
  design_fixture::expect_said({
      {"multiple-drivers",
       "module m(input logic c, d); logic q; always_ff @(posedge c) q <= d; assign q = d; endmodule\n",
       "`q` is driven by an `always_ff` and by a continuous assignment",
       {"60..61 driven here first"}},
      {"multiple-drivers",
       "module m(input logic d); logic q; always_latch if (d) q = d; always_comb q = d; endmodule\n",
       "`q` is driven by an `always_latch` and by an `always_comb`",
       {"54..55 driven here first"}},
      {"multiple-drivers",
       "module s(output logic y); endmodule\nmodule m; logic q; s u(.y(q)); initial q = 0; endmodule\n",
       "`q` is driven by instance `u` and by an `initial`",
       {"62..63 driven here first"}},
      {"multiple-drivers",
       "module m(input logic d); logic q; for (genvar i = 0; i < 2; i++) begin : g\n"
       "  always_comb q = d; end endmodule\n",
       "`q` is driven by an `always_comb` in every iteration of a generate loop"},
      {"multiple-drivers",
       "module m(input logic d); struct packed { logic [1:0] a, b; } s;\n"
       "  always_comb s.a[1] = d; always_comb s.a = 0; endmodule\n",
       "`s.a` is driven by an `always_comb` and by an `always_comb`",
       {"78..79 driven here first"}},
  });
}

TEST(UndrivenSignal, Rows) {
  design_fixture::expect_rows({
      // Read and written nowhere: reported at the declaration.
      {"undriven-signal", "module m(output logic o); logic \u00aba\u00bb; assign o = a; endmodule\n"},
      {"undriven-signal", "module m; logic a; endmodule\n", {}, {"unused-signal"}},
      // An output written nowhere, read or not; written through a select.
      {"undriven-signal",
       "module m(output logic \u00abo\u00bb, output logic [1:0] p, output logic \u00abr\u00bb);\n"
       "  assign p[0] = r; endmodule\n"},
      // Pull nets hold a value of their own; a wire does not.
      {"undriven-signal",
       "module m(output logic o); supply0 s; tri1 t; wire \u00abw\u00bb; assign o = s | t | w; endmodule\n"},
      // Written by an initial value, an instance's output, a call's output
      // argument, a task, a system task, a foreach.
      {"undriven-signal",
       "module m(output logic o); logic a = 1'b0, b, c, d, e; int arr[2];\n"
       "  s u(.y(b)); task automatic t(output logic x); x = 1; endtask\n"
       "  initial begin t(c); $readmemh(\"f\", arr); foreach (arr[i]) d = arr[i]; end\n"
       "  always_comb e = 1'b1;\n"
       "  assign o = a | b | c | d | e; endmodule\n",
       {{"s.sv", "module s(output logic y); assign y = 1'b1; endmodule\n"}}},
      // Declared in a macro expansion, or written after a dot elsewhere.
      {"undriven-signal",
       "`define DECL logic a;\nmodule m(output logic o, output logic p); `DECL\n"
       "  logic b; assign o = a | b; endmodule\n",
       {{"tb.sv", "module tb; initial begin tb.x.b = 1; tb.x.p = 1; end endmodule\n"}}},
      // A DPI import's outputs are written by the foreign body; a body of
      // our own has to write them.
      {"undriven-signal",
       "module m; import \"DPI-C\" function void c(output int r);\n"
       "  function automatic void f(output int \u00abs\u00bb); $display(1); endfunction\n"
       "  int x; initial c(x); endmodule\n",
       {},
       {"unused-signal"}},
      // Written through an output argument: a mailbox's get and peek, an
      // associative array's first, randomize with a list of variables, a
      // task of the interface instance it is called on, a class's method
      // whose declaration the design keeps as text; a pushed value is only
      // read.
      {"undriven-signal",
       "module m(output int r); bus_if bus(); mailbox #(int) box; int aa[int];\n"
       "  int a, b, c, g, e, h, \u00abv\u00bb;\n"
       "  class k; rand int x; task automatic w(output int o); o = 3; endtask endclass\n"
       "  k obj; int q[$];\n"
       "  initial begin box.get(a); box.try_peek(b); void'(aa.first(c)); void'(obj.randomize(g));\n"
       "    bus.f(e); obj.w(h); q.push_back(v); end\n"
       "  assign r = a + b + c + g + e + h + v + q[0] + aa[0]; endmodule\n",
       {{"i.sv", "interface bus_if; task automatic f(output int o); o = 2; endtask endinterface\n"}}},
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
