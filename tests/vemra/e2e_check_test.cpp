// End-to-end tests of `check` on small multi-file designs: each row writes
// its files to a fresh folder, runs one `check` over them and compares the
// exact standard error and exit status. The rows show what a user relies
// on: undeclared names are found wherever a scope can be read, a scope that
// cannot be read says so, and legal code is not reported.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "process.hpp"
#include "support/sources.hpp"

namespace {

using CheckFiles = std::vector<std::pair<std::string, std::string>>;

struct CheckCase {
  std::string name{};
  CheckFiles files{};
  std::vector<std::string> args{};  // after `vemra --diagnostics short check`; the files when empty
  std::string err{};
  int status = 0;
};

// Layers of four packages, each importing every name of the four below it
// and exporting all it imports, and a module reading through them: many
// paths lead to every package.
std::string lattice(int layers, const std::string& read) {
  std::string src;
  for (int i = 1; i <= layers; ++i) {
    for (int k = 0; k < 4; ++k) {
      src += fmt::format("package q{}_{};", i, k);
      if (i > 1)
        for (int j = 0; j < 4; ++j) src += fmt::format(" import q{}_{}::*;", i - 1, j);
      src += fmt::format(" export *::*; int v{}_{}; endpackage\n", i, k);
    }
  }
  src += "module top;";
  for (int k = 0; k < 4; ++k) src += fmt::format(" import q{}_{}::*;", layers, k);
  src += fmt::format(" int s = {}; endmodule\n", read);
  return src;
}

// Where `name` is first written in the text, as "file:line:col".
std::string at(const std::string& file, const std::string& text, const std::string& name) {
  const size_t offset = text.find(name);
  const size_t line_start = text.rfind('\n', offset) + 1;  // npos + 1 == 0 on the first line
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
  return fmt::format("{}:{}:{}", file, line, offset - line_start + 1);
}

const std::string SHALLOW = lattice(12, "v12_0 + v1_3 + typo");

// Packages and a module around a package whose expansion stops at the size
// limit (each macro uses the one before ten times, twenty deep), on lines 1,
// 2, 24 and 27.
std::string stopped_packages() {
  std::string src = "package early; int a; endpackage\nmodule mm; endmodule\n";
  src += "`define M0 a_fairly_long_identifier_to_grow_fast\n";
  for (int k = 1; k <= 20; ++k) {
    src += fmt::format("`define M{} ", k);
    for (int n = 0; n < 10; ++n) src += fmt::format("`M{} ", k - 1);
    src += "\n";
  }
  return src + "package big;\n  wire x = `M20;\nendpackage\npackage late; endpackage\n";
}

std::string undeclared(const std::string& at, const std::string& name) {
  return fmt::format("{}: error[undeclared-name]: `{}` is not declared\n", at, name);
}

const std::vector<CheckCase> CHECK_CASES = {
    // Imports: a lattice answers as a chain does, in little work, also 18
    // deep, where what lies past sixteen exports is not decided, and each
    // scope that imports through so many says so.
    {.name = "import_lattice",
     .files = {{"lattice.sv", SHALLOW}},
     .err = undeclared(at("lattice.sv", SHALLOW, "typo"), "typo"),
     .status = 1},
    {.name = "import_lattice_deep",
     .files = {{"lattice.sv", lattice(18, "v18_0 + v3_1 + v1_0 + typo")}},
     .err = fmt::format("{0}69:23: {1} package `q18_0` {2} `q17_0` {3}{0}70:23: {1} package `q18_1` {2} `q17_0` {3}"
                        "{0}71:23: {1} package `q18_2` {2} `q17_0` {3}{0}72:23: {1} package `q18_3` {2} `q17_0` {3}"
                        "{0}73:20: {1} module `top` {2} `q18_0` {3}",
                        "lattice.sv:", "warning[unchecked-scope]: names in",
                        "are not all checked: the exports behind package", "run more than 16 deep\n")},

    // The default clocking block and an alias declare nothing: the module
    // around them is checked, and its errors fail the run.
    {.name = "clocking_and_alias_declare_nothing",
     .files = {{"m.sv",
                "module m(input clk, input a);\n"
                "  default clocking @(posedge clk); endclocking\n"
                "  wire b; alias b = a;\n"
                "  wire w = typo;\n"
                "endmodule\n"}},
     .err = undeclared("m.sv:4:12", "typo"),
     .status = 1},
    // A checker declared in a module and instantiated there is legal.
    {.name = "checker_is_a_local_definition",
     .files = {{"m.sv",
                "module m(input clk, input a);\n"
                "  checker stable(logic x, event e);\n"
                "    assert property (@(e) x |=> x);\n"
                "  endchecker\n"
                "  stable u_stable(a, clk);\n"
                "endmodule\n"}}},
    // Constructs the analysis does not model excuse only what they declare.
    {.name = "unmodelled_module_items",
     .files = {{"m.sv",
                "module m(input a, output y);\n"
                "  and g1(y, a, n1);\n"
                "  assert property (@(posedge a) a);\n"
                "  specify (a => y) = 1; endspecify\n"
                "  defparam u.W = 2;\n"
                "  $info(\"elaborated\");\n"
                "  wire w = typo + n1 + g1;\n"
                "endmodule\n"}},
     .err = undeclared("m.sv:7:12", "typo"),
     .status = 1},
    // A gate's terminals may be implicit nets, but not where those are off;
    // a name in a path through an instance is not looked up.
    {.name = "gate_terminals_without_implicit_nets",
     .files = {{"m.sv",
                "`default_nettype none\n"
                "module m(input wire a, output wire y);\n"
                "  and #1 g1(y, a, n1), g2[1:0](y, a, u.q);\n"
                "  wire w = n1;\n"
                "endmodule\n"}},
     .err = undeclared("m.sv:3:19", "n1") + undeclared("m.sv:4:12", "n1"),
     .status = 1},
    // A DPI import declares its own name, the one after `function`; an
    // export declares nothing.
    {.name = "dpi_declares_its_own_name",
     .files = {{"m.sv",
                "module m;\n"
                "  import \"DPI-C\" function int c_add(int a, int b);\n"
                "  import \"DPI-C\" c_name = function int sv_name(int v);\n"
                "  export \"DPI-C\" c_alias = function sv_f;\n"
                "  function int sv_f; return 0; endfunction\n"
                "  int y = c_add(1, 2) + sv_name(3) + c_name + c_alias + typo;\n"
                "endmodule\n"}},
     .err = undeclared("m.sv:6:38", "c_name") + undeclared("m.sv:6:47", "c_alias") + undeclared("m.sv:6:57", "typo"),
     .status = 1},
    {.name = "bind_declares_nothing",
     .files = {{"b.sv", "bind m checker_m u_chk (.*);\nmodule n; wire w = typo; endmodule\n"}},
     .err = undeclared("b.sv:2:20", "typo"),
     .status = 1},
    {.name = "primitive_declares_its_name",
     .files = {{"udp.sv", "primitive inv(o, i); output o; input i; table 0:1; 1:0; endtable endprimitive\n"},
               {"m.sv", "module m(input a); wire y; inv u(y, a); wire z = i; endmodule\n"}},
     .err = undeclared("m.sv:1:50", "i") + "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},

    // Names pasted through nested macros expand to what they make.
    {.name = "pasted_coverpoints", .files = {{"m.sv", vemra_test::pasted_coverpoints(60)}}},
    // A file left out of the design for its size: the definitions and
    // packages it declares, before the stop or after it, may hold any name.
    {.name = "packages_of_a_file_left_out",
     .files = {{"p.sv", stopped_packages()},
               {"u.sv",
                "module a; import big::*; int y = X + typo; endmodule\n"
                "module b; import late::X; import early::a; mm u(); int y = X + big::Y + nosuch::Z; endmodule\n"}},
     .err = "p.sv:24:1: error[unclosed-at-end-of-file]: the file ends with `package` still open\n"
            "p.sv:25:12: error[expansion-too-large]: the expansion of this file grows past 64 MiB\n"
            "vemra: p.sv: its expansion stops at the size limit, so it is left out of the design\n"
            "u.sv:1:18: warning[unchecked-scope]: names in module `a` are not all checked: package `big` is declared "
            "in a file left out of the design\n"
            "u.sv:2:73: error[unknown-package]: no package is called `nosuch`\n"
            "vemra: 2 of 2 file(s) have errors\n",
     .status = 1},

    // A scope that holds text nothing reads says so, once.
    {.name = "unread_text_is_said",
     .files = {{"m.sv", "module m; logic a; assign a = typo_name; foo bar baz qux; foo bar baz qux; endmodule\n"}},
     .err = "m.sv:1:42: warning[unchecked-scope]: names in module `m` are not all checked: text is kept as written\n"},
    // An include written before a definition may declare what every
    // definition of the file uses, not only the first.
    {.name = "unread_include_before_definitions",
     .files = {{"m.sv", "`include \"missing.svh\"\nmodule a; my_t x; endmodule\nmodule b; my_t y; endmodule\n"}},
     .err = "m.sv:1:1: error[include-not-found]: cannot find `missing.svh`\n"
            "m.sv:1:1: warning[unchecked-scope]: names at file level are not all checked: an included file was not "
            "read\n",
     .status = 1},
    // Which of two packages of one name an import reads is not known.
    {.name = "package_declared_twice_is_said",
     .files = {{"p1.sv", "package p; int a; endpackage\n"},
               {"p2.sv", "package p; int b; endpackage\n"},
               {"m.sv", "module m; import p::*; int y = a + typo; endmodule\n"}},
     .err = "m.sv:1:18: warning[unchecked-scope]: names in module `m` are not all checked: package `p` is declared "
            "more than once\n"},
    // Nor what a package whose text is not all read declares: a scope
    // importing all of it says so too, and the run succeeds.
    {.name = "package_not_all_read_is_said_where_imported",
     .files = {{"m.sv",
                "package p;\n"
                "  typedef s_t;\n"
                "  typedef struct packed { logic a; } s_t;\n"
                "  localparam int W = 4;\n"
                "endpackage\n"
                "module m;\n"
                "  import p::*;\n"
                "  logic [W-1:0] x;\n"
                "  assign x = nosuch_zz;\n"
                "endmodule\n"}},
     .err = "m.sv:2:3: warning[unchecked-scope]: names in package `p` are not all checked: a typedef without a name "
            "is kept only as the names in it\n"
            "m.sv:7:10: warning[unchecked-scope]: names in module `m` are not all checked: the names of package `p` "
            "are not all known\n"},
    {.name = "undefined_macro_is_said",
     .files = {{"m.sv", "module m; logic a; always_comb begin `UNDEF(a) a = typo_name; end endmodule\n"}},
     .err = "m.sv:1:38: error[undefined-macro]: `UNDEF is not defined\n"
            "m.sv:1:38: warning[unchecked-scope]: names in module `m` are not all checked: a macro used here is not "
            "defined\n",
     .status = 1},

    // A definition only a generate construct builds, or a generate
    // construct: what it instantiates and nothing declares is a warning, as
    // its other instance findings are, and the run succeeds.
    {.name = "generate_only_definition",
     .files = {{"top.sv", "module top; if (1) begin : g mid u(); end else other v(); endmodule\n"},
               {"mid.sv", "module mid; missing m(); if (1) begin : g other n(); end endmodule\n"}},
     .err = "top.sv:1:48: warning[unknown-definition]: no module, interface or program is called `other`\n"
            "mid.sv:1:13: warning[unknown-definition]: no module, interface or program is called `missing`\n"
            "mid.sv:1:43: warning[unknown-definition]: no module, interface or program is called `other`\n"},

    // Names that must be declared wherever they are written.
    {.name = "calls_methods_wildcards_unit",
     .files = {{"sub.sv", "module sub(input a, input b, output y); endmodule\n"},
               {"m.sv",
                "module m;\n"
                "  wire a; logic [1:0] q; int y;\n"
                "  sub u(.*);\n"
                "  initial begin\n"
                "    y = typo_fn(1);\n"
                "    y = typo_q.size() + q.size();\n"
                "    y = $unit::zz + $unit::g;\n"
                "  end\n"
                "endmodule\n"
                "int g;\n"}},
     .err = undeclared("m.sv:3:10", "b") + undeclared("m.sv:5:9", "typo_fn") + undeclared("m.sv:6:9", "typo_q") +
            undeclared("m.sv:7:16", "zz") + "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},

    // Legal code: pattern variables, implicit nets in a concatenation.
    {.name = "pattern_variables",
     .files = {{"m.sv",
                "module m;\n"
                "  typedef union tagged { struct { int v; int w; } a; int b; } u_t;\n"
                "  u_t x; int y;\n"
                "  always_comb begin\n"
                "    case (x) matches\n"
                "      tagged a '{.v, 0}: y = v;\n"
                "      tagged b .n &&& n > 1: y = n;\n"
                "      default: y = 0;\n"
                "    endcase\n"
                "    if (x matches tagged b .k &&& k > 0) y = k; else y = k_typo;\n"
                "  end\n"
                "endmodule\n"}},
     .err = undeclared("m.sv:10:58", "k_typo"),
     .status = 1},
    {.name = "implicit_nets_in_concatenation",
     .files = {{"m.sv", "module m(input [2:0] d);\n  assign {a, {b, c}} = d;\n  wire w = a & b & c;\nendmodule\n"}}},

    // A comment between `default_nettype and its value.
    {.name = "default_nettype_with_comment",
     .files = {{"m.sv", "`default_nettype /* wires must be declared */ none\nmodule m; assign a = 1'b0; endmodule\n"}},
     .err = undeclared("m.sv:2:18", "a"),
     .status = 1},
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckDesign : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckDesign, Run) {
  const CheckCase& c = GetParam();
  vemra_test::Folder folder("vemra-check");
  std::vector<std::string> argv = {VEMRA_EXE, "--diagnostics", "short", "check"};
  for (const auto& [name, text] : c.files) {
    folder.write(name, text);
    if (c.args.empty()) argv.push_back(name);
  }
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  // A processor-time limit turns a hang into a failure; it bounds nothing finer.
  vemra_test::Ran r = vemra_test::run(folder.dir, argv, {"PATH=/usr/bin:/bin"}, 60);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckDesign, testing::ValuesIn(CHECK_CASES),
                         [](const testing::TestParamInfo<CheckCase>& i) { return i.param.name; });

}  // namespace
