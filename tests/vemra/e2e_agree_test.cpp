// End-to-end: commands that read the same file agree on what it means. `fmt`
// and `files` agree on which files hold a protected envelope; `files` and
// `check` agree on the name an escaped identifier declares; every command
// reads a define whose formal list spans lines as one define. Each row is
// one command line with its exact standard output, standard error and
// status. And `parse`, `fmt` and `lint` report the same problems of a file
// as written, with the same status.
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "process.hpp"

namespace {

// Formatted already: `fmt` gives it back byte for byte.
const std::string FORMALS =
    "`define ADD(a,\n            b = 2) (a + b)\nmodule m;\n  `define SUB(\n      a, b  // operands\n  ) \\\n"
    "      (a - b)\n  int x = `ADD(1, 3), y = `SUB(1, `ADD(1));\nendmodule\n";

const std::vector<std::pair<std::string, std::string>> FILES = {
    {"formals.sv", FORMALS},
    {"t.sv", "module t; endmodule\n"},
    // A real envelope, and a pragma whose words a comment breaks: that one
    // is an ordinary pragma, and its file is plain text.
    {"enc.sv", "module   e;\n`pragma protect begin_protected\nwire  x;\n`pragma protect end_protected\nendmodule\n"},
    {"cmt.sv",
     "module   m;\n`pragma protect /* c */ begin_protected\nwire  x;\n`pragma protect end_protected\nendmodule\n"},
    // \m, a no-break space, then the blank that ends the token: the name m.
    {"esc.sv", "module \\m\xC2\xA0 ;\nendmodule\n"},
    {"top.sv", "module top; m u(); endmodule\n"},
    // A no-break space inside the name stays part of it.
    {"inner.sv", "module \\n\xC2\xA0z ;\nendmodule\n"},
    {"top2.sv", "module top2; n u(); endmodule\n"},
};

struct Files : vemra_test::Folder {
  Files() : Folder("vemra-agree") {
    for (const auto& [name, text] : FILES) write(name, text);
  }
};

const Files& files() {
  static Files f;
  return f;
}

using AgreeCase = vemra_test::Expected;

const std::vector<AgreeCase> AGREE_CASES = {
    {.name = "fmt_keeps_an_envelope",
     .args = {"fmt", "enc.sv"},
     .out = "module   e;\n`pragma protect begin_protected\nwire  x;\n`pragma protect end_protected\nendmodule\n"},
    {.name = "files_keeps_an_envelope",
     .args = {"files", "--top", "t", "t.sv", "enc.sv"},
     .out = "t.sv\nenc.sv\n",
     .err = "vemra: enc.sv: encrypted, so it is kept whatever the tops need\n"},
    {.name = "fmt_formats_a_pragma_a_comment_breaks",
     .args = {"fmt", "cmt.sv"},
     .out = "module m;\n  `pragma protect /* c */ begin_protected\n  wire x;\n  `pragma protect "
            "end_protected\nendmodule\n"},
    {.name = "files_trims_a_pragma_a_comment_breaks",
     .args = {"files", "--top", "t", "t.sv", "cmt.sv"},
     .out = "t.sv\n"},
    {.name = "files_finds_an_escaped_name",
     .args = {"files", "--top", "top", "top.sv", "esc.sv"},
     .out = "top.sv\nesc.sv\n"},
    {.name = "check_finds_an_escaped_name", .args = {"--diagnostics", "short", "check", "top.sv", "esc.sv"}},
    {.name = "files_keeps_white_space_inside_a_name",
     .args = {"files", "--top", "top2", "top2.sv", "inner.sv"},
     .out = "top2.sv\n",
     .err = "vemra: top2.sv:1:14: `n` is instantiated here and declared in no file\n"},
    {.name = "check_keeps_white_space_inside_a_name",
     .args = {"--diagnostics", "short", "check", "top2.sv", "inner.sv"},
     .err = "top2.sv:1:14: error[unknown-definition]: no module, interface or program is called `n`\n"
            "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},
    // The as-written parse, the directive scan, the expansion and pickle.
    {.name = "fmt_keeps_formals_over_lines", .args = {"--diagnostics", "short", "fmt", "formals.sv"}, .out = FORMALS},
    {.name = "pp_scans_formals_over_lines",
     .args = {"pp", "--emit", "directives", "formals.sv"},
     .out = "    1:1  Define               ADD(a, b) = \"(a + b)\"\n"
            "    4:3  Define               SUB(a, b) = \"(a - b)\"\n"
            "   8:11  macro                `ADD(1, 3)\n"
            "   8:27  macro                `SUB(1, `ADD(1))\n"
            "\n1 file(s), 2 directive(s), 2 macro reference(s), 2 macro(s) defined\n"},
    {.name = "pp_expands_formals_over_lines",
     .args = {"--diagnostics", "short", "pp", "formals.sv"},
     .out = "\nmodule m;\n  \n  int x = (1 + 3), y = (1 - (1 + 2));\nendmodule\n"},
    {.name = "check_expands_formals_over_lines", .args = {"--diagnostics", "short", "check", "formals.sv"}},
    {.name = "pickle_keeps_formals_over_lines",
     .args = {"--diagnostics", "short", "pickle", "--top", "m", "formals.sv"},
     .out = FORMALS + "`undefineall\n"},
};

class Agree : public testing::TestWithParam<AgreeCase> {};

TEST_P(Agree, Run) { vemra_test::expect_run(files().dir, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, Agree, testing::ValuesIn(AGREE_CASES),
                         [](const testing::TestParamInfo<AgreeCase>& i) { return i.param.name; });

// One file read as written, with what every command reading it so must
// report (short form, in the order reported) and the status of `parse` and
// `lint`. Each file declares the module named as it is, if any, and breaks
// no rule at default levels, so what `lint` adds are the same problems; each
// is formatted, so `fmt --check` passes whatever it reports.
struct Written {
  std::string file;
  std::string text;
  std::vector<std::string> want;
  int status = 0;
  // Whether some text is kept as written, which each command words its own
  // way; when not, none may say it is.
  bool kept = false;
};

void PrintTo(const Written& w, std::ostream* os) { *os << w.file; }

const std::vector<Written> WRITTEN = {
    {"clean.sv", "module clean;\nendmodule\n", {}},
    // What the lexer finds comes in place among what the grammar finds:
    // the region kept as written starts before the string that is not
    // closed.
    {"d.sv",
     "module d;\n  wire a = \"abc;\nendmodule\n",
     {"d.sv:2:12: error[not-a-token]: this string is not closed on its line"},
     1,
     true},
    // A string runs to its line's end, taking `endmodule` with it.
    {"unclosed_string.sv",
     "module unclosed_string;\n  initial $display(\"abc); endmodule\n",
     {"unclosed_string.sv:2:19: error[unclosed-at-end-of-file]: the file ends with `(` still open",
      "unclosed_string.sv:2:20: error[not-a-token]: this string is not closed on its line"},
     1,
     true},
    {"stray_endif.sv",
     "module stray_endif;\nendmodule\n`endif\n",
     {"stray_endif.sv:3:1: error[stray-conditional]: `endif closes nothing"},
     1},
    {"unclosed_ifdef.sv",
     "`ifdef A\nmodule unclosed_ifdef;\nendmodule\n",
     {"unclosed_ifdef.sv:1:1: error[unclosed-conditional]: this conditional is never closed"},
     1},
    {"no_token.sv",
     "module no_token;\n  \x01\nendmodule\n",
     {"no_token.sv:2:3: error[not-a-token]: `\\u{1}` is not a SystemVerilog token"},
     1,
     true},
    // What an envelope holds is passed through unread: not a token, not a
    // directive, not a module, however it looks.
    {"envelope.sv",
     "module envelope;\n`pragma protect begin_protected\n`pragma protect key_block\nAbC+/=\\\n"
     "module other; `endif \"open \x01 reg [0:1] Bad_Name;\n`pragma protect end_protected\nendmodule\n",
     {}},
    {"wrapped.sv", "`pragma protect begin_protected\nmodule inner;\nendmodule\n`pragma protect end_protected\n", {}},
    // A define whose formal list spans lines is one define, read whole.
    {"formals_over_lines.sv",
     "`define ADD(a,\n            b = 2) (a + b)\nmodule formals_over_lines (\n  output int y_o\n);\n"
     "  assign y_o = `ADD(1, 3);\nendmodule\n",
     {}},
    {"unclosed_envelope.sv",
     "module unclosed_envelope;\nendmodule\n`pragma protect begin_protected\n`endif\n",
     {"unclosed_envelope.sv:3:1: error[unclosed-envelope]: this encrypted envelope is never closed"},
     1},
    // A comment between the words: an ordinary pragma, and the text after it
    // is read.
    {"broken_pragma.sv",
     "module broken_pragma;\nendmodule\n`pragma protect /* c */ begin_protected\n`endif\n",
     {"broken_pragma.sv:4:1: error[stray-conditional]: `endif closes nothing"},
     1},
};

struct WrittenFiles : vemra_test::Folder {
  WrittenFiles() : Folder("vemra-written") {
    for (const Written& w : WRITTEN) write(w.file, w.text);
  }
};

const WrittenFiles& written_files() {
  static WrittenFiles f;
  return f;
}

// The diagnostics lines of a run, in order, without the run's summary.
// Whether a line is the pretty form's summary: "3 errors", "1 warning",
// "2 errors, 1 warning" and the like.
bool summary_line(std::string_view s) {
  auto number = [&] {
    size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    s.remove_prefix(n);
    if (n == 0 || !s.starts_with(' ')) return false;
    s.remove_prefix(1);
    return true;
  };
  auto word = [&](std::string_view w) {
    if (!s.starts_with(w)) return false;
    s.remove_prefix(w.size());
    if (s.starts_with('s')) s.remove_prefix(1);
    return true;
  };
  if (!number() || !(word("error") || word("warning") || word("note"))) return false;
  if (s.empty()) return true;
  if (!s.starts_with(", ")) return false;
  s.remove_prefix(2);
  return number() && word("warning") && s.empty();
}

std::vector<std::string> lines_of(const std::string& err) {
  std::vector<std::string> out;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("vemra: ")) out.push_back(line);
  return out;
}

// The same without each command's own word on text it kept as written
// (`parse` and `fmt` warn, `lint` notes that it did not check it).
std::vector<std::string> problems(const std::string& err) {
  std::vector<std::string> out = lines_of(err);
  std::erase_if(out, [](const std::string& line) {
    return line.find("[not-parsed]") != std::string::npos || line.find("[not-checked]") != std::string::npos;
  });
  return out;
}

// Where a short line of one file is reported: its line and column.
std::pair<int, int> place(const std::string& line) {
  std::istringstream at(line.substr(line.find(':') + 1));
  int l = 0, c = 0;
  char colon = 0;
  at >> l >> colon >> c;
  return {l, c};
}

class AsWritten : public testing::TestWithParam<Written> {};

TEST_P(AsWritten, EveryCommandReportsTheSameProblems) {
  const Written& w = GetParam();
  const std::vector<std::string> want = problems([&] {
    std::string all;
    for (const std::string& l : w.want) all += l + "\n";
    return all;
  }());
  struct Command {
    std::vector<std::string> args;
    int status;
  } commands[] = {
      {{"parse", "-q"}, w.status},
      {{"fmt", "--check"}, 0},
      // The design path, on its own and with a definition to expand with.
      {{"lint"}, w.status},
      {{"lint", "--define", "A"}, w.status},
      // The plain path: every design rule allowed.
      {{"lint", "-A", "correctness", "-A", "suspicious"}, w.status},
  };
  for (const Command& c : commands) {
    std::vector<std::string> argv = {VEMRA_EXE, "--diagnostics", "short"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(w.file);
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const vemra_test::Ran r = vemra_test::run(written_files().dir, argv, {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(problems(r.err), want) << r.err;
    // Whoever found them, a file's diagnostics come in the order of where
    // they are reported.
    const std::vector<std::string> all = lines_of(r.err);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LE(place(all[i - 1]), place(all[i])) << r.err;
    EXPECT_EQ(r.status, c.status);
    // And they are one list: the pretty form sums them up once, when there
    // are two or more.
    argv.erase(argv.begin() + 1, argv.begin() + 3);
    const std::string pretty = vemra_test::run(written_files().dir, argv, {"PATH=/usr/bin:/bin"}).err;
    size_t summaries = 0;
    for (const std::string& line : lines_of(pretty)) summaries += summary_line(line);
    EXPECT_EQ(summaries, all.size() >= 2 ? 1u : 0u) << pretty;
    if (!w.kept) {
      EXPECT_EQ(r.err.find("[not-parsed]"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("[not-checked]"), std::string::npos) << r.err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, AsWritten, testing::ValuesIn(WRITTEN), [](const testing::TestParamInfo<Written>& i) {
  std::string name = i.param.file.substr(0, i.param.file.find('.'));
  return name;
});

}  // namespace
