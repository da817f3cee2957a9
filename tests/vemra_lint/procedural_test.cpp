// The procedural rules: `always @*`, the assignments of `always_comb` and
// `always_ff`, and what `disable` names.
#include "rows.hpp"

namespace vemra_lint {
namespace {

// The marked span is the `always` keyword alone, across every spacing of the implicit list: `@*`,
// `@ *`, `@(*)`, `@( * )` and a comment before the star. The second row keeps an explicit list, an
// edge, `always_comb`, an `@*` inside the body and the product `a * b` unmarked, so only a `*`
// standing as the whole event control counts.
TEST(ProceduralRules, AlwaysComb) {
  fixture::expect_rows({
      {"always-comb",
       "module t;\n  \u00abalways\u00bb @* begin x = y; end\n  \u00abalways\u00bb @ * begin x = y; end\n"
       "  \u00abalways\u00bb @(*) begin x = y; end\n  \u00abalways\u00bb @( * ) begin x = y; end\n"
       "  \u00abalways\u00bb @(/* any */ *) begin x = y; end\nendmodule\n"},
      {"always-comb",
       "module t;\n  always @(a or b) begin x = y; end\n  always @(posedge clk) begin q <= d; end\n"
       "  always_comb begin x = y; end\n  always begin @* x = y; end\n  always @(a * b) begin x = y; end\nendmodule\n"},
  });
}

// Each `<=` in `always_comb` is marked at its operator, including inside an `if` branch and a bare
// nested `begin`, while `v = a` passes. The same `<=` in a plain `always` or in `always_ff` is
// never reported.
TEST(ProceduralRules, AlwaysCombBlocking) {
  fixture::expect_rows({
      {"always-comb-blocking",
       "module t;\n  always_comb begin\n    y \u00ab<=\u00bb a;\n    if (c) begin z \u00ab<=\u00bb a; end\n"
       "    begin w \u00ab<=\u00bb a; end\n    v = a;\n  end\nendmodule\n"},
      {"always-comb-blocking",
       "module t;\n  always @(a) begin y <= a; end\n  always_ff @(posedge clk) begin y <= a; end\nendmodule\n"},
  });
}

// The first row marks plain `=`, compound `+=` and both `++` forms, leaving a lone `-cnt` alone.
// The second row lets names declared in the process be written whole, by bit, by member or in an
// all-local concatenation. It still marks a concatenation with the outside `q`, a parenthesised
// target, and `i2`, which the `for` header does not declare. The third row shows the declaration
// of `tmp` covers only its own process.
TEST(ProceduralRules, AlwaysFfNonBlocking) {
  fixture::expect_rows({
      {"always-ff-non-blocking",
       "module t;\n  always_ff @(posedge clk) begin\n    q \u00ab=\u00bb d;\n    q <= d;\n    q \u00ab+=\u00bb 1;\n"
       "    cnt\u00ab++\u00bb;\n    \u00ab++\u00bbcnt;\n    -cnt;\n  end\nendmodule\n"},
      // Variables declared in the process may be written at once, whole or
      // in part; a parenthesised target or one name from outside may not.
      {"always-ff-non-blocking",
       "module t;\n  always_ff @(posedge clk) begin\n    logic tmp, tmp2;\n    tmp = d;\n    tmp[3] = d;\n"
       "    tmp.f = d;\n    {tmp, tmp2} = d;\n    {tmp, q} \u00ab=\u00bb d;\n    (tmp) \u00ab=\u00bb d;\n"
       "    for (int i = 0; i < 2; i++) begin i2 \u00ab=\u00bb i; end\n  end\nendmodule\n"},
      {"always-ff-non-blocking",
       "module t;\n  always_ff @(posedge clk) begin\n    logic tmp;\n    tmp = d;\n  end\n"
       "  always_ff @(posedge clk) begin\n    tmp \u00ab=\u00bb d;\n  end\nendmodule\n"},
  });
}

// `disable` of the label on a process's own body is marked, whether written `begin : p` or `p :
// begin`, and so is the outer body label reached from a nested block. An inner block's label
// passes, while an unknown label and a `fork` label are marked.
TEST(ProceduralRules, DisableStatement) {
  fixture::expect_rows({
      {"disable-statement",
       "module t;\n  always begin : p\n    x = 1;\n    \u00abdisable p;\u00bb\n  end\n"
       "  always p2 : begin\n    \u00abdisable p2;\u00bb\n  end\nendmodule\n"},
      {"disable-statement",
       "module t;\n  initial begin : outer\n    begin : inner\n      disable inner;\n"
       "      \u00abdisable outer;\u00bb\n    end\n  end\nendmodule\n"},
      {"disable-statement",
       "module t;\n  always begin : p\n    begin : q\n      \u00abdisable other;\u00bb\n    end\n  end\n"
       "  initial begin\n    fork : f\n      \u00abdisable f;\u00bb\n    join\n  end\nendmodule\n"},
      // Only a plain name is looked up.
      {"disable-statement",
       "module t;\n  initial begin\n    disable fork;\n    disable top.blk;\n    disable pkg::blk;\n"
       "    disable \\esc ;\n  end\nendmodule\n"},
  });
}

// Each row must raise exactly one finding. An empty fourth field means no pointing text, and the
// braced list is the notes. The two disable rows split the cases: a label that is a whole process
// body, and a name with no enclosing `begin` block.
TEST(ProceduralRules, Wording) {
  fixture::expect_said({
      {"always-comb", "module t; always @* begin end endmodule", "`always @*` instead of `always_comb`",
       "write `always_comb`, without the `@*`"},
      {"always-comb-blocking",
       "module t; always_comb begin y <= a; end endmodule",
       "non-blocking assignment in `always_comb`",
       "use `=`",
       {"a read later in the block sees the old value, not this one"}},
      {"always-ff-non-blocking",
       "module t; always_ff @(posedge c) begin q = d; end endmodule",
       "blocking assignment in `always_ff`",
       "use `<=`",
       {"another process reading this variable sees the old or the new value, depending on the order the two run "
        "in"}},
      {"disable-statement",
       "module t; always begin : p disable p; end endmodule",
       "`disable p` names a process's whole body",
       "",
       {"label a `begin` block inside the process, and disable that"}},
      {"disable-statement", "task automatic go; disable go; endtask", "`disable go` names no `begin` block around it",
       "to stop what a `fork` started, use `disable fork`"},
  });
}

}  // namespace
}  // namespace vemra_lint
