// The unused-declaration rules over small designs: signals and inputs
// nothing reads, parameters nothing uses, imports nothing uses.
#include "design_fixture.hpp"

namespace vemra_lint {
namespace {

using design_fixture::Row;

TEST(UnusedSignal, Rows) {
  design_fixture::expect_rows({
      {"unused-signal",
       "module m(input logic \u00abi\u00bb, output logic o, inout wire io); logic \u00abs\u00bb;\n"
       "  assign s = 1'b1; assign o = 1'b0; endmodule\n"},
      // Names that say they are unused, in any letter case.
      {"unused-signal", "module m(input logic a_unused, input logic UNUSED_b); logic Unused; endmodule\n"},
      // Declared in a macro expansion; written after a dot in another file.
      {"unused-signal",
       "`define DECL logic s;\nmodule m; `DECL logic t; endmodule\n",
       {{"tb.sv", "module tb; initial tb.x.t = 1; endmodule\n"}},
       {"undriven-signal"}},
      // Held as text: read in this file counts as a read, and the name is
      // excused in this file; held in another file it excuses nothing here.
      {"unused-signal",
       "module m(output logic o); logic s, \u00abt\u00bb; assign o = 1'b0;\n"
       "  initial begin s = 1; t = 1; end\n"
       "  class c; function int f(); return s; endfunction endclass endmodule\n"},
      {"unused-signal",
       "module m(input logic \u00abclk_i\u00bb); logic \u00abs\u00bb; initial s = 1; endmodule\n",
       {{"c.sv", "class c; function int f(); return s + clk_i; endfunction endclass\n"}}},
      {"unused-signal",
       "module m(input logic clk_i); endmodule\n"
       "module n; class c; function int f(); return clk_i; endfunction endclass endmodule\n"},
      // A function's variables belong to its module; a package's to nobody.
      {"unused-signal",
       "module m; function automatic int f(); int \u00abv\u00bb; v = 1; return 0; endfunction\n"
       "  initial $display(f()); endmodule\n"},
      {"unused-signal", "package p; int v; function automatic int f(int a); int w; return 0; endfunction endpackage\n"},
      // A function with a body reads its inputs; a DPI import's ports, or a
      // stub's, are the foreign body's business.
      {"unused-signal",
       "module m; function automatic int f(input int \u00aba\u00bb); return 0; endfunction\n"
       "  import \"DPI-C\" function int c(input int b);\n"
       "  task automatic t(input int d); endtask\n"
       "  initial $display(f(1), c(2)); endmodule\n"},
  });
}

TEST(UnusedParameter, Rows) {
  design_fixture::expect_rows({
      // A default's read counts; a local parameter nothing reads does not.
      {"unused-parameter",
       "module m #(parameter int A = 1, parameter int B = A) (output logic [B:0] o);\n"
       "  localparam int \u00abL\u00bb = 2; assign o = '0; endmodule\n"},
      {"unused-parameter", "module m #(parameter type \u00abT\u00bb = logic, parameter int P_UNUSED = 0); endmodule\n"},
      {"unused-parameter", "package p; parameter int P = 1; endpackage\n"},
  });
}

TEST(UnusedImport, Rows) {
  const design_fixture::Sources pkgs = {
      {"p.sv", "package p; int x, y; endpackage\n"},
      {"q.sv", "package q; int z; endpackage\n"},
  };
  design_fixture::expect_rows({
      {"unused-import",
       "module m(output int o); import p::x; import p::\u00aby\u00bb; import \u00abq\u00bb::*;\n"
       "  assign o = x; endmodule\n",
       pkgs},
      // The scoped form uses no import.
      {"unused-import", "module m(output int o); import p::\u00abx\u00bb; assign o = p::x; endmodule\n", pkgs},
      // The same import twice, one use: neither is reported.
      {"unused-import", "module m(output int o); import p::x; import p::x; assign o = x; endmodule\n", pkgs},
      // A wildcard import is used by any of its names, anywhere in the file.
      {"unused-import",
       "module m(output int o); import p::*; assign o = 0; endmodule\n"
       "module n(output int o); import p::*; assign o = y; endmodule\n",
       pkgs},
      // Exported from the same package; imported at file level; from a
      // package the design holds twice, or not at all, or not whole.
      {"unused-import", "package r; import p::*; export p::*; import q::z; export *::*; endpackage\n", pkgs},
      {"unused-import", "import p::*;\nmodule m; endmodule\n", pkgs},
      {"unused-import",
       "module m; import p::*; import nope::*; endmodule\n",
       {pkgs[0], {"p2.sv", "package p; int x; endpackage\n"}}},
      {"unused-import",
       "module m; import p::*; endmodule\n",
       {{"p.sv", "package p; int x; `include \"missing.svh\"\nendpackage\n"}}},
      // Used only by a name held as text: an implicit connection, an
      // assertion.
      {"unused-import",
       "module m; import p::x; import p::\u00aby\u00bb; s u(.x); endmodule\n",
       {pkgs[0], {"s.sv", "module s(input int x); endmodule\n"}}},
      {"unused-import", "module m; import p::*; import q::z; assert property (x == z); endmodule\n", pkgs},
      // Used from a function and a generate block inside the importing
      // scope.
      {"unused-import",
       "module m(output int o); import p::x; import p::y; import \u00abq\u00bb::*;\n"
       "  function automatic int f(); return x; endfunction\n"
       "  if (1) begin : g assign o = f() + y; end endmodule\n",
       pkgs},
      // A package of the same file: its members are the file's own symbols.
      {"unused-import",
       "package r; int w, v; endpackage\n"
       "module m(output int o); import r::w; import r::\u00abv\u00bb; assign o = w; endmodule\n"
       "module n(output int o); import r::*; import \u00abp\u00bb::*; assign o = w; endmodule\n",
       pkgs},
  });
}

// A bind in another file reads, in its target, the names it connects (in
// its connections and parameter values, `.*` by the bound definition's
// ports): they are excused there and only there. A target written as an
// instance path may be any definition, and `.*` to a definition the design
// does not hold may connect any name.
TEST(Unused, Binds) {
  const std::pair<std::string, std::string> chk = {
      "chk.sv", "module chk #(parameter int W = 1) (input logic clk_i, input logic [W-1:0] s_i); endmodule\n"};
  auto bind = [&](std::string text) { return design_fixture::Sources{chk, {"b.sv", std::move(text)}}; };
  design_fixture::expect_rows({
      {"unused-signal",
       "module target(input logic clk_i); logic s, \u00abunseen\u00bb, t;\n"
       "  initial begin s = 1; unseen = 1; t = 1; end endmodule\n"
       "module other(input logic \u00abclk_i\u00bb); logic \u00abs\u00bb; initial s = 1; endmodule\n",
       bind("bind target chk u (.clk_i, .s_i(s[0])), v (.s_i(t.f));\n")},
      {"unused-signal",
       "module target(input logic clk_i, input logic \u00abd\u00bb); logic s_i; initial s_i = 1; endmodule\n",
       bind("bind target : u_t chk u (.*);\n")},
      {"unused-signal",
       "module target(input logic clk_i, input logic d); endmodule\n"
       "module other(input logic \u00abd\u00bb); endmodule\n",
       {{"b.sv", "bind target nochk u (.*);\n"}}},
      {"unused-signal",
       "module target(input logic x, input logic \u00aby\u00bb); endmodule\n"
       "module other(input logic x); endmodule\n",
       bind("bind top.u_t chk u (.s_i(x));\n")},
      {"unused-parameter", "module target #(parameter int W = 2, parameter int \u00abV\u00bb = 3) (); endmodule\n",
       bind("bind target chk #(.W(W)) u (.clk_i(1'b0), .s_i('0));\n")},
      {"undriven-signal", "module target(output logic o); logic q; assign o = q; endmodule\n",
       bind("bind target chk u (.s_i(q));\n")},
  });
}

// A definition whose text is not fully known may use or drive anything:
// its declarations get no unused or undriven finding, and one note per
// definition, at the include or macro, says why and names it, whenever one
// of those rules runs and waivers there do not cover all that run.
TEST(Unused, DefinitionsWhoseTextIsNotKnown) {
  using design_fixture::Analysed;
  Analysed run(design_fixture::Sources{
      {"t.sv",
       "module a(input logic i, output logic o); logic t, u;\n  `include \"missing.svh\"\nendmodule\n"
       "`define BODY assign t = u; `UNDEF(o)\n"
       "module b #(parameter int P = 1) (input logic i, output logic o); logic t, u; `BODY endmodule\n"
       "module c(input logic i); endmodule\n"
       "(* vemra_allow = \"unused-signal\" *)\nmodule d; `include `NAME\nendmodule\n"
       "(* vemra_allow = \"suspicious\" *)\nmodule e; `include \"missing.svh\"\nendmodule\n"}});
  struct Case {
    std::vector<std::string_view> rules;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{"unused-signal", "undriven-signal", "unused-parameter"},
       {"not-checked@55..63", "unused-signal@239..240", "not-checked@299..307", "not-checked@202..207"}},
      {{"unused-signal"}, {"not-checked@55..63", "unused-signal@239..240", "not-checked@202..207"}},
      {{"unused-parameter"}, {"not-checked@55..63", "not-checked@299..307", "not-checked@202..207"}},
      {{"unused-import", "multiple-drivers"}, {}},
  };
  for (const Case& c : cases) {
    config::Config levels = fixture::only({});
    for (std::string_view r : c.rules) (void)levels.set(r, config::Level::Warn);
    EXPECT_EQ(run.shown(0, levels, "t.sv"), c.shown);
  }
  // Sorted by source first: the note on `b` lies in the expansion of `BODY.
  const auto found = run.lint(0, fixture::only({"unused-parameter"}));
  ASSERT_EQ(found.size(), 3u);
  const std::vector<std::pair<std::string, std::string>> said = {
      {"`a` is not checked for unused or undriven declarations: \"missing.svh\" was not read", "a"},
      {"`d` is not checked for unused or undriven declarations: an included file was not read", "d"},
      {"`b` is not checked for unused or undriven declarations: `UNDEF is not defined", "b"},
  };
  for (size_t i = 0; i < said.size(); ++i) {
    EXPECT_EQ(found[i].message, said[i].first);
    EXPECT_EQ(found[i].code.text(), "not-checked");
    EXPECT_EQ(found[i].severity, vemra_text::diagnostic::Severity::Note);
    EXPECT_EQ(found[i].notes, std::vector<std::string>{"the text of `" + said[i].second +
                                                       "` is not fully known, and what is missing may use or drive "
                                                       "any of its declarations"});
  }
}

TEST(Unused, Said) {
  design_fixture::expect_said({
      {"unused-signal", "module m(input logic i); endmodule\n", "input `i` is never read"},
      {"unused-signal", "module m; wire w; endmodule\n", "signal `w` is never read"},
      {"unused-parameter", "module m #(parameter int P = 1); endmodule\n", "parameter `P` is never used"},
      {"unused-import", "package p; int x; endpackage\nmodule m; import p::x; endmodule\n",
       "`p::x` is imported and never used"},
      {"unused-import", "package p; int x; endpackage\nmodule m; import p::*; endmodule\n",
       "nothing imported from `p` is used"},
  });
}

}  // namespace
}  // namespace vemra_lint
