// The begin and generate rules: bodies without `begin`, generate block
// labels, and begin blocks directly in a module or a `generate` region.
#include "rows.hpp"

namespace vemra_lint {
namespace {

// The mark falls on the keyword that owns a body with no `begin`: `if`, `else`, `always_ff`,
// `initial`, `for`, `foreach`, `while` or `forever`. The `repeat` and `do ... while` bodies in the
// loop row are not flagged.
TEST(BeginRules, ExplicitBegin) {
  // For `else if`, the `else` is passed over and the inner `if` is judged on its own body. In a
  // loop with a timing control, the body is the timed statement, so `forever @(posedge clk) begin`
  // is still flagged. A `fork` body does not count as `begin`.
  fixture::expect_rows({
      {"explicit-begin", "module t;\n  always_comb begin\n    \u00abif\u00bb (a) x = 1;\n  end\nendmodule\n"},
      {"explicit-begin",
       "module t;\n  always_comb begin\n    if (a) begin x = 1; end \u00abelse\u00bb x = 0;\n  end\nendmodule\n"},
      // `else if` answers for itself, at its `if`.
      {"explicit-begin",
       "module t;\n  always_comb begin\n    if (a) begin x = 1; end else \u00abif\u00bb (b) x = 0;\n"
       "    if (a) begin x = 1; end else if (b) begin x = 0; end \u00abelse\u00bb x = 2;\n  end\nendmodule\n"},
      {"explicit-begin",
       "module t;\n  \u00abalways_ff\u00bb @(posedge clk) q <= d;\n  \u00abinitial\u00bb #5 x = 1;\n"
       "  always @(posedge clk) begin q <= d; end\n  initial begin x = 1; end\n  always_comb begin y = a; end\n"
       "endmodule\n"},
      {"explicit-begin",
       "module t;\n  initial begin\n    \u00abfor\u00bb (int i = 0; i < 4; i++) x[i] = 0;\n"
       "    \u00abforeach\u00bb (a[i]) a[i] = 0;\n    \u00abwhile\u00bb (c) c = f(c);\n"
       "    \u00abforever\u00bb #5 clk = ~clk;\n    repeat (3) x = 1;\n    do x = 1; while (c);\n"
       "    for (int i = 0; i < 4; i++) begin x[i] = 0; end\n    while (c) begin c = f(c); end\n  end\nendmodule\n"},
      // Behind a loop's timing control the body is the timed statement.
      {"explicit-begin",
       "module t;\n  initial begin\n    \u00abforever\u00bb @(posedge clk) begin x = 1; end\n"
       "    \u00abwhile\u00bb (c) @(e) begin x = 1; end\n  end\nendmodule\n"},
      {"explicit-begin", "module t;\n  \u00abif\u00bb (P) assign a = b;\nendmodule\n"},
      {"explicit-begin", "module t;\n  \u00abinitial\u00bb fork x = 1; join\nendmodule\n"},
      // Nothing is looked for behind a macro usage; a labelled block is a block.
      {"explicit-begin",
       "module t;\n  initial begin\n    if (a) `MY_STMT\n    if (a) body : begin x = 1; end\n  end\n"
       "  for (genvar i = 0; i < 2; i++) gen_l : begin end\nendmodule\n"},
      // Constraints take no `begin`, in a class or inline.
      {"explicit-begin",
       "class c;\n  rand int a, b;\n  rand int q[4];\n  constraint k_c {\n    if (a) { b == 1; } else { b == 2; }\n"
       "    if (a) b == 3;\n    foreach (q[i]) q[i] < 4;\n  }\n  function void f();\n"
       "    \u00abif\u00bb (randomize() with { if (a) b == 1; }) b = 0;\n  endfunction\nendclass\n"},
  });
}

// The mark falls on `begin` when the generate block has no label. Blocks are checked in `if` and
// `else` branches, `for` loops and `case` items, and the labelled `default` passes. A block in an
// interface or a program is checked like one in a module.
TEST(GenerateRules, GenerateLabel) {
  // A statement label such as `gen_loop :` counts as the block's label. A `begin` set apart from
  // its `if` by an `ifdef` region is still found, and so is one inside a `generate` region. The
  // rows that also name another rule do so because their snippets set it off.
  fixture::expect_rows({
      {"generate-label", "module t;\n  if (P) \u00abbegin\u00bb assign a = b; end\nendmodule\n"},
      {"generate-label",
       "module t;\n  if (P) begin : gen_a end else \u00abbegin\u00bb end\n"
       "  for (genvar i = 0; i < N; i++) \u00abbegin\u00bb end\n"
       "  case (P)\n    0: \u00abbegin\u00bb end\n    default: begin : g_d end\n  endcase\nendmodule\n"},
      // Nested, and seen through statement labels and `ifdef regions.
      {"generate-label",
       "module t;\n  if (P) begin : gen_a\n    if (Q) \u00abbegin\u00bb end\n  end\n"
       "  for (genvar i = 0; i < N; i++) gen_loop : begin end\nendmodule\n"},
      {"generate-label",
       "module t;\n  if (P)\n`ifdef X\n    \u00abbegin\u00bb end\n`endif // X\nendmodule\n",
       "t.sv",
       {"explicit-begin"}},
      {"generate-label",
       "module t;\n  generate\n    if (P) \u00abbegin\u00bb end\n  endgenerate\nendmodule\n",
       "t.sv",
       {"legacy-generate-region"}},
      {"generate-label", "interface t_if;\n  if (P) \u00abbegin\u00bb end\nendinterface\n"},
      {"generate-label", "program t;\n  if (P) \u00abbegin\u00bb end\nendprogram\n"},
      // Conditionals of processes, subroutines and classes are no generate
      // constructs.
      {"generate-label",
       "module t;\n  always_comb begin\n    if (a) begin x = 1; end\n  end\n"
       "  function automatic void f();\n    for (int i = 0; i < 2; i++) begin end\n  endfunction\nendmodule\n"
       "class c;\n  function void g();\n    if (a) begin end\n  endfunction\nendclass\n"},
  });
}

// A label must start with `gen_` or `g_`, with the underscore and in lower case. So `gen_x` and
// `g_x` pass, while `a`, `G_x`, `gen`, `g` and `genx` are marked.
TEST(GenerateRules, GenerateLabelPrefix) {
  // A statement label is checked only when the block has no label of its own. With both, as in
  // `gen_loop : begin : inner`, the block's `inner` is the one judged and marked.
  fixture::expect_rows({
      {"generate-label-prefix",
       "module t;\n  if (P) begin : \u00aba\u00bb end\n  if (P) begin : gen_x end\n  if (P) begin : g_x end\n"
       "  if (P) begin : \u00abG_x\u00bb end\n  if (P) begin : \u00abgen\u00bb end\n  if (P) begin : \u00abg\u00bb "
       "end\n"
       "  if (P) begin : \u00abgenx\u00bb end\nendmodule\n"},
      // A statement label counts when the block has none of its own.
      {"generate-label-prefix",
       "module t;\n  for (genvar i = 0; i < N; i++) \u00ablp\u00bb : begin end\n"
       "  for (genvar i = 0; i < N; i++) gen_loop : begin : \u00abinner\u00bb end\nendmodule\n"},
  });
}

// The mark falls on a `begin` written straight in a module, also inside an `ifdef` region or
// behind a statement label. A labelled block under `if` is a generate block and passes. Bare
// blocks in an interface or a program are not flagged.
TEST(GenerateRules, BeginBlocksDirectlyInAModuleOrRegion) {
  // The `v2001-generate-begin` rows show that only a bare `begin` directly under `generate` is
  // flagged. A conditional's block inside the region passes.
  fixture::expect_rows({
      {"module-begin-block",
       "module t;\n  \u00abbegin\u00bb end\n`ifdef X\n  \u00abbegin\u00bb end\n`endif // X\n"
       "  lbl : \u00abbegin\u00bb end\n  if (P) begin : gen_a end\nendmodule\n"},
      {"module-begin-block", "interface t_if;\n  begin end\nendinterface\nprogram t;\n  begin end\nendprogram\n"},
      {"v2001-generate-begin",
       "module t;\n  generate\n    \u00abbegin\u00bb end\n  endgenerate\nendmodule\n",
       "t.sv",
       {"legacy-generate-region"}},
      {"v2001-generate-begin",
       "module t;\n  generate\n    if (P) begin : gen_a end\n  endgenerate\nendmodule\n",
       "t.sv",
       {"legacy-generate-region"}},
  });
}

// Each row gives the rule, a one-line snippet, the message and, where there is one, the help. The
// `generate-label-prefix` row has no help.
TEST(BeginAndGenerateRules, Wording) {
  // The `explicit-begin` message names the construct's own keyword, `always_ff` here.
  fixture::expect_said({
      {"explicit-begin", "module t; always_ff @(posedge c) q <= d; endmodule", "`always_ff` without `begin`",
       "add `begin` and `end`"},
      {"generate-label", "module t; if (P) begin end endmodule", "a generate block without a label",
       "name it: `begin : gen_name`"},
      {"generate-label-prefix", "module t; if (P) begin : a end endmodule",
       "generate block `a` does not start with `gen_` or `g_`"},
      {"module-begin-block", "module t; begin end endmodule", "a `begin` block directly in a module",
       "drop the `begin` and `end`"},
      {"v2001-generate-begin", "module t; generate begin end endgenerate endmodule",
       "a `begin` block directly inside `generate`", "drop the `begin` and `end`"},
  });
}

}  // namespace
}  // namespace vemra_lint
