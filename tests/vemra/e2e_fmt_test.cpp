// End-to-end tests of `fmt`: each row runs in a fresh folder holding FILES,
// so rows that rewrite files do not disturb the others; standard output,
// standard error and the exit status are compared exactly.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "process.hpp"

namespace {

namespace fs = std::filesystem;

const std::string OK = "module m;\nendmodule\n";

// A module of twenty declarations, the tenth of them not formatted.
std::string long_module(bool formatted) {
  std::string s = "module m;\n";
  for (int i = 1; i <= 20; ++i) s += fmt::format("  int{}a{};\n", i == 10 && !formatted ? "   " : " ", i);
  return s + "endmodule\n";
}

const std::vector<std::pair<std::string, std::string>> FMT_FILES = {
    {"ok.sv", OK},
    {"ok2.sv", "module n;\n  int a;\nendmodule\n"},
    {"bad.sv", "module   m;\nendmodule\n"},
    {"nonl.sv", "module   m;\nendmodule"},
    {"long.sv", long_module(false)},
    {"a.f", "ok.sv\n"},
    // Ends in a backslash that a final line feed would turn into a line
    // continuation: formatted with a space before that line feed.
    {"tail.sv", "module m;\nendmodule\n\\"},
    {"open.sv", "module   m;\n"},
    // A directive, a lexer and a parser problem, and a region kept as written.
    {"diag.sv", "module m;\n`endif\n`include\n  x = \"abc\nendmodule\n"},
    // Latin-1 bytes in a line comment, a block comment and a string.
    {"latin1.sv", "module   l; // \xA9 1999\n  /* \xFF */\n    initial $display(\"caf\xE9\");\nendmodule\n"},
    {"enc.sv", "module   m;\n`pragma protect begin_protected\n`pragma   protect end_protected\nendmodule\n"},
    {"skip.sv", "(* vemra_fmt_skip *)\nmodule   m;\nendmodule\n"},
    // A define whose formal list is never closed takes its own line; what
    // follows is code, its comment's backslash included.
    {"openlist.sv", "`define F(a,\nmodule   m2;\n  // c \\\n  wire y;\nendmodule\n"},
    // Macro usages that supply parameters, and that name what is instantiated.
    {"macros.sv", "module m #(parameter p = 1 `P(p)) ();\n  `CELL   u0 (.a(b));\nendmodule\n"},
    {"cfg/vemra.toml", "[fmt]\nindent = 4\n"},
    {"cfg/deep/d.sv", "module m; int a; endmodule\n"},
    {"cfg/unknown.toml", "[fmt]\ntabs = 2\n"},
    {"cfg/type.toml", "[fmt]\nwidth = \"80\"\n"},
    {"cfg/value.toml", "[fmt]\nwidth = -1\n"},
    {"cfg/huge.toml", "[fmt]\nindent = 50000000\n"},
};

struct FmtCase {
  std::string name{};
  std::vector<std::string> args{};  // after `vemra`
  std::string shell{};              // or a bash script; `vemra` is on PATH
  std::string out{};
  std::string err{};
  int status = 0;
};

const std::string LONG_HUNK =
    "--- long.sv\n+++ long.sv\n@@ -8,7 +8,7 @@\n   int a7;\n   int a8;\n   int a9;\n-  int   a10;\n+  int a10;\n"
    "   int a11;\n   int a12;\n   int a13;\n";

// What tail.sv's diagnostics say, in the short form.
const std::string TAIL =
    "tail.sv:3:1: error[not-a-token]: `\\` is not a SystemVerilog token\n"
    "tail.sv:3:1: warning[not-parsed]: not parsed, so kept as written\n";

// latin1.sv formatted: its bytes as they were.
const std::string LATIN1 = "module l; // \xA9 1999\n  /* \xFF */\n  initial $display(\"caf\xE9\");\nendmodule\n";

const FmtCase FMT_CASES[] = {
    // Printing.
    {.name = "print", .args = {"fmt", "bad.sv"}, .out = OK},
    {.name = "print_stdin", .shell = "printf 'module   m;\\nendmodule\\n' | vemra fmt -", .out = OK},
    // Bytes that are not UTF-8 in comments and strings come out as they went
    // in, with one warning for the file.
    {.name = "print_latin1",
     .args = {"--diagnostics", "short", "fmt", "latin1.sv"},
     .out = LATIN1,
     .err = "latin1.sv:1:16: warning[stray-byte]: byte 0xA9 in this comment is not UTF-8\n"},
    {.name = "write_latin1",
     .shell = "vemra -q --diagnostics short fmt -w latin1.sv 2>/dev/null && cat latin1.sv && "
              "vemra --diagnostics short fmt --check latin1.sv",
     .out = LATIN1,
     .err = "latin1.sv:1:14: warning[stray-byte]: byte 0xA9 in this comment is not UTF-8\n"},
    {.name = "print_latin1_stdin",
     .shell = "printf '// \\xa9\\nmodule   m;\\nendmodule\\n' | vemra --diagnostics short fmt -",
     .out = "// \xa9\n" + OK,
     .err = "<stdin>:1:4: warning[stray-byte]: byte 0xA9 in this comment is not UTF-8\n"},
    {.name = "print_two_with_headers",
     .args = {"fmt", "ok.sv", "bad.sv"},
     .out = "=== ok.sv ===\n" + OK + "\n=== bad.sv ===\n" + OK},
    {.name = "print_quiet", .args = {"-q", "fmt", "ok.sv", "bad.sv"}},
    {.name = "print_parse_errors_shown",
     .args = {"--diagnostics", "short", "fmt", "open.sv"},
     .out = "module   m;\n",
     .err = "open.sv:1:1: error[unclosed-at-end-of-file]: the file ends with `module` still open\n"},
    {.name = "print_code_after_an_unclosed_formal_list",
     .args = {"--diagnostics", "short", "fmt", "openlist.sv"},
     .out = "`define F(a,\nmodule m2;\n  // c \\\n  wire y;\nendmodule\n"},
    {.name = "print_macro_usages_in_lists_and_instances",
     .args = {"--diagnostics", "short", "fmt", "macros.sv"},
     .out = "module m #(\n  parameter p = 1\n  `P(p)\n) ();\n  `CELL u0 (\n    .a(b)\n  );\nendmodule\n"},
    // What `parse` shows of the file as written, in the order it shows it,
    // and the run does not fail.
    {.name = "print_shows_what_parse_shows",
     .args = {"-q", "--diagnostics", "short", "fmt", "diag.sv"},
     .err = "diag.sv:2:1: error[stray-conditional]: `endif closes nothing\n"
            "diag.sv:3:1: error[include-without-name]: this `include names no file\n"
            "diag.sv:4:3: warning[not-parsed]: not parsed, so kept as written\n"
            "diag.sv:4:7: error[not-a-token]: this string is not closed on its line\n"},

    // --check.
    {.name = "check_one_of_three",
     .args = {"fmt", "--check", "ok.sv", "bad.sv", "ok2.sv"},
     .out = "bad.sv\n",
     .err = "vemra: 1 of 3 file(s) are not formatted\n",
     .status = 1},
    {.name = "check_formatted", .args = {"-j", "4", "fmt", "--check", "ok.sv", "ok2.sv"}},
    {.name = "check_stdin",
     .shell = "vemra fmt --check - < bad.sv",
     .out = "<stdin>\n",
     .err = "vemra: <stdin> is not formatted\n",
     .status = 1},
    {.name = "check_stdin_formatted", .shell = "vemra fmt --check - < ok.sv"},
    {.name = "check_stray_backslash",
     .args = {"--diagnostics", "short", "fmt", "--check", "tail.sv", "ok.sv"},
     .out = "tail.sv\n",
     .err = TAIL + "vemra: 1 of 2 file(s) are not formatted\n",
     .status = 1},
    // A file that cannot be read and a file that is not formatted end with
    // the same status, and the messages tell them apart.
    {.name = "check_missing",
     .args = {"fmt", "--check", "nope.sv"},
     .err = "vemra: nope.sv: No such file or directory (os error 2)\n",
     .status = 1},
    {.name = "check_missing_and_unformatted",
     .args = {"-j", "4", "fmt", "--check", "bad.sv", "nope.sv", "ok.sv"},
     .out = "bad.sv\n",
     .err = "vemra: nope.sv: No such file or directory (os error 2)\n"
            "vemra: 1 of 3 file(s) failed, and 1 are not formatted\n",
     .status = 1},
    {.name = "check_missing_and_formatted",
     .args = {"fmt", "--check", "ok.sv", "nope.sv"},
     .err = "vemra: nope.sv: No such file or directory (os error 2)\nvemra: 1 of 2 file(s) failed\n",
     .status = 1},
    {.name = "diff_missing_and_unformatted",
     .args = {"fmt", "--diff", "nope.sv", "bad.sv"},
     .out = "--- bad.sv\n+++ bad.sv\n@@ -1,2 +1,2 @@\n-module   m;\n+module m;\n endmodule\n",
     .err = "vemra: nope.sv: No such file or directory (os error 2)\n"
            "vemra: 1 of 2 file(s) failed, and 1 are not formatted\n",
     .status = 1},
    // Print and write modes do not fail on changes, so their summary is the failures alone.
    {.name = "write_missing_and_unformatted",
     .args = {"fmt", "-w", "nope.sv", "bad.sv"},
     .err = "vemra: nope.sv: No such file or directory (os error 2)\nvemra: 1 of 2 file(s) failed\n",
     .status = 1},

    // --diff.
    {.name = "diff_one_line",
     .args = {"fmt", "--diff", "long.sv"},
     .out = LONG_HUNK,
     .err = "vemra: 1 of 1 file(s) are not formatted\n",
     .status = 1},
    {.name = "diff_no_newline",
     .args = {"fmt", "--diff", "nonl.sv"},
     .out = "--- nonl.sv\n+++ nonl.sv\n@@ -1,2 +1,2 @@\n-module   m;\n-endmodule\n\\ No newline at end of file\n"
            "+module m;\n+endmodule\n",
     .err = "vemra: 1 of 1 file(s) are not formatted\n",
     .status = 1},
    {.name = "diff_stdin",
     .shell = "vemra fmt --diff - < bad.sv",
     .out = "--- <stdin>\n+++ <stdin>\n@@ -1,2 +1,2 @@\n-module   m;\n+module m;\n endmodule\n",
     .err = "vemra: <stdin> is not formatted\n",
     .status = 1},

    // Standard input's own errors.
    {.name = "stdin_with_a_file",
     .args = {"fmt", "-", "ok.sv"},
     .err = "vemra: -: stdin is formatted on its own, without other files\n",
     .status = 1},
    {.name = "stdin_with_a_filelist",
     .args = {"fmt", "-", "-f", "a.f"},
     .err = "vemra: -: stdin is formatted on its own, without other files\n",
     .status = 1},
    {.name = "stdin_write",
     .args = {"fmt", "-w", "-"},
     .err = "vemra: -: stdin has no file to write back to\n",
     .status = 1},
    {.name = "stdin_not_utf8",
     .shell = "printf 'a \\xff' | vemra fmt -",
     .err = "vemra: <stdin>: byte 0xFF at line 1, column 3 is not UTF-8, and lies outside any comment or string\n",
     .status = 1},

    // --write.
    {.name = "write_changes_only_what_changes",
     .shell = "chmod 640 bad.sv; touch -d @1000000000 ok.sv; vemra fmt -w ok.sv bad.sv && cat bad.sv && "
              "stat -c %a bad.sv && stat -c %Y ok.sv",
     .out = OK + "640\n1000000000\n"},
    {.name = "write_a_path_named_twice_once",
     .shell = "vemra -j 4 fmt -w bad.sv ./bad.sv bad.sv ok.sv && cat bad.sv && ls -A | grep -c vemra- || true",
     .out = OK + "0\n"},
    {.name = "write_reports_a_file_named_twice_once",
     .args = {"--diagnostics", "short", "fmt", "-w", "tail.sv", "./tail.sv"},
     .err = TAIL},
    {.name = "write_through_a_link",
     .shell = "ln -s bad.sv link.sv && vemra fmt -w link.sv && test -L link.sv && cat bad.sv",
     .out = OK},
    {.name = "write_keeps_a_stray_backslash",
     .shell = "vemra --diagnostics short fmt -w tail.sv && od -An -c tail.sv | tail -1",
     .out = "   u   l   e  \\n   \\      \\n\n",
     .err = TAIL},
    {.name = "write_envelope_and_skip_keep_their_bytes",
     .shell = "touch -d @1000000000 enc.sv skip.sv; vemra fmt -w enc.sv skip.sv && stat -c %Y enc.sv skip.sv",
     .out = "1000000000\n1000000000\n"},
    // A file marked read-only is refused, for the superuser too; the other
    // files are written.
    {.name = "write_refuses_a_read_only_file",
     .shell = "chmod 444 bad.sv; cp nonl.sv before; vemra fmt -w bad.sv nonl.sv; echo $?; cat bad.sv; cmp -s nonl.sv "
              "before || echo written",
     .out = "1\nmodule   m;\nendmodule\nwritten\n",
     .err = "vemra: bad.sv: the file is read-only (mode 0444); it is left as it is\nvemra: 1 of 2 file(s) failed\n"},
    {.name = "write_keeps_special_mode_bits",
     .shell = "chmod 2751 bad.sv; vemra fmt -w bad.sv && stat -c %a bad.sv",
     .out = "2751\n"},
    // Every name of the file sees the new text.
    {.name = "write_keeps_hard_links_one_file",
     .shell = "ln bad.sv other.sv; vemra fmt -w bad.sv && cat other.sv && stat -c %h bad.sv && ls | grep -c vemra-tmp "
              "|| true",
     .out = OK + "2\n0\n"},

    // The configuration file.
    {.name = "config_found_upwards",
     .shell = "cd cfg/deep && vemra fmt d.sv",
     .out = "module m;\n    int a;\nendmodule\n"},
    {.name = "config_given",
     .args = {"fmt", "--config", "cfg/vemra.toml", "ok2.sv"},
     .out = "module n;\n    int a;\nendmodule\n"},
    {.name = "config_missing",
     .shell = "cd cfg && vemra fmt --config nope.toml deep/d.sv",
     .err = "vemra: nope.toml: No such file or directory (os error 2)\n",
     .status = 1},
    {.name = "config_unknown_field",
     .args = {"fmt", "--config", "cfg/unknown.toml", "ok.sv"},
     .err = "vemra: cfg/unknown.toml: TOML parse error at line 2, column 1\n  |\n2 | tabs = 2\n  | ^^^^\n"
            "unknown field `tabs`, expected one of `width`, `indent`, `max-pad`\n\n",
     .status = 1},
    {.name = "config_wrong_type",
     .args = {"fmt", "--config", "cfg/type.toml", "ok.sv"},
     .err = "vemra: cfg/type.toml: TOML parse error at line 2, column 9\n  |\n2 | width = \"80\"\n  |         ^^^^\n"
            "invalid type: string \"80\", expected an unsigned 64-bit integer\n\n",
     .status = 1},
    {.name = "config_bad_value",
     .args = {"fmt", "--config", "cfg/value.toml", "ok.sv"},
     .err = "vemra: cfg/value.toml: TOML parse error at line 2, column 9\n  |\n2 | width = -1\n  |         ^^\n"
            "invalid value: integer `-1`, expected an unsigned 64-bit integer\n\n",
     .status = 1},
    // Refused at once, before any file is formatted.
    {.name = "config_far_beyond_any_layout",
     .args = {"fmt", "--config", "cfg/huge.toml", "ok.sv"},
     .err = "vemra: cfg/huge.toml: TOML parse error at line 2, column 10\n  |\n2 | indent = 50000000\n"
            "  |          ^^^^^^^^\ninvalid value: integer `50000000`, expected an integer from 0 to 64\n\n",
     .status = 1},
};

void PrintTo(const FmtCase& c, std::ostream* os) { *os << c.name; }

class Fmt : public testing::TestWithParam<FmtCase> {};

TEST_P(Fmt, Run) {
  const FmtCase& c = GetParam();
  const vemra_test::Folder folder("vemra-fmt");
  const fs::path& dir = folder.dir;
  for (const auto& [name, text] : FMT_FILES) folder.write(name, text);
  const std::string exe = VEMRA_EXE;
  std::vector<std::string> env = {"PATH=" + fs::path(exe).parent_path().string() + ":/usr/local/bin:/usr/bin:/bin",
                                  "HOME=" + dir.string()};
  std::vector<std::string> argv = {exe};
  if (c.shell.empty()) argv.insert(argv.end(), c.args.begin(), c.args.end());
  else argv = {"/bin/bash", "-c", c.shell};
  vemra_test::Ran r = vemra_test::run(dir, argv, env);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fmt, testing::ValuesIn(FMT_CASES),
                         [](const testing::TestParamInfo<FmtCase>& i) { return i.param.name; });

}  // namespace
