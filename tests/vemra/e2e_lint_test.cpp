// End-to-end tests of `lint` when the design rules run: a few small files on
// disk, each row one command line with its exact standard error and exit
// status (lint writes nothing to standard output).
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "process.hpp"

namespace {

const std::vector<std::pair<std::string, std::string>> DESIGN = {
    // q driven by two always_ff blocks.
    {"drv.sv",
     "module drv (\n  input  logic clk_i,\n  input  logic d_i,\n  output logic q_o\n);\n  logic q;\n"
     "  always_ff @(posedge clk_i) q <= d_i;\n  always_ff @(posedge clk_i) q <= !d_i;\n  assign q_o = q;\nendmodule\n"},
    // A syntax finding and two design findings.
    {"unused.sv",
     "module unused (\n  input logic a_i,\n  output logic b_o\n);\n  reg spare;\n  assign b_o = 1'b0;\nendmodule\n"},
    {"waived.sv",
     "module waived (\n  (* vemra_allow = \"unused-signal\" *) input logic a_i,\n"
     "  (* vemra_allow = \"nosuch\" *) input logic b_i\n);\nendmodule\n"},
    // What the design holds depends on the include directories and definitions.
    {"build.sv",
     "module build (\n  output logic b_o\n);\n`include \"decl.svh\"\n`ifdef USE_X\n  assign b_o = x;\n`else\n"
     "  assign b_o = 1'b0;\n`endif\nendmodule\n"},
    {"inc/decl.svh", "logic x;\nassign x = 1'b1;\n"},
    {"build.f", "+incdir+inc\n+define+USE_X\nbuild.sv\n"},
    // Problems only expansion finds.
    {"expand.sv",
     "module expand (\n  output logic b_o\n);\n`include \"nosuch.svh\"\n  assign b_o = `NOSUCH;\nendmodule\n"},
    // An error of a syntax rule beside one of a design rule.
    {"both.sv",
     "module both (\n  input  logic clk_i,\n  input  logic a_i,\n  output logic q_o\n);\n  logic q;\n"
     "  always_ff @(posedge clk_i) q = a_i;\n  assign q = !a_i;\n  assign q_o = q;\nendmodule\n"},
    // Two ranges of a `case inside` that share a bound are two items.
    {"ranges.sv",
     "module ranges (\n  input  logic [3:0] s_i,\n  output logic [1:0] q_o\n);\n  always_comb begin\n"
     "    case (s_i) inside\n      [4:7]:   q_o = 2'd1;\n      [4:15]:  q_o = 2'd2;\n      default: q_o = 2'd0;\n"
     "    endcase\n  end\nendmodule\n"},
    // Two generate arms whose conditions exclude each other through a
    // derived parameter.
    {"arms.sv",
     "module arms #(parameter int Impl = 0) (input logic a_i, output logic q_o);\n"
     "  localparam bit Single = (Impl == 1) ? 1'b0 : 1'b1;\n"
     "  if (Impl == 1) begin : g_multi  assign q_o = ~a_i; end\n"
     "  if (Single)    begin : g_single assign q_o = a_i;  end\nendmodule\n"},
    // A loop generate that runs once drives its output once.
    {"loop.sv",
     "module loop (\n  input  logic a_i,\n  output logic q_o\n);\n  localparam int N = 1;\n"
     "  for (genvar h = 0; h < N; h++) begin : g_one\n    assign q_o = a_i;\n  end\nendmodule\n"},
    {"paths.toml",
     "[lint]\nallow = [\"multiple-drivers\", \"suspicious\"]\n[lint.paths.\"u*.sv\"]\nwarn = [\"unused-signal\"]\n"},
};

struct Design : vemra_test::Folder {
  Design() : Folder("vemra-lint") {
    for (const auto& [name, text] : DESIGN) write(name, text);
  }
};

const Design& design() {
  static Design d;
  return d;
}

vemra_test::Ran vemra(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VEMRA_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return vemra_test::run(design().dir, argv, {"PATH=/usr/bin:/bin"});
}

struct Case {
  std::string name{};
  std::vector<std::string> args{};  // after `vemra`
  std::string err{};
  int status = 0;
};

const std::string DRV = "drv.sv:8:30: error[multiple-drivers]: `q` is driven by an `always_ff` and by an `always_ff`\n";
const std::string UNUSED_SYNTAX = "unused.sv:5:3: warning[forbid-reg]: `reg` instead of `logic`\n";
const std::string UNUSED_DESIGN =
    "unused.sv:2:15: warning[unused-signal]: input `a_i` is never read\n"
    "unused.sv:5:7: warning[unused-signal]: signal `spare` is never read\n";

const std::vector<Case> CASES = {
    // Default levels take the design path.
    {.name = "default_levels", .args = {"--diagnostics", "short", "lint", "drv.sv"}, .err = DRV, .status = 1},
    // Syntax findings come first, then the design findings, file by file.
    {.name = "file_by_file",
     .args = {"--diagnostics", "short", "lint", "unused.sv", "drv.sv"},
     .err = UNUSED_SYNTAX + UNUSED_DESIGN + DRV + "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},
    {.name = "quiet_changes_nothing",
     .args = {"-q", "--diagnostics", "short", "lint", "unused.sv", "drv.sv"},
     .err = UNUSED_SYNTAX + UNUSED_DESIGN + DRV + "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},
    // Every design rule allowed: the plain path.
    {.name = "plain_path",
     .args = {"--diagnostics", "short", "lint", "-A", "multiple-drivers", "-A", "suspicious", "unused.sv", "drv.sv"},
     .err = UNUSED_SYNTAX},
    // One file's configured levels take the whole run through the design.
    {.name = "paths_entry",
     .args = {"--diagnostics", "short", "lint", "--config", "paths.toml", "drv.sv", "unused.sv"},
     .err = UNUSED_SYNTAX + UNUSED_DESIGN},
    // A file that cannot be read: no finding of any file.
    {.name = "missing_file",
     .args = {"--diagnostics", "short", "lint", "drv.sv", "nope.sv", "unused.sv"},
     .err = "vemra: nope.sv: No such file or directory (os error 2)\nvemra: 1 of 3 file(s) failed\n",
     .status = 1},
    {.name = "missing_only_file",
     .args = {"lint", "nope.sv"},
     .err = "vemra: nope.sv: No such file or directory (os error 2)\n",
     .status = 1},
    // Only what the file says as written is reported, and that the include
    // not read leaves the module's declarations unchecked.
    {.name = "expansion_problems",
     .args = {"--diagnostics", "short", "lint", "expand.sv"},
     .err = "expand.sv:4:1: note[not-checked]: `expand` is not checked for unused or undriven declarations: "
            "\"nosuch.svh\" was not read\n"},
    // Correct code fails no run.
    {.name = "derived_conditions", .args = {"--diagnostics", "short", "lint", "arms.sv"}},
    {.name = "case_inside_ranges", .args = {"--diagnostics", "short", "lint", "ranges.sv"}},
    {.name = "loop_run_once", .args = {"--diagnostics", "short", "lint", "loop.sv"}},
    // A file with errors in both passes counts once.
    {.name = "errors_count_once",
     .args = {"--diagnostics", "short", "lint", "both.sv", "unused.sv"},
     .err = "both.sv:7:32: error[always-ff-non-blocking]: blocking assignment in `always_ff`\n"
            "both.sv:8:10: error[multiple-drivers]: `q` is driven by an `always_ff` and by a continuous assignment\n" +
            UNUSED_SYNTAX + UNUSED_DESIGN + "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},
    // A waiver silences its design finding; a malformed one is reported once.
    {.name = "waivers",
     .args = {"--diagnostics", "short", "lint", "waived.sv"},
     .err = "waived.sv:3:21: warning[invalid-waiver]: no lint rule or group is called `nosuch`\n"
            "waived.sv:3:44: warning[unused-signal]: input `b_i` is never read\n"},
    // The build options reach the design rules.
    {.name = "without_includes",
     .args = {"--diagnostics", "short", "lint", "build.sv"},
     .err = "build.sv:4:1: note[not-checked]: `build` is not checked for unused or undriven declarations: "
            "\"decl.svh\" was not read\n"},
    {.name = "include_dir",
     .args = {"--diagnostics", "short", "lint", "-I", "inc", "build.sv"},
     .err = "inc/decl.svh:1:7: warning[unused-signal]: signal `x` is never read\n"},
    {.name = "include_dir_and_define", .args = {"lint", "+incdir+inc", "--define", "USE_X", "build.sv"}},
    {.name = "filelist_options", .args = {"lint", "-f", "build.f"}},
    // Pretty: one block of the syntax findings, one of the design findings,
    // each with its own summary.
    {.name = "pretty_blocks",
     .args = {"lint", "unused.sv"},
     .err = "[forbid-reg] Warning: `reg` instead of `logic`\n"
            "   ,-[ unused.sv:5:3 ]\n"
            "   |\n"
            " 5 |   reg spare;\n"
            "   |   ^|^  \n"
            "   |    `--- write `logic`\n"
            "---'\n"
            "[unused-signal] Warning: input `a_i` is never read\n"
            "   ,-[ unused.sv:2:15 ]\n"
            "   |\n"
            " 2 |   input logic a_i,\n"
            "   |               ^|^  \n"
            "   |                `--- input `a_i` is never read\n"
            "---'\n"
            "\n"
            "[unused-signal] Warning: signal `spare` is never read\n"
            "   ,-[ unused.sv:5:7 ]\n"
            "   |\n"
            " 5 |   reg spare;\n"
            "   |       ^^|^^  \n"
            "   |         `---- signal `spare` is never read\n"
            "---'\n"
            "\n"
            "2 warnings\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LintDesign : public testing::TestWithParam<Case> {};

TEST_P(LintDesign, Run) {
  const Case& c = GetParam();
  vemra_test::Ran r = vemra(c.args);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, LintDesign, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(LintDesignJobs, OneAndEightWorkersPrintTheSameBytes) {
  const std::vector<std::string> files = {"unused.sv", "drv.sv", "waived.sv", "both.sv", "build.sv", "expand.sv"};
  for (const char* format : {"short", "pretty"}) {
    std::vector<std::string> one = {"-j", "1", "--diagnostics", format, "lint", "-I", "inc"};
    std::vector<std::string> eight = {"-j", "8", "--diagnostics", format, "lint", "-I", "inc"};
    one.insert(one.end(), files.begin(), files.end());
    eight.insert(eight.end(), files.begin(), files.end());
    vemra_test::Ran a = vemra(one), b = vemra(eight);
    EXPECT_FALSE(a.err.empty());
    EXPECT_EQ(a.err, b.err) << format;
    EXPECT_EQ(a.status, b.status);
  }
}

}  // namespace
