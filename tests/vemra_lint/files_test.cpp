// The declaration and file rules: initial values of module variables, file
// names, and lifetimes of functions and tasks.
#include "vemra_lint/rules/files.hpp"
#include "rows.hpp"

namespace vemra_lint {
namespace {

// Each row names a rule and a snippet, and the spans between « and » are the findings expected
// from it. Here a mark runs from the variable's name to the end of its value. Nets such as `wire`
// and `tri` are not flagged, and of `b, c = 1` only `c` is. An unpacked array given an assignment
// pattern is flagged too.
TEST(DeclarationRules, VariableInitializer) {
  fixture::expect_rows({
      {"variable-initializer",
       "module t;\n  logic \u00aba = 1'b0\u00bb;\n  wire w = x;\n  tri n = x;\n  logic b, \u00abc = 1\u00bb;\n  logic "
       "d;\n"
       "  logic [1:0] \u00abe [2] = '{0, 1}\u00bb;\nendmodule\n"},
      {"variable-initializer", "module t;\n  genvar g;\nendmodule\n", "t.sv", {"legacy-genvar-declaration"}},
      {"variable-initializer", "interface t_if;\n  logic \u00aba = 0\u00bb;\nendinterface\n"},
      // Inside generate constructs of a module the variable is the module's.
      {"variable-initializer",
       "module t;\n  if (P) begin : gen_a\n    logic \u00aba = 0\u00bb;\n  end\n"
       "  for (genvar i = 0; i < 2; i++) begin : gen_b\n    logic \u00abb = 0\u00bb;\n  end\nendmodule\n"},
      {"variable-initializer",
       "module t;\n  begin : g\n    logic \u00aba = 0\u00bb;\n  end\nendmodule\n",
       "t.sv",
       {"module-begin-block"}},
      // Elsewhere a declaration's value is how the variable starts.
      {"variable-initializer",
       "package t;\n  logic a = 0;\nendpackage\nclass c;\n  logic a = 0;\nendclass\nprogram t;\n  logic a = 0;\n"
       "endprogram\nmodule t;\n  function automatic void f();\n    logic a = 0;\n  endfunction\n"
       "  task automatic run();\n    logic a = 0;\n  endtask\n  initial begin\n    logic a = 0;\n  end\n"
       "  always_ff @(posedge clk) begin\n    for (int i = 0; i < 2; i++) begin q[i] <= 0; end\n  end\nendmodule\n"},
  });
}

// Each row pairs a path with its stem. Only the last component counts, and it is cut at its first
// dot, so "a.b.sv" gives "a". A name that starts with a dot, such as ".hidden.sv", gives "". A
// name with no dot, such as "Makefile", is kept whole. Trailing "/" and "/." are passed over, but
// ".." is not resolved: "a/.." gives "".
TEST(FileRules, Stem) {
  // The last row holds a byte that is not valid UTF-8, and the stem comes back with the Unicode
  // replacement character in its place.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"rtl/fifo_ctrl.sv", "fifo_ctrl"},
      {"a.b.sv", "a"},
      {".hidden.sv", ""},
      {"Makefile", "Makefile"},
      {"./src/../top.sv", "top"},
      {"src//top.sv/", "top"},
      {"src/top.sv/.", "top"},
      {".", ""},
      {"./", ""},
      {"a/..", ""},
      {"/", ""},
      {"", ""},
      {"caf\xe9.sv", "caf\xef\xbf\xbd"},
  };
  // The path is streamed after the check so that a failure names its row.
  for (auto [path, want] : rows) EXPECT_EQ(rules::files::stem(path), want) << path;
}

// The file's stem need only match one module, wherever it stands: "fifo.sv" passes with `fifo`
// first or second. When no module matches, only the first one is marked. "a.b.sv" has the stem
// "a", so `top` is flagged, while "./src/../top.sv" has the stem "top", so `top` passes.
TEST(FileRules, ModuleFilename) {
  // The module rows also list `one-module-per-file`, since each two-module snippet sets off that
  // rule as well.
  fixture::expect_rows({
      {"module-filename", "module fifo;\nendmodule\nmodule fifo_sub;\nendmodule\n", "fifo.sv", {"one-module-per-file"}},
      {"module-filename",
       "module fifo_sub;\nendmodule\nmodule fifo;\nendmodule\n",
       "rtl/fifo.sv",
       {"one-module-per-file"}},
      {"module-filename",
       "module \u00abfifo_top\u00bb;\nendmodule\nmodule fifo_sub;\nendmodule\n",
       "fifo.sv",
       {"one-module-per-file"}},
      {"module-filename", "module \u00abtop\u00bb;\nendmodule\n", "a.b.sv"},
      {"module-filename", "module top;\nendmodule\n", "./src/../top.sv"},
      // Nested modules count; files without a named module say nothing.
      {"module-filename", "module outer;\n  module fifo;\n  endmodule\nendmodule\n", "fifo.sv"},
      {"module-filename", "package fifo;\nendpackage\ninterface bus_if;\nendinterface\n", "fifo.sv"},
  });
}

// Unlike the module rule, every package whose name differs from the stem is marked. In "c.sv" both
// packages are marked, and in "my_pkg.sv" only `other_pkg` is. "cfg.pkg.sv" has the stem "cfg", so
// `cfg` passes.
TEST(FileRules, PackageFilename) {
  fixture::expect_rows({
      {"package-filename", "package my_pkg;\nendpackage\npackage \u00abother_pkg\u00bb;\nendpackage\n", "my_pkg.sv"},
      {"package-filename", "package cfg;\nendpackage\n", "cfg.pkg.sv"},
      {"package-filename", "package \u00aba_pkg\u00bb;\nendpackage\npackage \u00abb_pkg\u00bb;\nendpackage\n", "c.sv"},
  });
}

// The mark falls on the `function` or `task` keyword, and an attribute written before it does not
// move the mark. `automatic` and `static` both pass.
TEST(FileRules, ExplicitLifetime) {
  // In the out-of-class row, `c::f` and `c::new` are skipped. A scope inside a return type, as in
  // `pkg::t_e g`, does not make the function a method, so `g` is still flagged. `extern` tasks and
  // DPI imports and exports are left alone as well.
  fixture::expect_rows({
      {"explicit-function-lifetime",
       "\u00abfunction\u00bb int f(int a);\n  return a;\nendfunction\nfunction automatic int g(int a);\n  return a;\n"
       "endfunction\nfunction static void h();\nendfunction\n"},
      {"explicit-function-lifetime",
       "module t;\n  (* keep *) \u00abfunction\u00bb void f();\n  endfunction\nendmodule\n"
       "package t;\n  \u00abfunction\u00bb void g();\n  endfunction\nendpackage\n"},
      // Methods, also inside constructs nested in a class, are not looked at.
      {"explicit-function-lifetime",
       "class c;\n  function void f();\n  endfunction\n  class inner;\n    function void g();\n    endfunction\n"
       "  endclass\nendclass\nmodule t;\n  class d;\n    function void g();\n    endfunction\n  endclass\nendmodule\n"},
      // Nor are method bodies written outside their class.
      {"explicit-function-lifetime",
       "function void c::f();\nendfunction\nfunction c::new();\nendfunction\n\u00abfunction\u00bb pkg::t_e g();\n"
       "endfunction\n"},
      // A DPI subroutine cannot take a lifetime.
      {"explicit-function-lifetime",
       "module t;\n  import \"DPI-C\" function int c_add(int a, int b);\n  export \"DPI-C\" function f;\n"
       "  function automatic void f();\n  endfunction\nendmodule\n"},
      {"explicit-task-lifetime",
       "module t;\n  \u00abtask\u00bb run;\n  endtask\n  task automatic go;\n  endtask\n"
       "  import \"DPI-C\" context task c_wait(int n);\nendmodule\nclass c;\n  extern task run();\nendclass\n"
       "task c::run();\nendtask\n"},
  });
}

// Each row gives the rule, a snippet, the message and the help. Where a row carries a path, the
// expected message quotes that path's stem, such as `fifo` from "rtl/fifo.sv".
TEST(DeclarationAndFileRules, Wording) {
  // The two empty fields let the module and package rows reach the path, which then sets the stem
  // quoted in the message.
  fixture::expect_said({
      {"variable-initializer", "module t; logic a = 0; endmodule", "`a` has an initial value, which synthesis ignores",
       "make it a `localparam`, or drive it with `assign`"},
      {"module-filename",
       "module top; endmodule",
       "no module is named `fifo`, as the file is",
       "rename the file or the module",
       {},
       {},
       "rtl/fifo.sv"},
      {"package-filename",
       "package p; endpackage",
       "package `p` is not named `fifo_pkg`, as the file is",
       "rename the file or the package",
       {},
       {},
       "fifo_pkg.sv"},
      {"explicit-function-lifetime", "function void f(); endfunction", "a function without `automatic` or `static`",
       "write `function automatic`"},
      {"explicit-task-lifetime", "task t; endtask", "a task without `automatic` or `static`", "write `task automatic`"},
  });
}

}  // namespace
}  // namespace vemra_lint
