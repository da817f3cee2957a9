// The author's line breaks: every break between two tokens stays, blank
// lines stay, and what the layout does around them comes from the tree and
// the width. Each case is also formatted twice at four settings by the
// idempotence test, so each is a shape that must be stable.
#include <gtest/gtest.h>

#include "golden.hpp"

namespace golden {

// Returns the table of line-break cases: each entry gives a name, an input file and the text
// formatting it must produce, and some add vemra_fmt::Options. The invariant test builds Options
// as {width, indent, max_pad}, so {80, 2, 12} means width 80, indentation step 2 and max-pad 12.
// For every case in golden::tables(), the idempotence tests format it twice at its own options and
// at {100, 2, 12}, {80, 2, 12}, {40, 2, 12} and {120, 4, 12}. The invariant test does the same at
// widths 40, 80, 100 and 120 with steps 2, 3, 4 and 8. So an added shape must settle at all of
// those settings, not only at the one its expected text was written for.
std::span<const Case> breaks() {
  // The array is static so that the span returned below still points at live storage after the
  // call; a local array would hand the caller a dangling span. Its initializer runs once, on the
  // first call, and later calls return the same entries. Worked example, the conditional at width
  // 60: "  assign hz = " takes 14 columns, the parenthesized condition 31, " ? imem_be &
  // dmem_ahb_be" 24 and " : '0;" 6, so the joined line is 75 wide. It therefore breaks before ?
  // and before :, with each continuation at column 14, under the condition's open paren.
  static const Case cases[] = {
      // Shapes found on real code.
      {"unpacked dimensions glue to their names, whatever their author's padding",
       "module m;\n  logic [7:0] in_a  [2];\n  logic [7:0] out_a [2];\nendmodule\n",
       "module m;\n"
       "  logic [7:0] in_a[2];\n"
       "  logic [7:0] out_a[2];\n"
       "endmodule\n"},
      {"named connections in groups apart: blank lines and a region between them",
       "module m;\n  foo u (\n    .clk_i     (clk),\n    .rst_ni    (rst_n),\n\n`ifdef DBG\n    .dbg_o     (dbg),\n"
       "`endif\n\n    .data_i    (d),\n    .valid_o   (v)\n  );\nendmodule\n",
       "module m;\n"
       "  foo u (\n"
       "    .clk_i (clk),\n"
       "    .rst_ni(rst_n),\n"
       "\n"
       "`ifdef DBG\n"
       "    .dbg_o(dbg),\n"
       "`endif\n"
       "\n"
       "    .data_i (d),\n"
       "    .valid_o(v)\n"
       "  );\n"
       "endmodule\n"},
      {"operands inside a select take no padding",
       "module m;\n  assign s[t].full.d  = f[TxT0  + t].full;\n  assign s[t].pre.d   = f[TxDT0 + t].pre;\nendmodule\n",
       "module m;\n"
       "  assign s[t].full.d = f[TxT0+t].full;\n"
       "  assign s[t].pre.d  = f[TxDT0+t].pre;\n"
       "endmodule\n"},
      {"arguments broken after a call in a condition three blocks deep",
       "module m;\n  initial begin\n    begin\n      begin\n        if (mem_range_valid && "
       "!is_buffer_in_dma_memory_region(src_addr[31:0],\n"
       "                                                              src_memory_range)) begin\n"
       "          x = 1;\n        end\n      end\n    end\n  end\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    begin\n"
       "      begin\n"
       "        if (mem_range_valid &&\n"
       "            !is_buffer_in_dma_memory_region(src_addr[31:0],\n"
       "                                            src_memory_range)) begin\n"
       "          x = 1;\n"
       "        end\n"
       "      end\n"
       "    end\n"
       "  end\n"
       "endmodule\n",
       {80, 2, 12}},
      {"a call's arguments broken inside a macro's stay apart from the macro's",
       "class c;\n  task t;\n    `uvm_info(`gfn, $sformatf(\"IF=%0x, ID=%0x\\n\",\n      cfg.pc_if,\n      cfg.pc_id), "
       "UVM_LOW)\n  endtask\nendclass\n",
       nullptr},
      {"a bind broken before its instantiation",
       "module m;\n  bind some_target_module_with_a_long_name\n    some_checker_module_with_a_long_name #(.Width(8), "
       ".Depth(16)) u_checker (.clk_i(clk_i), .rst_ni(rst_ni));\nendmodule\n",
       "module m;\n"
       "  bind some_target_module_with_a_long_name\n"
       "    some_checker_module_with_a_long_name #(\n"
       "      .Width(8),\n"
       "      .Depth(16)\n"
       "    ) u_checker (\n"
       "      .clk_i (clk_i),\n"
       "      .rst_ni(rst_ni)\n"
       "    );\n"
       "endmodule\n"},
      {"a conditional too long breaks after its colon, never inside its values",
       "module m;\n  assign hz = (wr & (ha[W-1:2] == da[W-1:2])) ? imem_be & dmem_ahb_be : '0;\nendmodule\n",
       "module m;\n"
       "  assign hz = (wr & (ha[W-1:2] == da[W-1:2]))\n"
       "              ? imem_be & dmem_ahb_be\n"
       "              : '0;\n"
       "endmodule\n",
       {60, 2, 12}},
      {"an operator leading a line inside a concatenation stays under its operand",
       "module m;\n  assign mask = {\n    lane_mask == POSZERO\n    || lane_mask == NEGZERO, // BIT 3\n"
       "    lane_mask == POSINF\n  };\nendmodule\n",
       nullptr},
      {"a label on a line of its own keeps its assertion below it",
       "module m;\n  lbl:\n  assert property (@(posedge clk) disable iff (rst) a |-> b)\n  else "
       "$error(\"no\");\nendmodule\n",
       "module m;\n"
       "  lbl:\n"
       "    assert property (@(posedge clk) disable iff (rst) a |-> b)\n"
       "      else $error(\"no\");\n"
       "endmodule\n"},
      {"a nested pattern written comma first",
       "module m;\n  localparam cfg_t C = '{\n    '{\"core_i\", 0, '{\n      \"rom\",\n      \"sram\"}}\n    ,\n"
       "    '{\"core_d\", 1, '{\n      \"uart\"}}\n  };\nendmodule\n",
       "module m;\n"
       "  localparam cfg_t C = '{\n"
       "    '{\"core_i\", 0, '{\n"
       "        \"rom\",\n"
       "        \"sram\"}}\n"
       "    ,\n"
       "    '{\"core_d\", 1, '{\n"
       "        \"uart\"}}\n"
       "  };\n"
       "endmodule\n"},
      {"empty macro arguments, on one line and one per line",
       "module m;\n  initial begin\n    `M(a, , , MAX)\n    `DV_SPINWAIT(\n      wait(done);,\n      ,\n      "
       "timeout_ns\n"
       "    )\n  end\nendmodule\n",
       nullptr},
      {"an empty statement below a comment line in a case",
       "module m;\n  always_comb\n    case (s)\n      A: x = 1;\n      // nothing to do\n      default: ;\n    "
       "endcase\n"
       "endmodule\n",
       nullptr},
      {"a comment trailing a header's last argument stays on its line",
       "module m;\n  function automatic void f(input int a,\n                            input int b  // the last\n  "
       ");\n"
       "  endfunction\nendmodule\n",
       "module m;\n"
       "  function automatic void f(input int a,\n"
       "                            input int b // the last\n"
       "  );\n"
       "  endfunction\n"
       "endmodule\n"},
      {"blank lines between entries and after a unit's name stay",
       "module m\n\n#(parameter int A = 1)\n\n(input a);\n  assign x = {a, b,\n\n              c, d};\n"
       "  initial f(a,\n\n            b);\nendmodule\n",
       "module m\n"
       "\n"
       "#(\n"
       "  parameter int A = 1\n"
       ")\n"
       "\n"
       "(\n"
       "  input a\n"
       ");\n"
       "  assign x = {a, b,\n"
       "\n"
       "              c, d};\n"
       "  initial f(a,\n"
       "\n"
       "            b);\n"
       "endmodule\n"},
      {"the branches of a generate if keep one shape where else carries a comment",
       "module m;\n  if (A) begin : g_a\n    assign x = 1;\n  end else // otherwise\n  begin : g_b\n"
       "    assign x = 0;\n  end\nendmodule\n",
       nullptr},
      {"a port list with groups apart lines up each group on its own",
       "module m (\noutput o,\ninput [3:0] i,\n\noutput [31:0] q\n);\nendmodule\n",
       "module m (\n"
       "  output       o,\n"
       "  input  [3:0] i,\n"
       "\n"
       "  output [31:0] q\n"
       ");\n"
       "endmodule\n"},
      // Breaks kept, breaks made.
      {"a chain broken after its operators keeps those breaks and joins nothing",
       "module m;\n  assign a = first_operand |\n             second_op     |\n             third;\n"
       "  assign b = x |\n             yy | z;\nendmodule\n",
       "module m;\n"
       "  assign a = first_operand |\n"
       "             second_op |\n"
       "             third;\n"
       "  assign b = x |\n"
       "             yy | z;\n"
       "endmodule\n"},
      {"a chain broken before its operators breaks before them where it must",
       "module m;\n  assign c = p\n         | qq\n         | r;\n  assign d = alpha_operand\n"
       "    | beta_operand | gamma_operand | delta_operand | epsilon_operand;\nendmodule\n",
       "module m;\n"
       "  assign c = p\n"
       "             | qq\n"
       "             | r;\n"
       "  assign d = alpha_operand\n"
       "             | beta_operand\n"
       "             | gamma_operand\n"
       "             | delta_operand\n"
       "             | epsilon_operand;\n"
       "endmodule\n",
       {50, 2, 12}},
      {"a conditional broken before its question mark and colon",
       "module m;\n  assign x = tag_i\n      ? a & b & c\n      : d & e & f;\nendmodule\n",
       "module m;\n"
       "  assign x = tag_i\n"
       "             ? a & b & c\n"
       "             : d & e & f;\n"
       "endmodule\n"},
      {"entries broken between them hang under the first; broken after the bracket, they stand one level in",
       "module m;\n  assign s = {a,\n b,\n c};\n  assign t = {\n    a, b,\n    c\n  };\n"
       "  initial $display(\"%d\", a,\n  b);\nendmodule\n",
       "module m;\n"
       "  assign s = {a,\n"
       "              b,\n"
       "              c};\n"
       "  assign t = {\n"
       "    a, b,\n"
       "    c\n"
       "  };\n"
       "  initial $display(\"%d\", a,\n"
       "                   b);\n"
       "endmodule\n"},
      {"a subroutine's ports broken between them hang under the first",
       "function void f(input int a,\n output int bb);\nendfunction\ntask t(\n  input  int a,\n  output int bb\n);\n"
       "endtask\n",
       "function void f(input int a,\n"
       "                output int bb);\n"
       "endfunction\n"
       "task t(\n"
       "  input int a,\n"
       "  output int bb\n"
       ");\n"
       "endtask\n"},
      {"a statement below its header stays below; a block below it stands at the header's indentation",
       "task t;\n  if (ready_in && valid_in)\nq = {data_a, data_b};\n  if (a)\n  begin\n    q = 1;\n  end\n"
       "  else\n    q = 0;\nendtask\n",
       "task t;\n"
       "  if (ready_in && valid_in)\n"
       "    q = {data_a, data_b};\n"
       "  if (a)\n"
       "  begin\n"
       "    q = 1;\n"
       "  end\n"
       "  else\n"
       "    q = 0;\n"
       "endtask\n"},
      {"fork and begin written on one line are two blocks", "task t;\n  fork begin\n    x = 1;\n  end join\nendtask\n",
       "task t;\n"
       "  fork\n"
       "    begin\n"
       "      x = 1;\n"
       "    end\n"
       "  join\n"
       "endtask\n"},
      {"a comma its author put first leads its row",
       "module m\n  (input clk_i\n  , input reset_i\n  , output [7:0] q_o\n  );\nendmodule\n",
       "module m\n"
       "(\n"
       "    input        clk_i\n"
       "  , input        reset_i\n"
       "  , output [7:0] q_o\n"
       ");\n"
       "endmodule\n"},
      {"an instance's lists written comma first below its type: entries one level past their brackets' line",
       "module m;\nbsg_fifo\n  #( .width_p(2)\n   , .els_p(e)\n   ) u\n   ( .clk_i(clk)\n   );\nendmodule\n",
       "module m;\n"
       "  bsg_fifo\n"
       "    #(\n"
       "        .width_p(2)\n"
       "      , .els_p  (e)\n"
       "    ) u\n"
       "    (\n"
       "      .clk_i(clk)\n"
       "    );\n"
       "endmodule\n"},
      {"a closing brace its author put on a line of its own goes back to the line of its open brace",
       "module m;\nassign p\n= { c\n, i[3:0]\n^ { w { a } }\n};\nendmodule\n",
       "module m;\n"
       "  assign p\n"
       "    = {c\n"
       "       , i[3:0]\n"
       "         ^ {w{a}}\n"
       "    };\n"
       "endmodule\n"},
      {"a second semicolon stays on the line of the first", "task t;\nx = 1;;\nyy = 2; ;\nendtask\n",
       "task t;\n"
       "  x = 1;;\n"
       "  yy = 2;;\n"
       "endtask\n"},
      {"text on a directive's line stays there", "`include config_defs.v\nmodule m;\nendmodule\n", nullptr},
      {"a port after a macro usage on its line stays there, and so do the names of one port declaration",
       "module m (\n   input logic a_valid, b_valid,\n  `INOUT_AI CC1,\n   input logic c\n);\nendmodule\n",
       "module m (\n"
       "  input logic a_valid, b_valid,\n"
       "  `INOUT_AI CC1,\n"
       "  input logic c\n"
       ");\n"
       "endmodule\n"},
      {"a comment line below a trailing comment stands at the code's indentation",
       "module m;\n  logic a; // high after the grant\n           // of an access\n  logic b;\nendmodule\n",
       "module m;\n"
       "  logic a; // high after the grant\n"
       "  // of an access\n"
       "  logic b;\n"
       "endmodule\n"},
  };
  // The array converts to a std::span<const Case> over all of its entries, so the table's size
  // follows the initializer and no count is kept elsewhere. Worked example, the second chain at
  // width 50: "  assign d = alpha_operand | beta_operand | gamma_operand" reaches 57 columns by
  // its third operand. Since its author broke before an operator, every | starts its own line at
  // column 13, under alpha_operand, not at the four columns the input used.
  return cases;
}

// Registers one gtest case, LayoutBreaks.Golden, that passes the whole breaks() table to
// golden::expect, so every entry above is checked within this single test.
TEST(LayoutBreaks, Golden) { golden::expect(golden::breaks()); }

}  // namespace golden
