// End-to-end: commands that read the same file agree on what it means. `fmt`
// and `files` agree on which files hold a protected envelope; `files` and
// `check` agree on the name an escaped identifier declares. Each row is one
// command line with its exact standard output, standard error and status.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "process.hpp"

namespace {

const std::vector<std::pair<std::string, std::string>> FILES = {
    {"t.sv", "module t; endmodule\n"},
    // A real envelope, and a pragma whose words a comment breaks: that one
    // is an ordinary pragma, and its file is plain text.
    {"enc.sv", "module   e;\n`pragma protect begin_protected\nwire  x;\n`pragma protect end_protected\nendmodule\n"},
    {"cmt.sv", "module   m;\n`pragma protect /* c */ begin_protected\nwire  x;\n`pragma protect end_protected\nendmodule\n"},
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

using Case = vemra_test::Expected;

const std::vector<Case> CASES = {
    {.name = "fmt_keeps_an_envelope", .args = {"fmt", "enc.sv"},
     .out = "module   e;\n`pragma protect begin_protected\nwire  x;\n`pragma protect end_protected\nendmodule\n"},
    {.name = "files_keeps_an_envelope", .args = {"files", "--top", "t", "t.sv", "enc.sv"}, .out = "t.sv\nenc.sv\n",
     .err = "vemra: enc.sv: encrypted, so it is kept whatever the tops need\n"},
    {.name = "fmt_formats_a_pragma_a_comment_breaks", .args = {"fmt", "cmt.sv"},
     .out = "module m;\n  `pragma protect /* c */ begin_protected\n  wire x;\n  `pragma protect end_protected\nendmodule\n"},
    {.name = "files_trims_a_pragma_a_comment_breaks", .args = {"files", "--top", "t", "t.sv", "cmt.sv"}, .out = "t.sv\n"},
    {.name = "files_finds_an_escaped_name", .args = {"files", "--top", "top", "top.sv", "esc.sv"},
     .out = "top.sv\nesc.sv\n"},
    {.name = "check_finds_an_escaped_name", .args = {"--diagnostics", "short", "check", "top.sv", "esc.sv"}},
    {.name = "files_keeps_white_space_inside_a_name", .args = {"files", "--top", "top2", "top2.sv", "inner.sv"},
     .out = "top2.sv\n", .err = "vemra: top2.sv:1:14: `n` is instantiated here and declared in no file\n"},
    {.name = "check_keeps_white_space_inside_a_name", .args = {"--diagnostics", "short", "check", "top2.sv", "inner.sv"},
     .err = "top2.sv:1:14: error[unknown-definition]: no module, interface or program is called `n`\n"
            "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},
};

class Agree : public testing::TestWithParam<Case> {};

TEST_P(Agree, Run) {
  vemra_test::expect_run(files().dir, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, Agree, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace
