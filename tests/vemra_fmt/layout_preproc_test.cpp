// Layout of macro calls, conditional regions and other directives.
#include <gtest/gtest.h>

#include "golden.hpp"

namespace golden {

// Returns every layout case for macro calls, conditional regions and other directives. Each Case
// gives a name, the input text, then either the expected output or nullptr, and sometimes a braced
// value that the case names call the width. Cases with nullptr carry no output text of their own,
// and their names say the input stays as written. The array is a function-local static, so it is
// built once, on first call, and lives until exit. The returned span therefore stays valid after
// the function returns, however often callers ask for it.
std::span<const Case> preprocessor() {
  // Cases are grouped by topic, and the comments inside the list cover each group. The width cases
  // show how a define's backslash column is chosen. In the {16} case, the line "  x + 12345678 "
  // is 15 columns, so its backslash ends at column 16. The header "`define A(x)" is 12 columns and
  // is padded to 15, so both backslashes share that column. With {15}, a backslash at 16 would
  // pass the width, so the header keeps one space before its backslash and the two no longer line
  // up.
  static const Case cases[] = {
      {"directives at column 0, branch items at the body's level, each branch its own table",
       "module m;\n  `ifdef FOO\n  logic a;\n  logic [3:0] bb;\n  `else\n  int c;\n  `endif\nendmodule\n",
       "module m;\n"
       "`ifdef FOO\n"
       "  logic       a;\n"
       "  logic [3:0] bb;\n"
       "`else\n"
       "  int c;\n"
       "`endif\n"
       "endmodule\n"},
      {"a blank line before a directive stays; none is added",
       "module m;\n`ifdef FOO\n  int a;\n\n`elsif BAR\n  int b;\n`endif\nendmodule\n", nullptr},
      {"a comment after the macro name stays after it",
       "module m;\n`ifndef FOO   // not yet\n  int a;\n`endif   // FOO\nendmodule\n",
       "module m;\n"
       "`ifndef FOO // not yet\n"
       "  int a;\n"
       "`endif // FOO\n"
       "endmodule\n"},
      {"a region inside a block of statements",
       "module m; initial begin\n`ifdef SIM\n x = 1;\n`endif\n end endmodule\n",
       "module m;\n"
       "  initial begin\n"
       "`ifdef SIM\n"
       "    x = 1;\n"
       "`endif\n"
       "  end\n"
       "endmodule\n"},
      {"a comment line above a unit's end the parser could not read stays as written, as that text does",
       "module m;\n  initial begin\n    if (a) begin\n`ifndef X\n    end\n`endif\n  end\n  // c\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    if (a) begin\n"
       "`ifndef X\n"
       "    end\n"
       "`endif\n"
       "  end\n"
       "// c\n"
       "endmodule\n"},
      {"a macro argument that spans lines, which its author started on a line of its own, stays on lines of its own",
       "module m;\n  `ASSERT(HoldA,\n          req && ack |->\n          $past(d) == d,\n          clk_i, "
       "!rst_ni)\nendmodule\n",
       nullptr},
      {"statements after unread text, inside the block it left open, stay as written",
       "module m;\n  string checker;\n  initial begin\n    s = $test$plusargs(checker);\n    $display(\"x\");\n"
       "    if (w) $dumpon;\n  end\n  int a;\nendmodule\n",
       "module m;\n"
       "  string checker;\n"
       "  initial begin\n"
       "    s = $test$plusargs(checker );\n"
       "  $display(\"x\");\n"
       "  if (w) $dumpon;\n"
       "  end\n"
       "  int a;\n"
       "endmodule\n"},
      {"a conditional on an expression is kept as written, branches and all",
       "module m;\n  `ifdef (A && B)\n    int   d;\n  `endif\nendmodule\n", nullptr},
      {"a macro call glued to its parenthesis; an argument keeps its own spacing",
       "module m;\n  `my_macro ( a,b ,  c  +  d )\nendmodule\n",
       "module m;\n"
       "  `my_macro(a, b, c  +  d)\n"
       "endmodule\n"},
      {"a macro without arguments; a macro call and its semicolon", "module m;\n  `NO_ARGS\n  `CHECK(a) ;\nendmodule\n",
       "module m;\n"
       "  `NO_ARGS\n"
       "  `CHECK(a);\n"
       "endmodule\n"},
      {"a long macro call fills after its parenthesis",
       "module m;\n  `info(\"ID\", first_argument, second_argument, third)\nendmodule\n",
       "module m;\n"
       "  `info(\"ID\", first_argument,\n"
       "        second_argument, third)\n"
       "endmodule\n",
       {40}},
      // An argument that spans lines moves whole; where it fits is judged
      // where its lines would print, not where they were written.
      {"an argument whose later line was too wide as written hangs where all of it fits",
       "module m;\n  `ASSERT(InsnDataStableInStall, u_otbn_controller.state_q == OtbnStateStall |->\n"
       "                                 insn_fetch_resp_data == $past(insn_fetch_resp_data))\nendmodule\n",
       nullptr,
       {80}},
      {"an argument whose later lines stand left of its first token fits where they would print",
       "class c;\n  function void f();\n    rw_data = read(addr);\n    `uvm_info(`gfn, $sformatf(\n"
       "              \"Addr: %0h, original data: %0h, error_mask: %0h, backdoor inject data: %0h\",\n"
       "              addr, rw_data, err_mask, rw_data ^ err_mask), UVM_HIGH)\n  endfunction\nendclass\n",
       nullptr,
       {80}},
      // Arguments written one per line keep the author's breaks: under the
      // first, or one level in with the closing parenthesis as written;
      // below the parenthesis only where those lines do not fit.
      {"arguments broken after the first keep their breaks",
       "class c;\n  function void f();\n    `DV_CHECK_FATAL(paths.size() > 0,\n"
       "                    $sformatf(\"No backdoor defined for %0s path's %0s\",\n"
       "                              csr.get_full_name(), kind.name),\n                    $sformatf(\"%m\"))\n"
       "    `DV_CHECK_RANDOMIZE_WITH_FATAL(this,\n        mode == Fast;\n        count inside {[1:4]};\n    )\n"
       "    `DV_CHECK_RANDOMIZE_WITH_FATAL(this,\n        mode == Fast;)\n  endfunction\nendclass\n",
       "class c;\n"
       "  function void f();\n"
       "    `DV_CHECK_FATAL(paths.size() > 0,\n"
       "                    $sformatf(\"No backdoor defined for %0s path's %0s\",\n"
       "                              csr.get_full_name(), kind.name),\n"
       "                    $sformatf(\"%m\"))\n"
       "    `DV_CHECK_RANDOMIZE_WITH_FATAL(this,\n"
       "                                   mode == Fast;\n"
       "                                   count inside {[1:4]};\n"
       "    )\n"
       "    `DV_CHECK_RANDOMIZE_WITH_FATAL(this,\n"
       "                                   mode == Fast;)\n"
       "  endfunction\n"
       "endclass\n"},
      {"arguments kept broken that do not fit as written go below the parenthesis",
       "module m;\n  initial begin\n    `CHECK_LONG_MACRO_NAME(first_argument_name,\n"
       "      second_argument == expected)\n  end\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    `CHECK_LONG_MACRO_NAME(\n"
       "      first_argument_name,\n"
       "      second_argument == expected\n"
       "    )\n"
       "  end\n"
       "endmodule\n",
       {40}},
      {"arguments the author started after ( and wrote over several lines keep their breaks",
       "class c;\n  task t();\n    `DV_SPINWAIT_EXIT(\n      forever begin\n        x = 1;\n      end,\n"
       "      wait(cfg.under_reset);)\n    `DV_SPINWAIT_EXIT(\n        forever begin\n          y = 1;\n        end,\n"
       "        wait(cfg.under_reset)\n    )\n  endtask\nendclass\n",
       "class c;\n"
       "  task t();\n"
       "    `DV_SPINWAIT_EXIT(\n"
       "      forever begin\n"
       "        x = 1;\n"
       "      end,\n"
       "      wait(cfg.under_reset);)\n"
       "    `DV_SPINWAIT_EXIT(\n"
       "      forever begin\n"
       "        y = 1;\n"
       "      end,\n"
       "      wait(cfg.under_reset)\n"
       "    )\n"
       "  endtask\n"
       "endclass\n"},
      {"the entries of a declaration an ifdef splits in a package stay deeper than it",
       "package p;\n`ifdef DSIM\n  privileged_reg_t csrs[] = {\n`else\n  const privileged_reg_t csrs[] = {\n`endif\n"
       "    USTATUS,    // User status\n    FCSR        // Floating point control and status\n  };\nendpackage\n",
       "package p;\n"
       "`ifdef DSIM\n"
       "  privileged_reg_t csrs[] = {\n"
       "`else\n"
       "  const privileged_reg_t csrs[] = {\n"
       "`endif\n"
       "  USTATUS,    // User status\n"
       "  FCSR // Floating point control and status\n"
       "  };\n"
       "endpackage\n"},
      {"empty arguments are no list written one per line",
       "class c;\n  task t();\n    `DV_SPINWAIT(wait (integ_fail == 1);, , , \"wait for the integrity error to be "
       "seen\")\n"
       "  endtask\nendclass\n",
       "class c;\n"
       "  task t();\n"
       "    `DV_SPINWAIT(wait (integ_fail == 1);, , ,\n"
       "                 \"wait for the integrity error to be seen\")\n"
       "  endtask\n"
       "endclass\n",
       {80}},
      {"empty arguments on lines led by their commas join with no blank before a comma",
       "module m;\n  initial begin\n    `DV_CHECK(a == b,\n              ,\n              , msg_id)\n  "
       "end\nendmodule\n",
       nullptr},
      {"a region in a connection list keeps the connections lined up, one per line",
       "module m;\n  sub u (.clk(clk),\n`ifdef X\n .rst_n(rst_n),\n`endif\n .d(d));\nendmodule\n",
       "module m;\n"
       "  sub u (\n"
       "    .clk  (clk),\n"
       "`ifdef X\n"
       "    .rst_n(rst_n),\n"
       "`endif\n"
       "    .d    (d)\n"
       "  );\n"
       "endmodule\n"},
      // An `ifdef that splits a declaration leaves its list to the parser's
      // text kept as written.
      {"a list kept as written stays as far right of the items around it as written, comments too",
       "module m;\n    int x;\n`ifdef DSIM\n    foo_t list[] = {\n`else\n    const foo_t list[] = {\n`endif\n\n"
       "        // first group\n        AAA,    // a\n        CC      // c\n    };\nendmodule\n",
       "module m;\n"
       "  int x;\n"
       "`ifdef DSIM\n"
       "  foo_t list[] = {\n"
       "`else\n"
       "  const foo_t list[] = {\n"
       "`endif\n"
       "\n"
       "  // first group\n"
       "  AAA,    // a\n"
       "  CC // c\n"
       "  };\n"
       "endmodule\n"},
      {"a list kept as written at the top level keeps its place and its last comment's padding",
       "int x;\n`ifdef DSIM\nfoo_t list[] = {\n`else\nconst foo_t list[] = {\n`endif\n    AAA,    // a\n"
       "    CC      // c\n};\n",
       "int x;\n"
       "`ifdef DSIM\n"
       "foo_t list[] = {\n"
       "`else\n"
       "const foo_t list[] = {\n"
       "`endif\n"
       "AAA,    // a\n"
       "CC // c\n"
       "};\n"},
      {"define continuations line their backslashes up in one column",
       "`define ADD(a, b) \\\n    a + b \\\n      + 1\nmodule m;\nendmodule\n",
       "`define ADD(a, b) \\\n"
       "    a + b         \\\n"
       "      + 1\n"
       "module m;\n"
       "endmodule\n"},
      // Width 30: the header line is 34 wide; the others still line up
      // within the width, and the header keeps its backslash one space after.
      {"... a define's body holding a define of its own too, as one run",
       "`define DEFIF(A,B,C) \\\n    `undef C \\\n    `ifdef A \\\n        `define C \\\n    `endif\n",
       "`define DEFIF(A,B,C) \\\n"
       "    `undef C         \\\n"
       "    `ifdef A         \\\n"
       "        `define C    \\\n"
       "    `endif\n"},
      {"a define line too wide keeps its backslash one space after it",
       "`define PORTS(prefix, name, typ) \\\n  input typ prefix``name, \\\n  output logic ok \\\n  input x\n",
       "`define PORTS(prefix, name, typ) \\\n"
       "  input typ prefix``name, \\\n"
       "  output logic ok         \\\n"
       "  input x\n",
       {30}},
      {"backslashes padded to one column left of a longer define line keep it; that line keeps its blank",
       "`define FOO_MACRO(words, bits) \\\n  if (a)       \\\n    begin      \\\n   x = 1;      \\\n  end\n",
       "`define FOO_MACRO(words, bits) \\\n"
       "  if (a)                       \\\n"
       "    begin                      \\\n"
       "   x = 1;                      \\\n"
       "  end\n"},
      {"... one padded a column off joins the others' column",
       "`define FOO_MACRO(words, bits) \\\n  if (a)       \\\n    begin     \\\n   x = 1;      \\\n  end\n",
       "`define FOO_MACRO(words, bits) \\\n"
       "  if (a)                       \\\n"
       "    begin                      \\\n"
       "   x = 1;                      \\\n"
       "  end\n"},
      {"a line whose backslash stood glued in the padded column moves them all one column on",
       "`define FOO(n) if (a) begin: z\\\n  bar  u                      \\\n    (.o(o)                    \\\n    ); "
       "end\n",
       "`define FOO(n) if (a) begin: z \\\n"
       "  bar  u                       \\\n"
       "    (.o(o)                     \\\n"
       "    ); end\n"},
      {"backslashes that end exactly at the width line up",
       "`define A(x) \\\n  x + 12345678 \\\n  + 1\n",
       "`define A(x)   \\\n"
       "  x + 12345678 \\\n"
       "  + 1\n",
       {16}},
      {"a backslash that would end one past the width does not",
       "`define A(x)   \\\n  x + 12345678 \\\n  + 1\n",
       "`define A(x) \\\n"
       "  x + 12345678 \\\n"
       "  + 1\n",
       {15}},
      {"every line too wide: one space before each backslash",
       "`define LONG_NAME(a) \\\n  aaaaaaaaaaaaaaa  \\\n  b\n",
       "`define LONG_NAME(a) \\\n"
       "  aaaaaaaaaaaaaaa \\\n"
       "  b\n",
       {10}},
      // A define whose formal list spans lines is its own text: its lines,
      // spaces and backslashes stay as written, also where it moves.
      {"formals over lines, at file level",
       "`define ADD(a,   \n            b = 2) (a + b) \\\n  + 1\nmodule m;\nendmodule\n", nullptr},
      {"formals over lines, in a module",
       "module m;\n      `define SUB(  // c\n  a, \\\n      b\n) \\\n  (a - b)\nendmodule\n",
       "module m;\n"
       "  `define SUB(  // c\n"
       "  a, \\\n"
       "      b\n"
       ") \\\n"
       "  (a - b)\n"
       "endmodule\n"},
      // Text kept as written right after code stays glued to it: a space
      // would change a file name or part a macro from its `::`.
      {"a region in a list whose entry's comma follows the directive is laid out; its directives at column 0",
       "module m #(\n  parameter int A = 1\n  `ifdef SIM\n    , parameter string B = \"\"\n  `endif\n) "
       "();\nendmodule\n",
       nullptr,
       {120}},
      // A pragma comment pairs with the directive below or above it.
      {"comment lines right above a directive or below an endif, both at column 0, stay there with it",
       "module m;\n  assign a = b;\n\n// pragma translate_off\n`ifndef VERILATOR\n  initial x = 1;\n`endif\n"
       "// pragma translate_on\n// the next one\n\n// not this one\n  assign c = d;\n  // nor this\n\n"
       "`ifdef A\n`endif\nendmodule\n",
       "module m;\n"
       "  assign a = b;\n"
       "\n"
       "  // pragma translate_off\n"
       "`ifndef VERILATOR\n"
       "  initial x = 1;\n"
       "`endif\n"
       "  // pragma translate_on\n"
       "  // the next one\n"
       "\n"
       "  // not this one\n"
       "  assign c = d;\n"
       "  // nor this\n"
       "\n"
       "`ifdef A\n"
       "`endif\n"
       "endmodule\n",
       {120}},
      {"comment lines above an indented directive keep the indentation the directive leaves",
       "module m;\n  assign a = b;\n\n  // pragma translate_off\n  `ifndef VERILATOR\n  initial x = 1;\n  `endif\n"
       "  // pragma translate_on\nendmodule\n",
       "module m;\n"
       "  assign a = b;\n"
       "\n"
       "  // pragma translate_off\n"
       "`ifndef VERILATOR\n"
       "  initial x = 1;\n"
       "`endif\n"
       "  // pragma translate_on\n"
       "endmodule\n",
       {120}},
      {"... but not where the region is kept as written",
       "module m;\n  // c\n  `ifdef (A && B)\n  int d;\n  `endif\n  // e\nendmodule\n",
       nullptr,
       {120}},
      {"kept text glued to what precedes it stays glued",
       "`include config_defs.v\nmodule m;\n  `P::t y;\n  `Q ::t z;\nendmodule\n",
       nullptr,
       {120}},
  };
  // The array converts to a span over all its elements, and the count comes from the initializer
  // list. A new case is added by appending an entry, with no size or registration to update
  // elsewhere. Entries must keep the field order used above. A case without the trailing braced
  // value leaves it value-initialized.
  return cases;
}

}  // namespace golden

// One gtest test runs the whole table by handing the span to golden::expect. All the cases run
// inside this single TEST, not as separate tests.
TEST(LayoutPreproc, Golden) { golden::expect(golden::preprocessor()); }

// Shapes the rules do not expect are printed exactly as written.
TEST(LayoutPreproc, UnexpectedShapesAsWritten) {
  using K = vemra_syntax::SyntaxKind;
  // Each Shape gives a name, a tree written in a bracketed notation, a SyntaxKind and the text
  // expected when it is printed. Nodes open with "(" and their kind, and tokens appear as
  // KIND=text. Underscores in a WHITESPACE token give its width: "__" prints as two spaces and "_"
  // as one, as the outputs show. The SyntaxKind matches the node directly under SOURCE_FILE. Each
  // output is the token texts joined in order with nothing added or dropped. For example,
  // EXPR_STMT x ; then "__" then `endif prints "x;  `endif".
  const golden::Shape cases[] = {
      {"a macro call whose arguments are no plain list",
       "(SOURCE_FILE (MACRO_CALL TICK_IDENT=`m (MACRO_ARG_LIST L_PAREN (MACRO_ARG IDENT=a) WHITESPACE=__ SEMICOLON "
       "R_PAREN)))",
       K::MACRO_CALL, "`m(a  ;)"},
      {"a region whose branch starts with a node",
       "(SOURCE_FILE (CONDITIONAL_REGION (CONDITIONAL_BRANCH (EXPR_STMT (NAME_REF IDENT=x) SEMICOLON)) "
       "WHITESPACE=__ TICK_IDENT=`endif))",
       K::CONDITIONAL_REGION, "x;  `endif"},
      {"a region with a token among a branch's items",
       "(SOURCE_FILE (CONDITIONAL_REGION (CONDITIONAL_BRANCH TICK_IDENT=`ifdef WHITESPACE=_ IDENT=A "
       "(EXPR_STMT (NAME_REF IDENT=x) SEMICOLON) SEMICOLON) WHITESPACE=__ TICK_IDENT=`endif))",
       K::CONDITIONAL_REGION, "`ifdef Ax;;  `endif"},
  };
  // The same golden::expect name that takes the Case span also accepts this local array of Shape.
  // The array lives only for this test body, so the call must finish with it before the test
  // returns.
  golden::expect(cases);
}
