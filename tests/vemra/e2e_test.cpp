// End-to-end tests: the built `vemra` run over small fixtures, its standard
// output, standard error and exit status compared exactly. One table of
// cases; each row is one test.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "process.hpp"

namespace {

using vemra_test::Ran;
using vemra_test::run;

namespace fs = std::filesystem;

// The files every case can read, in its working directory.
const std::vector<std::pair<std::string, std::string>> WORKSPACE = {
    {"e.sv", ""},
    {"m.sv", "module m;\nendmodule\n"},
    {"bad.sv", "x = 1;\x01\n"},
    {"long.sv", "// " + std::string(70, 'a') + "\n"},
    {"uni.sv", "// \xC3\xA9\t\xCC\x81\n"},
    // Latin-1 bytes (not UTF-8) in a comment, a block comment and a string;
    // in code; in headers.
    {"latin1.sv", "// Copyright \xA9 2024\nmodule l;\n  /* \xFF */\n  initial $display(\"caf\xE9\");\nendmodule\n"},
    {"latin1_code.sv", "module c;\n  wire \xA9x;\nendmodule\n"},
    {"latin1_inc.sv", "`include \"latin1.svh\"\n`include \"latin1_bad.svh\"\n"},
    {"latin1.svh", "// \xA9\n"},
    {"latin1_bad.svh", "\xFF\n"},
    {"lists/top.f", "rtl/x.sv // a file\n../e.sv\n"},
    {"lists/rtl/x.sv", "x\n"},
    {"a.f", "m.sv\n"},
    {"self.f", "-f self.f\n"},
    {"loop1.f", "-f loop2.f\n"},
    {"loop2.f", "-f loop1.f\n"},
    {"outer.f", "-F lists/top.f\n"},
    {"env.f", "${VEMRA_TEST_DIR}/m.sv $VEMRA_TEST_DIR/e.sv\n"},
    {"unset.f", "\n$VEMRA_TEST_UNSET.sv\n"},
    {"brace.f", "${HOME\n"},
    {"novar.f", "a$/x\n"},
    {"fend.f", "e.sv -f\nm.sv\n"},
    {"opt.f", "// c\n/* multi\nline */ -y lib\n"},
    {"none.f", "// only comments\n/* and */\n"},
    {"def.f", "e.sv +define+X=1 +incdir+inc\n"},
    {"joined.f", "e./* c */sv\r\nm.sv\r\n"},
    {"sub/e.sv", ""},
    {"pm.sv", "module m; endmodule : m\n"},
    {"unclosed.sv", "module m;\n  initial begin\n"},
    {"resetall.sv", "module m;\n`resetall\nendmodule\n"},
    {"gate.sv", "and g (a, b);\n"},
    {"ifx.sv", "`define W 8\n`ifdef X\nmodule a; wire [`W-1:0] x; endmodule\n`endif\n"},
    {"w.sv", "`define W 8\nwire [`W-1:0] a;\n`FOO\n"},
    {"add.sv", "`define ADD(a,b) a+b\n`ADD(1,2)\n"},
    {"fmlx.sv",
     "`define OVERRIDE(p, d, def) \\\n`ifdef d \\\np: `d \\\n`else \\\np: def \\\n`endif\n"
     "x = '{`OVERRIDE(w, W_OVR, 4)};\n`define MK(C) `define C 1\n`MK(Z)\n"},
    {"strs.sv", "`define S(x) `\"x`\"\n`define CAT(a,b) a``b\n`S(hi \"q\")\n`CAT(foo,bar)\n"},
    {"dirs.sv", "`define ADD(a,b) a+b\n`ifdef X\n`ADD(1, 2)\n`endif\n"},
    {"line.sv", "`define WRAP(x) x\n`define INFO(m) m `__LINE__\n`WRAP(\na = `__LINE__;\n`INFO(\"b\");\n)\n"},
    {"oneline.sv", "`ifdef X `define Y `endif\n"},
    {"malformed.sv", "`include\n`ifdef\n"},
    {"lint/a.sv", "module a;\n  reg r;\n  initial x = $random;\nendmodule\n"},
    {"lint/b.sv", "(* vemra_allow = \"quorvel, nosuch\" *)\nmodule b;\n  reg r;\nendmodule\n"},
    {"lint/cfg/vemra.toml",
     "[lint]\nallow = [\"multiple-drivers\", \"suspicious\"]\ndeny = [\"invalid-system-task-function\"]\n"
     "[lint.paths.\"tb/*.sv\"]\nallow = [\"forbid-reg\"]\n"},
    {"lint/cfg/bad.toml", "[lint]\nalow = []\n"},
    {"lint/cfg/r.sv", "module r; reg q; initial x = $random; endmodule\n"},
    {"lint/cfg/tb/t.sv", "module t; reg r; endmodule\n"},
    {"inst_a.sv", "module a; b u(.x(1), .y(2)); endmodule\n"},
    {"inst_b.sv", "module b(input x); endmodule\n"},
    {"inst_gen.sv", "module g;\n  if (1) begin : k\n    b u(.z(1));\n  end\nendmodule\n"},
    {"inst_pkg.sv", "module i;\n  import std::*;\n  import nopkg::*;\nendmodule\n"},
    {"names.sv", "module n;\n  assign y = x;\n  initial std::randomize(y);\nendmodule\n"},
    {"defs.sv", "`define W 8\n"},
    {"uses.sv", "module u;\n  wire [`W-1:0] x;\nendmodule\n"},
};

// A working directory with WORKSPACE, a chain d1.f .. d17.f of nested
// filelists, and big.sv, whose dump is much larger than a pipe holds.
struct Workspace : vemra_test::Folder {
  // Writes the table's files first and then the generated ones. Relative names such as lists/top.f
  // and lint/cfg/tb/t.sv are passed to write as they stand, so every case sees the same tree under
  // dir, and filelists that name files relative to themselves find them there.
  Workspace() : Folder("vemra-e2e") {
    for (const auto& [name, text] : WORKSPACE) write(name, text);
    // Builds the chain d1.f to d16.f, each holding one `-f` line that names the next; for example
    // d5.f holds `-f d6.f`. The loop stops before 17 because d17.f must end the chain with a
    // source file instead of another list.
    for (int i = 1; i < 17; ++i) write(fmt::format("d{}.f", i), fmt::format("-f d{}.f\n", i + 1));
    // d17.f names e.sv. A run starting at d2.f therefore opens 16 filelists (d2 to d17) and lexes
    // one empty file, while a run starting at d1.f opens 17 and is refused at d17.f, as the
    // filelist_depth_16 and filelist_depth_17 rows expect.
    write("d17.f", "e.sv\n");
    // big.sv holds 20000 one-line modules m0 to m19999. The lines grow from 21 bytes (m0) to 25
    // (m19999), 488890 bytes in all, and each line lexes to seven dump lines. The dump therefore
    // far exceeds a pipe's buffer, and lex is still writing when head exits in the closed_pipe
    // rows.
    std::string big;
    for (int i = 0; i < 20000; ++i) big += fmt::format("module m{}; endmodule\n", i);
    write("big.sv", big);
  }
};

// One Workspace serves every case. The function-local static is built on the first call, which C++
// runs exactly once even across threads, and it lives until the program exits. A row must
// therefore leave its files as they are, since any change would be seen by every later row.
const Workspace& workspace() {
  static Workspace w;
  return w;
}

// Returns the whole of the named file from the VEMRA_FIXTURES directory as bytes. Binary mode
// keeps every byte as stored, so an expected help text or JSON document is compared exactly as
// written.
std::string fixture(const std::string& name) {
  std::ifstream in(fs::path(VEMRA_FIXTURES) / name, std::ios::binary);
  std::stringstream s;
  // Streaming the buffer copies the file to its end in one step. If the file could not be opened,
  // nothing is inserted and the result is the empty string, so the case then expects empty
  // standard output.
  s << in.rdbuf();
  return s.str();
}

// One row of the table and one test: the command to run, any extra environment, and the exact
// standard output, standard error and exit status it must produce. Fields a row leaves out keep
// their defaults, so a row naming only out expects an empty standard error and status 0.
struct Case {
  // Also serves as the gtest test name, so it must be unique within the table and use only
  // letters, digits and underscores.
  std::string name{};
  // Each word reaches vemra as one argument. This is how `--jobs=` in the jobs_empty row arrives
  // with its empty value intact.
  std::vector<std::string> args{};  // after `vemra`
  // When shell is not empty, args is ignored and the text runs under bash -c, so it may use
  // <(...), <<< and pipelines. The status compared is then bash's, which for a pipeline is the
  // last command's unless the script sets pipefail, as the closed_pipe rows do.
  std::string shell{};              // or a bash script: $VEMRA is the executable, also on PATH
  // Entries are added after the runner's own PATH, HOME and VEMRA, so a row can supply variables
  // such as COLUMNS or VEMRA_JOBS on top of them.
  std::vector<std::string> env{};   // NAME=VALUE, besides PATH and HOME
  // Compared byte for byte. The @ form lets long outputs such as help texts and the describe JSON
  // live in fixture files instead of string literals.
  std::string out{};                // "@name": the file fixtures/name
  // Matched literally and never read from a fixture. In a shell row it is whatever the script lets
  // through, so `2>/dev/null` or `2>&1` inside the script changes what reaches this comparison.
  std::string err{};
  // Across the table, 2 marks a command-line error, 1 a run that failed or reported an error-level
  // finding, and 0 a run whose findings, if any, are warnings or notes.
  int status = 0;
};

// Standard error for a bare `vemra`, with status 2. It is spelled out in full because its
// bracketed list of subcommands sits between the message and the blank line, a shape usage_error
// cannot produce.
const std::string NO_CMD =
    "error: 'vemra' requires a subcommand but one was not provided\n"
    "  [subcommands: lex, preprocess, parse, fmt, lint, check, files, pickle, completion]\n\n"
    "Usage: vemra [OPTIONS] <COMMAND>\n\nFor more information, try '--help'.\n";

// Builds the usual command-line error: the message, a blank line, the usage line, a blank line and
// the --help hint. For example, usage_error("unrecognized subcommand 'lexx'", "vemra [OPTIONS]
// <COMMAND>") is the whole standard error of the unknown_command row. Rows whose error carries a
// tip or a list of possible values write the text out instead.
std::string usage_error(const std::string& message, const std::string& usage) {
  return fmt::format("error: {}\n\nUsage: {}\n\nFor more information, try '--help'.\n", message, usage);
}
// The usage line that lex's errors end with. The jobs rows show it even when -j comes before
// `lex`, so a bad global option is reported against the subcommand named later on the line.
const std::string LEX_USAGE = "vemra lex [OPTIONS] [FILES]...";

// The summary lex prints after its dumps, with the blank line that separates it from the last
// dump. For m.sv, stats(1, 20, 8) counts 20 bytes and 8 tokens: the seven tokens of M_DUMP before
// EOF, plus EOF itself. It fixes round-trips at true and the file count as a bare number, so quiet
// runs (which drop the blank line) and partial runs (which read "1 of 2 file(s)") spell their
// lines out.
std::string stats(int files, int bytes, int tokens) {
  return fmt::format("\n{} file(s), {} bytes, {} tokens, round-trips: true\n", files, bytes, tokens);
}

// An empty file lexes to the EOF token alone, at the empty span 0..0. Each dump line has the form
// KIND@start..end followed by the token's text in quotes.
const std::string E_DUMP = "EOF@0..0 \"\"\n";
// The lex dump of m.sv. Spans are byte offsets with the end excluded and follow each other without
// gaps, so the 20-byte file ends with EOF@20..20. The newline trivia is shown escaped as \n inside
// the quotes.
const std::string M_DUMP =
    "MODULE_KW@0..6 \"module\"\nWHITESPACE@6..7 \" \"\nIDENT@7..8 \"m\"\nSEMICOLON@8..9 \";\"\n"
    "WHITESPACE@9..10 \"\\n\"\nENDMODULE_KW@10..19 \"endmodule\"\nWHITESPACE@19..20 \"\\n\"\n"
    "EOF@20..20 \"\"\n";
// The byte after the semicolon cannot be lexed, so it becomes LEX_ERROR@6..7, printed as an
// escape. The dump then closes with a list of such spans at 1-based positions, which puts offset 6
// at column 7. This list belongs to standard output, while the count line `vemra: 1 unlexable
// span(s)` goes to standard error in each row that uses this dump.
const std::string BAD_DUMP =
    "IDENT@0..1 \"x\"\nWHITESPACE@1..2 \" \"\nEQ@2..3 \"=\"\nWHITESPACE@3..4 \" \"\n"
    "INT_LITERAL@4..5 \"1\"\nSEMICOLON@5..6 \";\"\nLEX_ERROR@6..7 \"\\u{1}\"\nWHITESPACE@7..8 \"\\n\"\n"
    "EOF@8..8 \"\"\n\n1 unlexable span(s):\n  bad.sv:1:7: \"\\u{1}\"\n";

// The only finding a.sv yields when the lint rows allow multiple-drivers and suspicious. The path
// is relative to lint/, the directory those scripts cd into, because vemra reports each file as it
// was named on the command line.
const std::string LINT_A = "a.sv:2:3: warning[forbid-reg]: `reg` instead of `logic`\n";
// Column 28 is where nosuch starts inside the attribute string, after the quote at 18 and the
// seven letters of quorvel at 19 to 25, the comma and the space. b.sv's `reg r` draws no
// forbid-reg warning, and quorvel is the group that lint_list shows forbid-reg belongs to.
const std::string LINT_B = "b.sv:1:28: warning[invalid-waiver]: no lint rule or group is called `nosuch`\n";

// The --emit values in the order every completion row expects them. Both bash rows share this
// text, so loading the bash-completion library must not change the answer.
const std::string FIVE_EMITS = "text\ntokens\norigins\ndirectives\ntable\n";

// Grouped by subject. Each row becomes one test named by its name field, and gtest may run tests
// filtered or shuffled, so no row may depend on another having run first.
const std::vector<Case> CASES = {
    // Entry point and command line.
    {.name = "no_arguments", .err = NO_CMD, .status = 2},
    {.name = "version", .args = {"--version"}, .out = "vemra 0.3.0\n"},
    {.name = "version_short", .args = {"-V"}, .out = "vemra 0.3.0\n"},
    {.name = "help_root", .args = {"-h"}, .out = "@help-root.txt"},
    {.name = "help_lex_long", .args = {"lex", "--help"}, .out = "@help-lex-long.txt"},
    {.name = "help_pp_short", .args = {"pp", "-h"}, .out = "@help-preprocess.txt"},
    // What `check` leaves unchecked is said in its long help alone.
    {.name = "help_check_long", .args = {"check", "--help"}, .out = "@help-check-long.txt"},
    {.name = "help_narrow", .args = {"-h"}, .env = {"COLUMNS=50"}, .out = "@help-root-50.txt"},
    {.name = "describe", .args = {"__describe"}, .out = "@describe.json"},
    {.name = "jobs_negative",
     .args = {"-j", "-1", "lex", "e.sv"},
     .err = usage_error("invalid value '-1' for '--jobs <JOBS>': write an unsigned decimal number", LEX_USAGE),
     .status = 2},
    {.name = "jobs_hex",
     .args = {"-j", "0x10", "lex", "e.sv"},
     .err = usage_error("invalid value '0x10' for '--jobs <JOBS>': write an unsigned decimal number", LEX_USAGE),
     .status = 2},
    {.name = "jobs_overflow",
     .args = {"-j", "18446744073709551616", "lex", "e.sv"},
     .err = usage_error("invalid value '18446744073709551616' for '--jobs <JOBS>': the number is too large "
                        "(at most 18446744073709551615)",
                        LEX_USAGE),
     .status = 2},
    {.name = "jobs_empty",
     .args = {"lex", "--jobs=", "e.sv"},
     .err = usage_error("invalid value '' for '--jobs <JOBS>': a number is required, and it is empty", LEX_USAGE),
     .status = 2},
    {.name = "jobs_max",
     .args = {"-j", "18446744073709551615", "lex", "e.sv", "e.sv"},
     .out = "=== e.sv ===\n" + E_DUMP + "\n=== e.sv ===\n" + E_DUMP + stats(2, 0, 2)},
    {.name = "jobs_plus", .args = {"lex", "e.sv", "-j", "+8"}, .out = E_DUMP + stats(1, 0, 1)},
    {.name = "jobs_env_bad",
     .args = {"lex", "e.sv"},
     .env = {"VEMRA_JOBS=abc"},
     .err = usage_error("invalid value 'abc' for '--jobs <JOBS>' (from the environment variable VEMRA_JOBS): "
                        "write an unsigned decimal number",
                        LEX_USAGE),
     .status = 2},
    {.name = "jobs_env_overridden",
     .args = {"-j1", "lex", "e.sv"},
     .env = {"VEMRA_JOBS=abc"},
     .out = E_DUMP + stats(1, 0, 1)},
    {.name = "jobs_env_not_utf8",
     .args = {"lex", "e.sv", "e.sv"},
     .env = {"VEMRA_JOBS=\xff"},
     .out = "=== e.sv ===\n" + E_DUMP + "\n=== e.sv ===\n" + E_DUMP + stats(2, 0, 2)},
    {.name = "diagnostics_env_bad",
     .args = {"lex", "e.sv"},
     .env = {"VEMRA_DIAGNOSTICS=Short"},
     .err = "error: invalid value 'Short' for '--diagnostics <FORMAT>' (from the environment variable "
            "VEMRA_DIAGNOSTICS)\n  [possible values: pretty, short]\n\nUsage: " +
            LEX_USAGE + "\n\nFor more information, try '--help'.\n",
     .status = 2},
    {.name = "diagnostics_after_command",
     .args = {"lex", "--diagnostics", "short", "e.sv"},
     .out = E_DUMP + stats(1, 0, 1)},
    {.name = "quiet_after_command",
     .args = {"lex", "e.sv", "-q"},
     .out = "1 file(s), 0 bytes, 1 tokens, round-trips: true\n"},
    {.name = "unknown_command",
     .args = {"lexx"},
     .err = usage_error("unrecognized subcommand 'lexx'", "vemra [OPTIONS] <COMMAND>"),
     .status = 2},
    {.name = "config_before_command",
     .args = {"--config", "v.toml", "fmt", "e.sv"},
     .err = "error: unexpected argument '--config' found\n\n  tip: '--config' is an option of fmt and lint; "
            "write it after the command\n\nUsage: vemra [OPTIONS] <COMMAND>\n\nFor more information, try '--help'.\n",
     .status = 2},
    {.name = "lex_takes_no_define",
     .args = {"lex", "-D", "X", "e.sv"},
     .err = "error: unexpected argument '-D' found\n\n  tip: '-D' is an option of preprocess, parse, lint, check, "
            "files and pickle, not of lex\n\nUsage: " +
            LEX_USAGE + "\n\nFor more information, try '--help'.\n",
     .status = 2},
    {.name = "missing_value",
     .args = {"lex", "e.sv", "-f"},
     .err = usage_error("a value is required for '--filelist <FILELIST>' but none was supplied", LEX_USAGE),
     .status = 2},
    {.name = "switch_with_value",
     .args = {"lex", "--no-trivia=yes", "e.sv"},
     .err = usage_error("unexpected value 'yes' for '--no-trivia' found; no more were expected", LEX_USAGE),
     .status = 2},
    {.name = "define_not_utf8",
     .args = {"pp", "-D", "A\xff", "e.sv"},
     .err = usage_error("invalid value 'A\xEF\xBF\xBD' for '--define <DEFINE>': it is not valid UTF-8",
                        "vemra preprocess [OPTIONS] [FILES]... [+incdir+DIR+...]... [+define+NAME[=VALUE]+...]..."),
     .status = 2},
    {.name = "fmt_check_diff",
     .args = {"fmt", "--check", "--diff", "e.sv"},
     .err = usage_error("the argument '--diff' cannot be used with '--check'", "vemra fmt [OPTIONS] [FILES]..."),
     .status = 2},
    {.name = "fmt_write_check",
     .args = {"fmt", "-w", "--check", "e.sv"},
     .err = usage_error("the argument '--write' cannot be used with '--check'", "vemra fmt [OPTIONS] [FILES]..."),
     .status = 2},
    {.name = "fmt_all_three",
     .args = {"fmt", "-w", "--check", "--diff", "e.sv"},
     .err = usage_error("the argument '--diff' cannot be used with '--check'", "vemra fmt [OPTIONS] [FILES]..."),
     .status = 2},
    {.name = "files_why_without_top",
     .args = {"files", "--why", "e.sv", "e.sv"},
     .err = "error: the following required arguments were not provided:\n  --top <TOP>\n\nUsage: vemra files "
            "[OPTIONS] [FILES]... [+incdir+DIR+...]... [+define+NAME[=VALUE]+...]...\n\nFor more information, "
            "try '--help'.\n",
     .status = 2},
    {.name = "pickle_prefix_without_expand",
     .args = {"pickle", "--prefix", "p_", "e.sv"},
     .err = "error: the following required arguments were not provided:\n  --expand\n\nUsage: vemra pickle "
            "[OPTIONS] [FILES]... [+incdir+DIR+...]... [+define+NAME[=VALUE]+...]...\n\nFor more information, "
            "try '--help'.\n",
     .status = 2},
    {.name = "completion_without_shell",
     .args = {"completion"},
     .err = "error: the following required arguments were not provided:\n  <SHELL>\n\nUsage: vemra completion "
            "[OPTIONS] <SHELL>\n\nFor more information, try '--help'.\n",
     .status = 2},
    {.name = "completion_tcsh",
     .args = {"completion", "tcsh"},
     .err = "error: invalid value 'tcsh' for '<SHELL>'\n  [possible values: bash, zsh, fish]\n\nUsage: vemra "
            "completion [OPTIONS] <SHELL>\n\nFor more information, try '--help'.\n",
     .status = 2},
    {.name = "colour_forced",
     .args = {"lexx"},
     .env = {"CLICOLOR_FORCE=1"},
     .err = "\x1b[1m\x1b[31merror:\x1b[0m unrecognized subcommand '\x1b[33mlexx\x1b[0m'\n\n\x1b[1m\x1b[4mUsage:"
            "\x1b[0m \x1b[1mvemra [OPTIONS] <COMMAND>\x1b[0m\n\nFor more information, try '\x1b[1m--help\x1b[0m'.\n",
     .status = 2},
    {.name = "colour_refused",
     .args = {"lexx"},
     .env = {"CLICOLOR_FORCE=1", "NO_COLOR=1"},
     .err = usage_error("unrecognized subcommand 'lexx'", "vemra [OPTIONS] <COMMAND>"),
     .status = 2},

    // Commands whose stages have not landed: parsed in full, then status 1.
    {.name = "pp_alias",
     .args = {"pp", "--emit", "tokens", "-D", "A=1", "+define+B", "e.sv"},
     .out = "EOF              \"\"\n\n1 file(s), 1 token(s)\n"},
    {.name = "parse_missing_file",
     .args = {"parse", "+incdir+inc+lib", "a.sv"},
     .err = "vemra: a.sv: No such file or directory (os error 2)\n",
     .status = 1},
    {.name = "parse_region_as_written",
     .shell = "vemra parse ifx.sv | grep -oE '^ *(DIRECTIVE|MACRO_BODY|CONDITIONAL_REGION|CONDITIONAL_BRANCH|"
              "MODULE_DECL|MACRO_CALL)@'",
     .out = "  DIRECTIVE@\n    MACRO_BODY@\n  CONDITIONAL_REGION@\n    CONDITIONAL_BRANCH@\n      MODULE_DECL@\n"
            "                  MACRO_CALL@\n"},
    {.name = "parse_region_expanded",
     .shell = "vemra parse --expand -D X ifx.sv | grep -oE '^ *(DIRECTIVE|CONDITIONAL_REGION|MODULE_DECL|"
              "MACRO_CALL|INT_LITERAL)@'",
     .out = "  MODULE_DECL@\n              INT_LITERAL@\n              INT_LITERAL@\n            INT_LITERAL@\n"},
    {.name = "parse_expand_stats",
     .shell = "vemra -q parse --expand -D X ifx.sv | head -1",
     .out = "1 file(s), 65 bytes, 24 tokens, 10 nodes, 23 leaves, round-trips: true\n"},
    {.name = "pp_directives",
     .args = {"preprocess", "--emit", "directives", "dirs.sv"},
     .out = "    1:1  Define               ADD(a, b) = \"a+b\"\n    2:1  Ifdef                X\n"
            "    3:1  macro                `ADD(1, 2)\n    4:1  Endif                \n\n"
            "1 file(s), 3 directive(s), 1 macro reference(s), 1 macro(s) defined\n"},
    {.name = "pp_directives_define_takes_its_line",
     .args = {"pp", "--emit", "directives", "-D", "ADD=1", "oneline.sv"},
     .out = "    1:1  Ifdef                X\n   1:10  Define               Y = \"`endif\"\n\n"
            "1 file(s), 2 directive(s), 0 macro reference(s), 1 macro(s) defined\n"},
    {.name = "pp_directives_malformed",
     .args = {"-q", "pp", "--emit", "directives", "malformed.sv", "dirs.sv"},
     .out = "1 of 2 file(s), 3 directive(s), 1 macro reference(s), 1 macro(s) defined\n",
     .err = "vemra: 2 malformed directive(s)\nvemra: 1 of 2 file(s) failed\n",
     .status = 1},
    {.name = "pp_text",
     .args = {"--diagnostics", "short", "pp", "w.sv"},
     .out = "\nwire [8-1:0] a;\n`FOO\n",
     .err = "w.sv:3:1: error[undefined-macro]: `FOO is not defined\n",
     .status = 1},
    {.name = "pp_text_headers",
     .args = {"pp", "add.sv", "e.sv"},
     .out = "// === add.sv ===\n\n1+2\n\n// === e.sv ===\n"},
    {.name = "pp_tokens",
     .args = {"pp", "--emit", "tokens", "add.sv"},
     .out = "WHITESPACE       \"\\n\"\nINT_LITERAL      \"1\"\nPLUS             \"+\"\nINT_LITERAL      \"2\"\n"
            "WHITESPACE       \"\\n\"\nEOF              \"\"\n\n1 file(s), 6 token(s)\n"},
    {.name = "pp_tokens_quiet",
     .args = {"-q", "pp", "--emit", "tokens", "add.sv", "add.sv"},
     .out = "2 file(s), 12 token(s)\n"},
    // Each `__LINE__ gives the line its usage is written on, also through a
    // usage written in a multi-line argument of another.
    {.name = "pp_line_in_argument", .args = {"pp", "line.sv"}, .out = "\n\na = 4;\n\"b\" 5;\n"},
    {.name = "pp_stringify_and_paste", .args = {"pp", "strs.sv"}, .out = "\n\n\"hi \\\"q\\\"\"\nfoobar\n"},
    {.name = "pp_origins",
     .args = {"pp", "--emit", "origins", "strs.sv"},
     .out = "<synthesised>                STRING_LITERAL   \"\\\"hi \\\\\\\"q\\\\\\\"\\\"\"   through `S\n"
            "<synthesised>                IDENT            \"foobar\"             through `CAT\n"},
    {.name = "pp_table",
     .args = {"pp", "--emit", "table", "-D", "E=", "-D", "ONE", "strs.sv"},
     .out = "<command-line>\n      1  E =\n      2  ONE = 1\nstrs.sv\n      2  CAT/2 = a``b\n      1  S/1 = `\"x`\"\n"},
    // A body's ifdef of a formal tests the argument, and a body's define
    // of a formal defines it, listed where the argument is written.
    {.name = "pp_formal_tested", .args = {"pp", "-D", "W_OVR=7", "fmlx.sv"}, .out = "\nx = '{w: 7 \n};\n\n\n"},
    {.name = "pp_formal_defined",
     .args = {"pp", "--emit", "table", "fmlx.sv"},
     .out =
         "fmlx.sv\n      8  MK/1 = `define C 1\n      1  OVERRIDE/3 = `ifdef d \\ p: `d \\ `else \\ p: def \\ `endif\n"
         "      9  Z = 1\n"},
    // The last line, the timing, differs from run to run.
    {.name = "parse_module",
     .shell = "vemra parse pm.sv | sed '$d'",
     .out = "SOURCE_FILE@0..24\n  MODULE_DECL@0..23\n    MODULE_KW@0..6 \"module\"\n"
            "    WHITESPACE@6..7 \" \"\n    IDENT@7..8 \"m\"\n    SEMICOLON@8..9 \";\"\n"
            "    WHITESPACE@9..10 \" \"\n    ENDMODULE_KW@10..19 \"endmodule\"\n"
            "    WHITESPACE@19..20 \" \"\n    COLON@20..21 \":\"\n    WHITESPACE@21..22 \" \"\n"
            "    IDENT@22..23 \"m\"\n  WHITESPACE@23..24 \"\\n\"\n\n"
            "1 file(s), 24 bytes, 12 tokens, 2 nodes, 11 leaves, round-trips: true\n"},
    {.name = "parse_timing_line",
     .shell =
         "vemra -q parse pm.sv | tail -1 | grep -Eq '^load [0-9.]+(s|ms|\u00b5s), parse [0-9.]+(s|ms|\u00b5s), "
         "[0-9.]+(s|ms|\u00b5s) wall \\([0-9]+\\.[0-9] Mtok/s parsing, [0-9]+\\.[0-9] Mtok/s overall\\)$' && echo ok",
     .out = "ok\n"},
    {.name = "parse_errors",
     .shell = "vemra -q --diagnostics short parse unclosed.sv resetall.sv pm.sv >/dev/null; echo $?",
     .out = "1\n",
     .err = "unclosed.sv:2:11: error[unclosed-at-end-of-file]: the file ends with `begin` still open\n"
            "resetall.sv:2:1: error[misplaced-resetall]: `resetall is only allowed between design elements\n"
            "vemra: 2 of 3 file(s) have errors\n"},
    {.name = "parse_unparsed_warning",
     .shell = "vemra -q --diagnostics short parse gate.sv | sed '$d'",
     .out = "1 file(s), 14 bytes, 13 tokens, 2 nodes, 12 leaves, round-trips: true\n",
     .err = "gate.sv:1:1: warning[not-parsed]: not parsed, so kept as written\n"},
    {.name = "fmt_empty_stdin", .args = {"fmt", "-"}},

    // check.
    {.name = "check_unknown_port",
     .args = {"--diagnostics", "short", "check", "inst_a.sv", "inst_b.sv"},
     .err = "inst_a.sv:1:23: error[unknown-port]: `b` has no port `y`\nvemra: 1 of 2 file(s) have errors\n",
     .status = 1},
    {.name = "check_unknown_definition",
     .args = {"check", "inst_a.sv"},
     .err = "[unknown-definition] Error: no module, interface or program is called `b`\n   ,-[ inst_a.sv:1:11 ]\n"
            "   |\n 1 | module a; b u(.x(1), .y(2)); endmodule\n   |           |  \n"
            "   |           `-- no module, interface or program is called `b`\n   | \n"
            "   | Note: every file the design needs must be on the command line or in the filelist\n---'\n",
     .status = 1},
    {.name = "check_generate_warns",
     .args = {"--diagnostics", "short", "check", "inst_gen.sv", "inst_b.sv"},
     .err = "inst_gen.sv:3:10: warning[unknown-port]: `b` has no port `z`\n"},
    {.name = "check_undeclared_name",
     .args = {"check", "names.sv"},
     .err = "[undeclared-name] Error: `x` is not declared\n   ,-[ names.sv:2:14 ]\n   |\n 2 |   assign y = x;\n"
            "   |              |  \n   |              `-- declared nowhere in scope\n---'\n",
     .status = 1},
    {.name = "check_packages",
     .args = {"--diagnostics", "short", "check", "inst_pkg.sv"},
     .err = "inst_pkg.sv:3:10: error[unknown-package]: no package is called `nopkg`\n",
     .status = 1},
    // A file's own diagnostics come in the first pass, before any design finding.
    {.name = "check_own_diagnostics_first",
     .args = {"--diagnostics", "short", "check", "inst_a.sv", "unclosed.sv"},
     .err = "unclosed.sv:2:11: error[unclosed-at-end-of-file]: the file ends with `begin` still open\n"
            "inst_a.sv:1:11: error[unknown-definition]: no module, interface or program is called `b`\n"
            "unclosed.sv:1:1: warning[unchecked-scope]: names at file level are not all checked: text is kept as "
            "written\n"
            "vemra: 2 of 2 file(s) have errors\n",
     .status = 1},
    {.name = "check_failed_file_no_design",
     .args = {"--diagnostics", "short", "check", "inst_a.sv", "nope.sv"},
     .err = "vemra: nope.sv: No such file or directory (os error 2)\nvemra: 1 of 2 file(s) failed\n",
     .status = 1},
    // Each file is preprocessed on its own: a macro an earlier file defines
    // is not seen, and the finding says so.
    {.name = "check_macro_of_another_file",
     .args = {"check", "defs.sv", "uses.sv"},
     .err =
         "[undefined-macro] Error: `W is not defined\n   ,-[ uses.sv:2:9 ]\n   |\n 2 |   wire [`W-1:0] x;\n"
         "   |         ^|  \n   |          `-- not defined here\n   | \n   | Note 1: the reference stands as written\n"
         "   | \n   | Note 2: each file is preprocessed on its own, so a macro that another file of the list "
         "defines is not seen; give it with --define or +define+, or include the file that defines it\n---'\n"
         "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},
    {.name = "check_jobs_same_bytes",
     .shell = "a=$(vemra -j 1 check inst_a.sv inst_gen.sv unclosed.sv m.sv 2>&1); "
              "b=$(vemra -j 8 check inst_a.sv inst_gen.sv unclosed.sv m.sv 2>&1); [ \"$a\" = \"$b\" ] && echo same",
     .out = "same\n"},
    {.name = "check_writes_no_output", .shell = "vemra check inst_a.sv inst_b.sv 2>/dev/null | wc -c", .out = "0\n"},

    // lint.
    // --list reads no configuration, levels or files; the listing itself is
    // tested against the rule table in the front end's unit tests.
    {.name = "lint_list",
     .shell = "a=$(vemra lint --list --config nope.toml -D nosuch nosuch.sv) && b=$(vemra lint --list) && "
              "[ \"$a\" = \"$b\" ] && grep '^forbid-reg ' <<< \"$a\"",
     .out = "forbid-reg                             quorvel      warn   `reg`, where `logic` says the same\n"},
    {.name = "lint_unknown_name",
     .args = {"lint", "-D", "nosuch", "e.sv"},
     .err = "vemra: no lint rule or group is called `nosuch`; see --list\n",
     .status = 1},
    {.name = "lint_plain",
     .shell = "cd lint && vemra --diagnostics short lint -A multiple-drivers -A suspicious a.sv b.sv",
     .err = LINT_A + LINT_B},
    {.name = "lint_plain_j8_quiet",
     .shell = "cd lint && vemra -q -j 8 --diagnostics short lint -A multiple-drivers -A suspicious a.sv b.sv",
     .err = LINT_A + LINT_B},
    {.name = "lint_missing_file",
     .shell = "cd lint && vemra --diagnostics short lint -A multiple-drivers -A suspicious a.sv nope.sv b.sv",
     .err = LINT_A + "vemra: nope.sv: No such file or directory (os error 2)\n" + LINT_B +
            "vemra: 1 of 3 file(s) failed\n",
     .status = 1},
    {.name = "lint_config_and_paths",
     .shell = "cd lint/cfg && vemra --diagnostics short lint r.sv tb/t.sv",
     .err = "r.sv:1:11: warning[forbid-reg]: `reg` instead of `logic`\n"
            "r.sv:1:30: error[invalid-system-task-function]: `$random` is not to be used\n"
            "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},
    {.name = "lint_bad_config",
     .shell = "cd lint/cfg && vemra lint --config bad.toml r.sv",
     .err = "vemra: bad.toml: TOML parse error at line 2, column 1\n  |\n2 | alow = []\n  | ^^^^\n"
            "unknown field `alow`, expected one of `allow`, `warn`, `deny`, `paths`\n\n",
     .status = 1},

    // lex.
    {.name = "lex_empty", .args = {"lex", "e.sv"}, .out = E_DUMP + stats(1, 0, 1)},
    {.name = "lex_two_j1",
     .args = {"-j", "1", "lex", "e.sv", "e.sv"},
     .out = "=== e.sv ===\n" + E_DUMP + "\n=== e.sv ===\n" + E_DUMP + stats(2, 0, 2)},
    {.name = "lex_two_j8",
     .args = {"-j", "8", "lex", "e.sv", "e.sv"},
     .out = "=== e.sv ===\n" + E_DUMP + "\n=== e.sv ===\n" + E_DUMP + stats(2, 0, 2)},
    {.name = "lex_one_file_j8_no_header", .args = {"-j", "8", "lex", "m.sv"}, .out = M_DUMP + stats(1, 20, 8)},
    {.name = "lex_no_trivia",
     .args = {"lex", "--no-trivia", "m.sv"},
     .out = "MODULE_KW@0..6 \"module\"\nIDENT@7..8 \"m\"\nSEMICOLON@8..9 \";\"\nENDMODULE_KW@10..19 "
            "\"endmodule\"\nEOF@20..20 \"\"\n" +
            stats(1, 20, 8)},
    {.name = "lex_quiet",
     .args = {"-q", "lex", "m.sv", "e.sv"},
     .out = "2 file(s), 20 bytes, 9 tokens, round-trips: true\n"},
    {.name = "lex_missing",
     .args = {"lex", "e.sv", "nope.sv"},
     .out = "=== e.sv ===\n" + E_DUMP + "\n=== nope.sv ===\n\n1 of 2 file(s), 0 bytes, 1 tokens, round-trips: true\n",
     .err = "vemra: nope.sv: No such file or directory (os error 2)\nvemra: 1 of 2 file(s) failed\n",
     .status = 1},
    {.name = "lex_missing_alone",
     .args = {"lex", "nope.sv"},
     .err = "vemra: nope.sv: No such file or directory (os error 2)\n",
     .status = 1},
    {.name = "lex_directory", .args = {"lex", "sub"}, .err = "vemra: sub: Is a directory (os error 21)\n", .status = 1},
    {.name = "lex_unlexable",
     .args = {"lex", "bad.sv"},
     .out = BAD_DUMP,
     .err = "vemra: 1 unlexable span(s)\n",
     .status = 1},
    {.name = "lex_unlexable_second",
     .args = {"-j", "4", "lex", "m.sv", "bad.sv"},
     .out = "=== m.sv ===\n" + M_DUMP + "\n=== bad.sv ===\n" + BAD_DUMP +
            "\n1 of 2 file(s), 20 bytes, 8 tokens, round-trips: true\n",
     .err = "vemra: 1 unlexable span(s)\nvemra: 1 of 2 file(s) failed\n",
     .status = 1},
    {.name = "lex_unlexable_quiet",
     .args = {"lex", "-q", "bad.sv", "m.sv"},
     .out = "\n1 unlexable span(s):\n  bad.sv:1:7: \"\\u{1}\"\n1 of 2 file(s), 20 bytes, 8 tokens, round-trips: true\n",
     .err = "vemra: 1 unlexable span(s)\nvemra: 1 of 2 file(s) failed\n",
     .status = 1},
    {.name = "lex_elide_long",
     .args = {"lex", "long.sv"},
     .out = "LINE_COMMENT@0..73 \"// " + std::string(57, 'a') + "\"...\nWHITESPACE@73..74 \"\\n\"\nEOF@74..74 \"\"\n" +
            stats(1, 74, 3)},
    {.name = "lex_escapes",
     .args = {"lex", "uni.sv"},
     .out = "LINE_COMMENT@0..8 \"// \xC3\xA9\\t\\u{301}\"\nWHITESPACE@8..9 \"\\n\"\nEOF@9..9 \"\"\n" + stats(1, 9, 3)},
    // Bytes that are not UTF-8 are read in comments and strings, shown as
    // U+FFFD, and refused elsewhere with where they are.
    {.name = "lex_latin1_in_a_comment",
     .args = {"lex", "latin1.svh"},
     .out = "LINE_COMMENT@0..4 \"// \xEF\xBF\xBD\"\nWHITESPACE@4..5 \"\\n\"\nEOF@5..5 \"\"\n" + stats(1, 5, 3)},
    {.name = "lex_latin1_in_code",
     .args = {"lex", "-q", "latin1_code.sv", "latin1.sv"},
     .out = "1 of 2 file(s), 78 bytes, 20 tokens, round-trips: true\n",
     .err = "vemra: latin1_code.sv: byte 0xA9 at line 2, column 8 is not UTF-8, and lies outside any comment or "
            "string\nvemra: 1 of 2 file(s) failed\n",
     .status = 1},
    {.name = "lint_latin1_warns_once_per_file",
     .args = {"--diagnostics", "short", "lint", "-A", "module-filename", "latin1.sv"},
     .err = "latin1.sv:1:14: warning[stray-byte]: byte 0xA9 in this comment is not UTF-8\n"},
    {.name = "pp_latin1_in_headers",
     .args = {"--diagnostics", "short", "pp", "latin1_inc.sv"},
     .out = "// \xA9\n\n`include \"latin1_bad.svh\"\n",
     .err = "latin1_inc.sv:2:1: error[include-not-found]: cannot read `latin1_bad.svh`: byte 0xFF at line 1, column 1 "
            "is not UTF-8, and lies outside any comment or string\n"
            "latin1.svh:1:4: warning[stray-byte]: byte 0xA9 in this comment is not UTF-8\n",
     .status = 1},
    {.name = "check_latin1_pretty",
     .args = {"check", "latin1.sv"},
     .err = "[stray-byte] Warning: byte 0xA9 in this comment is not UTF-8\n"
            "   ,-[ latin1.sv:1:14 ]\n"
            "   |\n"
            " 1 | // Copyright \xEF\xBF\xBD 2024\n"
            "   |              |  \n"
            "   |              `-- not UTF-8\n"
            "   | \n"
            "   | Note: it is kept as written\n"
            "---'\n"},
    {.name = "lex_plusarg_is_a_file",
     .args = {"lex", "+incdir+inc", "e.sv"},
     .err = "vemra: +incdir+inc: not a file, and not an option this command takes; see --help\n",
     .status = 1},
    {.name = "lex_no_input",
     .args = {"lex"},
     .err = "vemra: no input files: name one, or point -f at a filelist that does\n",
     .status = 1},
    {.name = "lex_double_dash",
     .args = {"lex", "--", "-q"},
     .err = "vemra: -q: No such file or directory (os error 2)\n",
     .status = 1},

    // Filelists.
    {.name = "filelist_order",
     .args = {"lex", "-q", "m.sv", "-F", "lists/top.f", "-f", "a.f", "--no-trivia"},
     .out = "4 file(s), 42 bytes, 20 tokens, round-trips: true\n"},
    {.name = "filelist_headers",
     .args = {"lex", "e.sv", "-F", "lists/top.f", "-f", "a.f", "--no-trivia"},
     .out = "=== m.sv ===\nMODULE_KW@0..6 \"module\"\nIDENT@7..8 \"m\"\nSEMICOLON@8..9 \";\"\nENDMODULE_KW@10..19 "
            "\"endmodule\"\nEOF@20..20 \"\"\n\n=== lists/rtl/x.sv ===\nIDENT@0..1 \"x\"\nEOF@2..2 \"\"\n\n=== e.sv "
            "===\nEOF@0..0 \"\"\n\n=== e.sv ===\nEOF@0..0 \"\"\n" +
            stats(4, 22, 13)},
    {.name = "filelist_nested_relative",
     .args = {"-q", "lex", "-f", "outer.f"},
     .out = "2 file(s), 2 bytes, 4 tokens, round-trips: true\n"},
    {.name = "filelist_env",
     .args = {"lex", "-q", "-f", "env.f"},
     .env = {"VEMRA_TEST_DIR=."},
     .out = "2 file(s), 20 bytes, 9 tokens, round-trips: true\n"},
    {.name = "filelist_env_unset",
     .args = {"lex", "-f", "unset.f"},
     .err = "vemra: unset.f:2: $VEMRA_TEST_UNSET is not set, and $VEMRA_TEST_UNSET.sv needs it\n",
     .status = 1},
    {.name = "filelist_env_no_brace",
     .args = {"lex", "-f", "brace.f"},
     .err = "vemra: brace.f:1: ${HOME has no closing }\n",
     .status = 1},
    {.name = "filelist_env_no_name",
     .args = {"lex", "-f", "novar.f"},
     .err = "vemra: novar.f:1: a$/x names no variable\n",
     .status = 1},
    {.name = "filelist_self",
     .args = {"lex", "-f", "self.f"},
     .err = "vemra: self.f: this filelist includes itself\n",
     .status = 1},
    {.name = "filelist_loop",
     .args = {"lex", "-f", "loop1.f"},
     .err = "vemra: loop1.f: this filelist includes itself\n",
     .status = 1},
    {.name = "filelist_twice_is_fine",
     .args = {"lex", "-q", "-f", "a.f", "-f", "a.f"},
     .out = "2 file(s), 40 bytes, 16 tokens, round-trips: true\n"},
    {.name = "filelist_depth_16",
     .args = {"lex", "-q", "-f", "d2.f"},
     .out = "1 file(s), 0 bytes, 1 tokens, round-trips: true\n"},
    {.name = "filelist_depth_17",
     .args = {"lex", "-f", "d1.f"},
     .err = "vemra: d17.f: filelists nested more than 16 deep\n",
     .status = 1},
    {.name = "filelist_f_at_line_end",
     .args = {"lex", "-f", "fend.f"},
     .err = "vemra: fend.f:1: -f names no file\n",
     .status = 1},
    {.name = "filelist_other_option",
     .args = {"lex", "-f", "opt.f"},
     .err = "vemra: opt.f:3: -y is not one of the options a filelist may carry here\n",
     .status = 1},
    {.name = "filelist_names_nothing",
     .args = {"lex", "-f", "none.f"},
     .err = "vemra: none.f: names nothing\nvemra: no input files: name one, or point -f at a filelist that does\n",
     .status = 1},
    {.name = "filelist_missing",
     .args = {"lex", "-f", "nope.f"},
     .err = "vemra: nope.f: No such file or directory (os error 2)\n",
     .status = 1},
    {.name = "filelist_define_warns",
     .args = {"lex", "-f", "def.f"},
     .out = E_DUMP + stats(1, 0, 1),
     .err = "vemra: lex answers what the bytes are, so the include path and the definitions are unused\n"},
    {.name = "filelist_comments_join",
     .args = {"lex", "-q", "-f", "joined.f"},
     .out = "2 file(s), 20 bytes, 9 tokens, round-trips: true\n"},

    // Output streams.
    {.name = "closed_pipe",
     .shell = "set -o pipefail; \"$VEMRA\" lex big.sv | head -1",
     .out = "MODULE_KW@0..6 \"module\"\n"},
    {.name = "closed_pipe_pool",
     .shell = "set -o pipefail; \"$VEMRA\" -j 4 lex big.sv big.sv big.sv big.sv | head -2",
     .out = "=== big.sv ===\nMODULE_KW@0..6 \"module\"\n"},
    {.name = "full_device",
     .shell = "\"$VEMRA\" lex e.sv >/dev/full",
     .err = "vemra: No space left on device (os error 28)\n",
     .status = 1},
    {.name = "full_device_pool",
     .shell = "\"$VEMRA\" -j 2 lex big.sv e.sv >/dev/full",
     .err = "vemra: No space left on device (os error 28)\n",
     .status = 1},
    // A pipe is read once: pickle inlines what its first pass read.
    {.name = "pickle_reads_a_pipe_once",
     .shell = "\"$VEMRA\" pickle <(cat m.sv) e.sv",
     .out = "module m;\nendmodule\n`undefineall\n`undefineall\n"},
    {.name = "parallel_is_sequential",
     .shell = "a=$(\"$VEMRA\" -j 1 lex m.sv bad.sv e.sv nope.sv big.sv long.sv 2>&1); "
              "b=$(\"$VEMRA\" -j 3 lex m.sv bad.sv e.sv nope.sv big.sv long.sv 2>&1); "
              "[ \"$a\" = \"$b\" ] && echo same",
     .out = "same\n"},

    // Completion.
    {.name = "completion_syntax",
     .shell = "vemra completion bash | bash -n && vemra completion zsh | zsh -n && "
              "vemra completion fish | fish --no-execute && echo ok",
     .out = "ok\n"},
    {.name = "completion_bash_emit",
     .shell = "source <(vemra completion bash); COMP_WORDS=(vemra pp --emit ''); COMP_CWORD=3; "
              "COMP_LINE='vemra pp --emit '; COMP_POINT=${#COMP_LINE}; _vemra vemra '' --emit; "
              "printf '%s\\n' \"${COMPREPLY[@]}\"",
     .out = FIVE_EMITS},
    {.name = "completion_bash_completion_emit",
     .shell = "source /usr/share/bash-completion/bash_completion; source <(vemra completion bash); "
              "COMP_WORDS=(vemra pp --emit ''); COMP_CWORD=3; COMP_LINE='vemra pp --emit '; "
              "COMP_POINT=${#COMP_LINE}; _vemra vemra '' --emit; printf '%s\\n' \"${COMPREPLY[@]}\"",
     .out = FIVE_EMITS},
    {.name = "completion_bash_commands",
     .shell = "source <(vemra completion bash); COMP_WORDS=(vemra p); COMP_CWORD=1; "
              "COMP_LINE='vemra p'; COMP_POINT=${#COMP_LINE}; _vemra vemra p vemra; printf '%s\\n' \"${COMPREPLY[@]}\"",
     .out = "preprocess\npp\nparse\npickle\n"},
    {.name = "completion_fish_emit",
     .shell = "fish -c 'vemra completion fish | source; complete -C \"vemra pp --emit \"'",
     .out = "text\tExpanded source code with macros replaced and `include` directives resolved\n"
            "tokens\tExpanded token stream\n"
            "origins\tOrigin mapping tracing each macro-expanded token to its definition\n"
            "directives\tDirectives and macro calls found in raw source without expansion\n"
            "table\tMacro definitions table resulting from preprocessing\n"},
    {.name = "completion_fish_shells",
     .shell = "fish -c 'vemra completion fish | source; complete -C \"vemra -q completion \"'",
     .out = "bash\nzsh\nfish\n"},
    {.name = "completion_zsh_emit",
     .shell = "zsh -fc 'source <(vemra completion zsh); _describe() { shift 2; print -l -- \"${(@P)2}\" }; "
              "words=(vemra pp --emit \"\"); CURRENT=4; _vemra'",
     .out = "text:Expanded source code with macros replaced and `include` directives resolved\n"
            "tokens:Expanded token stream\n"
            "origins:Origin mapping tracing each macro-expanded token to its definition\n"
            "directives:Directives and macro calls found in raw source without expansion\n"
            "table:Macro definitions table resulting from preprocessing\n"},
    {.name = "complete_request",
     .args = {"__complete", "lint", "--l"},
     .out = "--list\tList the rules, with their group and default level, and lint nothing\n"},
    {.name = "complete_request_paths", .args = {"__complete", "pp", "-I", ""}, .out = ":dir\n"},
    {.name = "complete_request_files",
     .args = {"__complete", "parse", "+"},
     .out = "+incdir+\tAdd include search path(s), separated by '+'\n"
            "+define+\tDefine preprocessor macro(s), separated by '+'\n:file\n"},
};

// Lets gtest name a failing parameter by its row name instead of dumping the struct's bytes. gtest
// finds this overload by argument-dependent lookup, which is why it sits in the same namespace as
// Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own. It binds Case as the parameter type of the Run test, and the values
// come from the instantiation below.
class EndToEnd : public testing::TestWithParam<Case> {};

TEST_P(EndToEnd, Run) {
  const Case& c = GetParam();
  // VEMRA_EXE is a compile-time definition naming the built executable. Its directory goes first
  // on PATH so that shell rows can call plain `vemra`, while $VEMRA gives the exact path to rows
  // that quote it.
  const std::string exe = VEMRA_EXE;
  const std::string bin = fs::path(exe).parent_path().string();
  // PATH also includes the system directories, so scripts find bash, zsh, fish, grep, sed and
  // head. HOME points at the workspace instead of the user's home directory, which keeps the runs
  // independent of the machine they run on.
  std::vector<std::string> env = {"PATH=" + bin + ":/usr/local/bin:/usr/bin:/bin", "HOME=" + workspace().dir.string(),
                                  "VEMRA=" + exe};
  // A row's own variables come last, after the three fixed ones. Examples are COLUMNS=50 for the
  // narrow help and VEMRA_JOBS=abc to test the environment fallback for -j.
  env.insert(env.end(), c.env.begin(), c.env.end());
  std::vector<std::string> argv;
  // An empty shell selects a direct run: the executable followed by the row's words. Shell rows
  // instead hand their whole text to bash.
  if (c.shell.empty()) {
    argv = {exe};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
  } else {
    // bash -c runs the row's text as a script. Its exit status, that of the script's last command,
    // is what status is compared with, so scripts that end in `echo` turn the checks they chain
    // with && into printed output.
    argv = {"/bin/bash", "-c", c.shell};
  }
  // Runs in the workspace directory, so every relative file name in args and scripts resolves
  // against the files Workspace wrote. The first call to workspace() builds that directory.
  Ran r = run(workspace().dir, argv, env);
  // Only out accepts the @ form. For example, @help-root.txt compares standard output with
  // help-root.txt in the VEMRA_FIXTURES directory.
  std::string out = c.out.starts_with("@") ? fixture(c.out.substr(1)) : c.out;
  // Three separate EXPECT checks, so a mismatch in one stream still lets the other stream and the
  // status be reported in the same run.
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
}

// Generates one test per row, named Cases/EndToEnd.Run followed by the row's name. gtest rejects
// duplicate generated names and names with characters other than letters, digits and underscores,
// so a new row must keep to that form.
INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace
