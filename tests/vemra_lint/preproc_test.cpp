// The preprocessor rules: comments after `endif, and semicolons after UVM
// macro usages.
#include "rows.hpp"

namespace vemra_lint {
namespace {

// An `ifdef FOO region closed by `endif and what follows it.
std::string region(std::string_view endif) { return "`ifdef FOO\n  int x;\n" + std::string(endif) + "\n"; }

TEST(PreprocRules, EndifComment) {
  fixture::expect_rows({
      {"endif-comment", region("`endif // FOO")},
      {"endif-comment", region("`endif //FOO")},
      {"endif-comment", region("`endif /* FOO */")},
      {"endif-comment", region("`endif //  FOO  ")},
      {"endif-comment", region("\u00ab`endif\u00bb")},
      {"endif-comment", region("\u00ab`endif\u00bb // foo")},
      {"endif-comment", region("\u00ab`endif\u00bb // FOO region")},
      {"endif-comment", region("\u00ab`endif\u00bb /**/")},
      {"endif-comment", region("\u00ab`endif\u00bb\n// FOO")},
      // Only the first comment on the line counts.
      {"endif-comment", region("\u00ab`endif\u00bb /* x */ // FOO")},
      {"endif-comment", "`ifndef FOO\n  int x;\n`elsif BAR\n  int y;\n`else\n  int z;\n`endif // FOO\n"},
      {"endif-comment", "`ifndef FOO\n  int x;\n`else\n  int z;\n\u00ab`endif\u00bb // BAR\n"},
      // Nested regions answer each for their own macro.
      {"endif-comment",
       "`ifdef A\n`ifdef B\n  int x;\n\u00ab`endif\u00bb // A\n`endif // A\n"
       "`ifdef C\n`ifdef D\n  int y;\n`endif // D\n\u00ab`endif\u00bb\n"},
      // A region tested against an escaped name is not looked at.
      {"endif-comment", "`ifdef \\FOO \n  int x;\n`endif\n"},
  });
}

TEST(PreprocRules, UvmMacroSemicolon) {
  fixture::expect_rows({
      {"uvm-macro-semicolon",
       "module t;\n  initial begin\n    `uvm_info(\"t\", \"hello\", UVM_LOW)\u00ab;\u00bb\n"
       "    `uvm_info(\"t\", \"again\", UVM_LOW)\u00ab;\u00bb // said twice\n"
       "    `uvm_info(\"t\", \"bare\", UVM_LOW)\n  end\nendmodule\n"},
      // The name must begin with `uvm_, case included.
      {"uvm-macro-semicolon",
       "module t;\n  initial begin\n    `UVM_INFO(\"t\", \"m\", 0);\n    `my_uvm_info(\"t\");\n    `uvm_\u00ab;\u00bb\n"
       "  end\nendmodule\n"},
      // A statement that does more than end is no stray semicolon.
      {"uvm-macro-semicolon",
       "module t;\n  initial begin\n    `uvm_info(\"t\", \"m\", UVM_LOW) x = 1;\n    `uvm_error(\"t\", \"m\") f();\n"
       "  end\nendmodule\n"},
  });
}

TEST(PreprocRules, Wording) {
  fixture::expect_said({
      {"endif-comment", region("`endif"), "`endif without a comment naming `FOO`", "add `// FOO`"},
      {"uvm-macro-semicolon", "module t; initial begin `uvm_info(\"t\", \"m\", UVM_LOW); end endmodule",
       "`;` after `uvm_info", "the macro ends its statement itself"},
  });
}

}  // namespace
}  // namespace vemra_lint
