// The item rules: modules per file, `generate` regions, genvars, negative
// dimension bounds and where parameters are declared.
#include "rows.hpp"

namespace vemra_lint {
namespace {

// Every top-level module after the first is marked at its name. Modules nested inside a module do
// not count. Interfaces, programs and packages do not count either, even one sharing the module's
// name `t`.
TEST(ItemRules, OneModulePerFile) {
  fixture::expect_rows({
      {"one-module-per-file",
       "module t;\nendmodule\nmodule \u00abb\u00bb;\nendmodule\nmodule \u00abc\u00bb;\nendmodule\n"},
      // Modules nested in a module are the module's own.
      {"one-module-per-file",
       "module t;\n  module inner;\n    module deeper;\n    endmodule\n  endmodule\nendmodule\n"},
      {"one-module-per-file",
       "module t;\nendmodule\ninterface bus_if;\nendinterface\nprogram p;\nendprogram\npackage t;\nendpackage\n"},
  });
}

// Each `generate` keyword is marked, and a region nested inside another region's block is marked
// as well.
TEST(ItemRules, LegacyGenerateRegion) {
  fixture::expect_rows({
      {"legacy-generate-region",
       "module t;\n  \u00abgenerate\u00bb\n    for (genvar i = 0; i < 4; i++) begin : g_l\n    end\n  endgenerate\n"
       "endmodule\n"},
      {"legacy-generate-region",
       "module t;\n  \u00abgenerate\u00bb\n    if (P) begin : gen_a\n      \u00abgenerate\u00bb\n"
       "        if (Q) begin : gen_b end\n      endgenerate\n    end\n  endgenerate\nendmodule\n"},
  });
}

// Only a `genvar` declared as an item is flagged, at its keyword. The loop that uses `i` is not
// flagged, and neither is `genvar j` declared in its loop header.
TEST(ItemRules, LegacyGenvarDeclaration) {
  fixture::expect_rows({
      {"legacy-genvar-declaration",
       "module t;\n  \u00abgenvar\u00bb i;\n  for (i = 0; i < 2; i++) begin : gen_a end\n"
       "  for (genvar j = 0; j < 2; j++) begin : gen_b end\nendmodule\n"},
  });
}

// A mark covers the minus sign and the literal. Both bounds of a range are checked, as is a single
// unpacked size such as `[-4]`. A bound written as `N-1` passes.
TEST(ItemRules, ForbidNegativeArrayDim) {
  // The second row marks nothing. A minus on a name, a literal in parentheses, a subtraction, a
  // negation inside a larger expression, and a unary plus are all passed over.
  fixture::expect_rows({
      {"forbid-negative-array-dim",
       "module t;\n  logic [\u00ab-1\u00bb:0] a;\n  logic b [0:\u00ab-3\u00bb];\n  logic "
       "[\u00ab-1\u00bb:\u00ab-8\u00bb] c;\n"
       "  logic d [\u00ab-4\u00bb];\n  logic [N-1:0] e;\nendmodule\n"},
      // Only a minus sign written straight on a literal bound.
      {"forbid-negative-array-dim",
       "module t;\n  logic [-N:0] a;\n  logic [(-1):0] b;\n  logic [0-1:0] c;\n  logic [N-(-1):0] d;\n"
       "  logic [+1:0] e;\nendmodule\n"},
  });
}

// The mark falls on the keyword. `parameter` is accepted only in a parameter list, and
// `localparam` is accepted in a list or in a body. Both are flagged at compilation-unit scope, as
// the last two lines of the package row show.
TEST(ItemRules, ProperParameterDeclaration) {
  // A `parameter` inside a generate block or a package body is flagged, while `localparam` there
  // passes. A list entry without a keyword, such as `int W = 8`, takes the keyword before it,
  // which here is the list's own, and passes.
  fixture::expect_rows({
      {"proper-parameter-declaration",
       "module t #(parameter int W = 8, localparam int L0 = 1) ();\n  localparam int L = W;\nendmodule\n"
       "class c #(parameter int W = 1);\n  localparam int L = 2;\nendclass\n"},
      {"proper-parameter-declaration", "module t;\n  \u00abparameter\u00bb int P = 1;\nendmodule\n"},
      {"proper-parameter-declaration",
       "module t;\n  if (P) begin : gen_a\n    \u00abparameter\u00bb int Q = 1;\n    localparam int R = 2;\n  end\n"
       "endmodule\n"},
      {"proper-parameter-declaration",
       "package t;\n  \u00abparameter\u00bb int Q = 2;\n  localparam int R = 3;\nendpackage\n"
       "\u00ablocalparam\u00bb int X = 1;\n\u00abparameter\u00bb int Y = 1;\n"},
      // A list entry without a keyword takes the one before it.
      {"proper-parameter-declaration", "module t #(int W = 8) ();\nendmodule\n"},
  });
}

// The two `proper-parameter-declaration` rows show that the message and help differ by keyword:
// `parameter` in a body is told to become a `localparam`, and `localparam` outside a scope is told
// to move into a package.
TEST(ItemRules, Wording) {
  // The `forbid-negative-array-dim` row has no help, and its snippet is a bare declaration with no
  // enclosing module.
  fixture::expect_said({
      {"one-module-per-file", "module t; endmodule module b; endmodule", "module `b` is not the file's first",
       "move it to a file of its own"},
      {"legacy-generate-region", "module t; generate endgenerate endmodule", "a `generate` region",
       "the loops and conditionals inside need no `generate`"},
      {"forbid-negative-array-dim", "logic [-1:0] a;", "a negative bound in a dimension"},
      {"legacy-genvar-declaration", "module t; genvar i; endmodule", "a `genvar` declared apart from its loop",
       "declare it in the loop: `for (genvar i = 0; ...)`"},
      {"proper-parameter-declaration", "module t; parameter int P = 1; endmodule",
       "`parameter` outside a parameter list", "make it a `localparam`, or move it to the parameter list"},
      {"proper-parameter-declaration", "localparam int X = 1;",
       "`localparam` outside a module, interface, program, class or package", "move it into a package"},
  });
}

}  // namespace
}  // namespace vemra_lint
