// Layout of expressions: operator chains, conditional chains, bracketed
// lists, selects and dimensions, through whole small files.
#include <gtest/gtest.h>

#include "golden.hpp"

namespace golden {

// Returns the golden table of expression-layout cases, each a whole small source file run through
// the formatter. An entry holds a name stating the rule under test, the input text, and then
// either the expected output or nullptr. Some entries add a trailing braced list of numbers, such
// as {40}, {30} or {50, 8}; entries without one use the defaults of Case. As a worked example, the
// case "a chain that fits" turns "return a  +  b+c;" into "return a + b + c;" with each statement
// on its own line, indented two columns inside the function.
std::span<const Case> expressions() {
  // The table is a function-local static const array, so it is built once, on the first call, and
  // lives until the program ends. That is what keeps the span returned below valid after the
  // function returns. Cases run in the order written, which groups them by topic: operator chains,
  // conditional chains, bracketed lists and patterns, then selects and dimensions. Where a case
  // carries a braced list, its expected text is laid out to fit those numbers: in the {50, 8} case
  // each nesting level of the output is indented by eight columns rather than two.
  static const Case cases[] = {
      {"entries that begin with a comment naming them stay one per line",
       "module m;\n  initial begin\n    x = $dist_normal(\n      /* seed */ seed_value_for_this_run,\n"
       "      /* mean */ int'(mean_of_values),\n      /* sd */ standard_deviation\n    );\n  end\nendmodule\n",
       nullptr},
      {"a chain that fits", "function f; return a  +  b+c; endfunction\n",
       "function f;\n"
       "  return a + b + c;\n"
       "endfunction\n"},
      {"too long: a break after every operator, under the first operand",
       "function f; return alpha_value + beta_value + gamma_value; endfunction\n",
       "function f;\n"
       "  return alpha_value +\n"
       "         beta_value +\n"
       "         gamma_value;\n"
       "endfunction\n",
       {40}},
      {"too long, broken by its author: the author's breaks where every line then fits",
       "function f;\n  return alpha + beta + gamma +\n         delta + epsilon;\n"
       "  return alpha_value + beta_value + gamma +\n         delta;\n"
       "  return alpha +\n         beta;\nendfunction\n",
       "function f;\n"
       "  return alpha + beta + gamma +\n"
       "         delta + epsilon;\n"
       "  return alpha_value +\n"
       "         beta_value +\n"
       "         gamma +\n"
       "         delta;\n"
       "  return alpha +\n"
       "         beta;\n"
       "endfunction\n",
       {40}},
      {"a lone argument too long for the line below the bracket too stays after it",
       "module m;\n  initial begin\n    $display(\"a message that is far too long for any line\");\n    $display(\"a "
       "message that fits below it\");\n  end\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    $display(\n"
       "      \"a message that is far too long for any line\"\n"
       "    );\n"
       "    $display(\n"
       "      \"a message that fits below it\"\n"
       "    );\n"
       "  end\n"
       "endmodule\n",
       {40}},
      {"the outer operator breaks first; the inner chain stays whole",
       "function f; return alpha_value + beta_value - gamma_value; endfunction\n",
       "function f;\n"
       "  return alpha_value + beta_value -\n"
       "         gamma_value;\n"
       "endfunction\n",
       {40}},
      {"continuations move with their line when alignment pads it",
       "module m;\n  assign y = a + b + c;\n  assign y = alpha + beta + gamma;\n  assign long_name = d;\nendmodule\n",
       "module m;\n"
       "  assign y = a + b + c;\n"
       "  assign y         = alpha +\n"
       "                     beta +\n"
       "                     gamma;\n"
       "  assign long_name = d;\n"
       "endmodule\n",
       {30}},
      {"written broken, joined when it fits", "function f; return a +\n b +\n c; endfunction\n",
       "function f;\n"
       "  return a +\n"
       "         b +\n"
       "         c;\n"
       "endfunction\n"},
      {"a comment after an operator stays after it", "function f; return a + // why\n b; endfunction\n",
       "function f;\n"
       "  return a + // why\n"
       "         b;\n"
       "endfunction\n"},
      {"a line comment after an opening bracket leaves what follows one level in",
       "module m;\nassign q = f( // why\na, b);\nfoo i (.c( // z\nc));\nendmodule\n",
       "module m;\n"
       "  assign q = f( // why\n"
       "    a, b);\n"
       "  foo i (\n"
       "    .c( // z\n"
       "      c)\n"
       "  );\n"
       "endmodule\n"},
      {"a comment inside a nested operand of the chain", "function f; return a + /* x */ b + c; endfunction\n",
       "function f;\n"
       "  return a + /* x */ b + c;\n"
       "endfunction\n"},
      {"an operand in parentheses is glued to them", "function f; return ( a + b ) * c; endfunction\n",
       "function f;\n"
       "  return (a + b) * c;\n"
       "endfunction\n"},
      {"fits", "function f; return sel?a:b; endfunction\n",
       "function f;\n"
       "  return sel ? a : b;\n"
       "endfunction\n"},
      {"too long: a break after the colon only",
       "function f; return select ? first_value : second_value; endfunction\n",
       "function f;\n"
       "  return select\n"
       "         ? first_value\n"
       "         : second_value;\n"
       "endfunction\n",
       {36}},
      {"a chain written on one line stays there when it fits", "function f; return s0 ? a : s1 ? b : c; endfunction\n",
       "function f;\n"
       "  return s0 ? a : s1 ? b : c;\n"
       "endfunction\n"},
      {"a chain the author broke keeps one alternative per line",
       "function f; return s0 ? a :\n s1 ? b : c; endfunction\n",
       "function f;\n"
       "  return s0 ? a :\n"
       "         s1 ? b : c;\n"
       "endfunction\n"},
      {"a conditional broken only inside its first value keeps its last value where its author wrote it",
       "module m;\n  assign y = en ? (pu ? 1'b1 :\n                  pd ? 1'b0 : 1'bz) : 1'bz;\n"
       "  assign z = en ? (pu ? 1'b1 :\n                  pd ? 1'b0 : 1'bz) : zzzzzzzzzzzzzzzzzzzzzz;\nendmodule\n",
       "module m;\n"
       "  assign y = en\n"
       "             ? (pu ? 1'b1 :\n"
       "                pd ? 1'b0 : 1'bz)\n"
       "             : 1'bz;\n"
       "  assign z = en\n"
       "             ? (pu ? 1'b1 :\n"
       "                pd ? 1'b0 : 1'bz)\n"
       "             : zzzzzzzzzzzzzzzzzzzzzz;\n"
       "endmodule\n",
       {40}},
      {"a long chain breaks after every colon",
       "function f; return s0 ? alpha : s1 ? beta : gamma; endfunction\n",
       "function f;\n"
       "  return s0 ? alpha :\n"
       "         s1 ? beta :\n"
       "         gamma;\n"
       "endfunction\n",
       {30}},
      {"a condition that does not fit after the operator goes to the next line whole",
       "module m;\nassign y = (sel_a == sel_b) ? first : second;\nendmodule\n",
       "module m;\n"
       "  assign y = (sel_a == sel_b)\n"
       "             ? first\n"
       "             : second;\n"
       "endmodule\n",
       {34}},
      // A conditional that does not fit breaks where its author broke it
      // around `?` and `:`, its lines under its first condition.
      {"broken after ?, kept so",
       "module m;\n  assign load = (reg_w_idx < RegNumBytes) ?\n"
       "      (reg_load_i[reg_w_idx] && !AxiReadOnly[reg_w_idx]) : 1'b0;\nendmodule\n",
       "module m;\n"
       "  assign load = (reg_w_idx < RegNumBytes) ?\n"
       "                (reg_load_i[reg_w_idx] && !AxiReadOnly[reg_w_idx]) : 1'b0;\n"
       "endmodule\n",
       {80}},
      {"broken after : with the last value under the first, kept so",
       "module m;\n  assign rdata_unaligned = valid_q[1] ? {rdata_q[1][15:0], rdata[31:16]} :\n"
       "                                        {in_rdata_i[15:0], rdata[31:16]};\nendmodule\n",
       "module m;\n"
       "  assign rdata_unaligned = valid_q[1] ? {rdata_q[1][15:0], rdata[31:16]} :\n"
       "                           {in_rdata_i[15:0], rdata[31:16]};\n"
       "endmodule\n",
       {80}},
      {"broken before ? and after : with the last value under the first, kept so; joined where it fits",
       "module m;\n  assign index_nodes[2**level-1+k] = (in_tmp[k*2] == 1'b1)\n    ? index_lut_long_name[k*2] :\n"
       "      index_lut_long_name[k*2+1];\n  assign a = c\n    ? x :\n      y;\nendmodule\n",
       "module m;\n"
       "  assign index_nodes[2**level-1+k] = (in_tmp[k*2] == 1'b1)\n"
       "                                     ? index_lut_long_name[k*2] :\n"
       "                                     index_lut_long_name[k*2+1];\n"
       "  assign a = c\n"
       "             ? x :\n"
       "             y;\n"
       "endmodule\n",
       {80}},
      {"broken before : with the colon under ?, kept so where each value fits on its line; else below the operator",
       "module m;\n  assign result = amo_is_word ? {{32{amo_resp_word[31]}}, amo_resp_word}\n"
       "                              : rdata[0];\n\n  assign x = sel ? aaaaaaaaaaaa\n"
       "                 : bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb;\n\n"
       "  assign y = sel ? a\n                 : b;\nendmodule\n",
       "module m;\n"
       "  assign result = amo_is_word ? {{32{amo_resp_word[31]}}, amo_resp_word}\n"
       "                  : rdata[0];\n"
       "\n"
       "  assign x = sel\n"
       "             ? aaaaaaaaaaaa\n"
       "             : bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb;\n"
       "\n"
       "  assign y = sel ? a\n"
       "             : b;\n"
       "endmodule\n",
       {80}},
      {"a conditional its author broke, hung from far right, goes below its operator where its lines fit there",
       "module m;\n   wire    [channel_width_p-1:0] io_data_0_r_swizzle = io_trigger_mode_alt_en_i\n"
       "                                 ? {io_valid_0_r, io_data_0_r[0+:channel_width_p-1] }\n"
       "                                 : io_data_0_r;\nendmodule\n",
       "module m;\n"
       "  wire [channel_width_p-1:0] io_data_0_r_swizzle = io_trigger_mode_alt_en_i\n"
       "                                                   ? {\n"
       "                                                     io_valid_0_r,\n"
       "                                                     io_data_0_r[0 +: channel_width_p-1]\n"
       "                                                   }\n"
       "                                                   : io_data_0_r;\n"
       "endmodule\n"},
      {"a question mark its author left alone on a line keeps the value after it",
       "module m;\n  assign r = '{\n    op:\n    InvalidateOnFlush\n    ?\n    "
       "hpdcache_pkg::HPDCACHE_REQ_CMO_FLUSH_INVAL_ALL\n"
       "    :\n    hpdcache_pkg::HPDCACHE_REQ_CMO_FLUSH_ALL,\n    be: '0\n  };\nendmodule\n",
       nullptr,
       {60}},
      {"... and joined where it fits",
       "module m;\n  assign a = c ? x :\n                 y;\nendmodule\n",
       "module m;\n"
       "  assign a = c ? x :\n"
       "             y;\n"
       "endmodule\n",
       {80}},
      {"a line that still does not fit breaks after its colon, as the rules break it",
       "module m;\n  assign load = (reg_w_idx < RegNumBytes) ?\n"
       "      (reg_load_i[reg_w_idx] && !AxiReadOnly[reg_w_idx]) : 1'b0;\nendmodule\n",
       "module m;\n"
       "  assign load = (reg_w_idx < RegNumBytes) ?\n"
       "                (reg_load_i[reg_w_idx] && !AxiReadOnly[reg_w_idx]) :\n"
       "                1'b0;\n"
       "endmodule\n",
       {70}},
      {"nested and holding comments, broken before ? and :, with no colon alone on a line",
       "module m;\n  localparam N = (C == A || C == B)\n                 ? P\n                 : (C == D\n"
       "                    ? ((P + 1) / 2) // first half\n                    : 0); // none otherwise\nendmodule\n",
       nullptr},
      {"a colon a comment puts at the start of a line keeps its value",
       "function f; return sel ? first_value // why\n : second_value; endfunction\n",
       "function f;\n"
       "  return sel ? first_value // why\n"
       "         : second_value;\n"
       "endfunction\n",
       {30}},
      {"a chain with a comment above its last alternative: no line of blanks",
       "module m;\n  assign rdata_o =\n    (!en_i)    ? fifo_rdata_i                       :\n"
       "    (sel == SelOPad && (size_i == SHA2_384))\n               ? '{data: o_pad_512[31:0], mask: '1} :\n"
       "    // Well-defined default case.\n               fifo_rdata_i;\n\n  assign b = (!en_i) ? x :\n"
       "             (sel) ? y :\n             // default\n              z;\nendmodule\n",
       "module m;\n"
       "  assign rdata_o =\n"
       "    (!en_i) ? fifo_rdata_i :\n"
       "    (sel == SelOPad && (size_i == SHA2_384))\n"
       "    ? '{data: o_pad_512[31:0], mask: '1} :\n"
       "    // Well-defined default case.\n"
       "    fifo_rdata_i;\n"
       "\n"
       "  assign b = (!en_i) ? x :\n"
       "             (sel) ? y :\n"
       "             // default\n"
       "             z;\n"
       "endmodule\n"},
      {"a conditional as the then-value is laid out alone", "function f; return a ? b?c:d : e; endfunction\n",
       "function f;\n"
       "  return a ? b ? c : d : e;\n"
       "endfunction\n"},
      {"a call that fits, glued to its parenthesis", "function f; return foo ( a,b , c ); endfunction\n",
       "function f;\n"
       "  return foo(a, b, c);\n"
       "endfunction\n"},
      {"filled after the parenthesis, continuations under the first argument",
       "function f; return foo(alpha, beta, gamma, delta); endfunction\n",
       "function f;\n"
       "  return foo(alpha, beta, gamma,\n"
       "             delta);\n"
       "endfunction\n",
       {34}},
      {"past half the width: broken after the parenthesis, filled one level in",
       "function f; return a_long_function_name(first, second, third); endfunction\n",
       "function f;\n"
       "  return a_long_function_name(\n"
       "    first, second, third\n"
       "  );\n"
       "endfunction\n",
       {30}},
      {"no arguments", "function f; return foo( ); endfunction\n",
       "function f;\n"
       "  return foo();\n"
       "endfunction\n"},
      // A list too long for one line breaks where its author broke it, where
      // every line then fits; else it fills; joined where it fits.
      {"a grid of entries keeps its rows",
       "module m;\nlocalparam logic [15:0][3:0] S = {4'h2, 4'h1, 4'h7, 4'h4,\n  4'h8, 4'hF, 4'hE, 4'h3,\n"
       "  4'hD, 4'hA, 4'h0, 4'h9};\nendmodule\n",
       "module m;\n"
       "  localparam logic [15:0][3:0] S = {4'h2, 4'h1, 4'h7, 4'h4,\n"
       "                                    4'h8, 4'hF, 4'hE, 4'h3,\n"
       "                                    4'hD, 4'hA, 4'h0, 4'h9};\n"
       "endmodule\n",
       {80}},
      {"a format string with its arguments on the line below keeps them there",
       "function f;\n  $display(\"a long format string: %d %d %d\",\n           alpha, beta, gamma);\nendfunction\n",
       nullptr,
       {50}},
      // Broken before it, the entry would break all the same.
      {"an entry its author left on the line before and broke inside stays there",
       "function f;\n  binary = $sformatf(\"%4h\", {get_func3(), imm[5:4], imm[9:6],\n"
       "                             imm[2], get_c_gpr(rd), get_c_opcode()});\n"
       "  $fatal(1, $sformatf({\"It is not allowed to change it,\",\n"
       "                       \"when there is a beat: %0d\"}, i));\nendfunction\n",
       nullptr,
       {70}},
      {"a grid written comma first keeps its rows, each led by its comma",
       "function f;\n  $display(  \"a long format string\"\n           , \"testing with\"\n"
       "           , \"WIDTH_P: %d\", width_p\n          );\nendfunction\n",
       "function f;\n"
       "  $display(\"a long format string\"\n"
       "           , \"testing with\"\n"
       "           , \"WIDTH_P: %d\", width_p\n"
       "  );\n"
       "endfunction\n",
       {40}},
      {"an entry below a comma its author ended with a comment stands where the others do after their commas",
       "module m;\n  localparam x = {   // A\n                    {  3 // E\n                      ,4 // W\n"
       "                    }\n                   ,   // B\n                    {  5 // E\n                      ,6\n"
       "                    }\n                  };\nendmodule\n",
       "module m;\n"
       "  localparam x = { // A\n"
       "    {3             // E\n"
       "     , 4 // W\n"
       "    }\n"
       "    ,              // B\n"
       "    {5             // E\n"
       "     , 6\n"
       "    }\n"
       "  };\n"
       "endmodule\n"},
      {"a grid its author started below the bracket keeps its rows one level in",
       "function f;\n  return {\n    alpha, beta, gamma,\n    delta, epsilon\n  };\nendfunction\n",
       nullptr,
       {30}},
      {"a member whose pattern opens lines below is not padded to the other members",
       "module m;\n  assign r = '{\n    aw: '{\n      addr: a,\n      prot: p\n    },\n    aw_valid: v,\n"
       "    b_ready: r\n  };\nendmodule\n",
       "module m;\n"
       "  assign r = '{\n"
       "    aw:       '{\n"
       "      addr: a,\n"
       "      prot: p\n"
       "    },\n"
       "    aw_valid: v,\n"
       "    b_ready:  r\n"
       "  };\n"
       "endmodule\n"},
      {"a block comment over two lines in the last value of a chain under a comment line keeps its later line at "
       "its own line's indentation",
       "module m;\n  assign b = (!en_i) ? x :\n             (sel) ? y :\n             // default\n"
       "              z /* c\n    d */ ;\nendmodule\n",
       "module m;\n"
       "  assign b = (!en_i) ? x :\n"
       "             (sel) ? y :\n"
       "             // default\n"
       "             z /* c\n"
       "   d */ ;\n"
       "endmodule\n"},
      {"an argument whose entries only a comment line parts stays after the argument before it",
       "module m;\n  assign z = f(first, {x_entry,\n                       // c\ny_entry}, last);\nendmodule\n",
       "module m;\n"
       "  assign z = f(first, {x_entry,\n"
       "                       // c\n"
       "                       y_entry}, last);\n"
       "endmodule\n"},
      {"a short operand after a call stays on the line where the call closes",
       "module m;\n  initial if (beat_addr(ax_addr, ax_size, ax_len, ax_burst, 0) >> 12 ==\n"
       "      beat_addr(ax_addr, ax_size, ax_len, ax_burst, ax_len) >> 12) x = 1;\nendmodule\n",
       "module m;\n"
       "  initial if (beat_addr(ax_addr, ax_size, ax_len,\n"
       "                        ax_burst, 0) >>\n"
       "              12 ==\n"
       "              beat_addr(ax_addr, ax_size, ax_len,\n"
       "                        ax_burst, ax_len) >>\n"
       "              12)\n"
       "    x = 1;\n"
       "endmodule\n",
       {52}},
      // Operands measure their own text, not the blanks before them.
      {"a short operand written after a blank stays on the line where the call closes",
       "module m;\n  assign offset_d = stack_adjust_word(.rlist(instr_i[7:4]),\n"
       "                                      .spimm(instr_i[3:2])) - 5'd1;\nendmodule\n",
       "module m;\n"
       "  assign offset_d = stack_adjust_word(\n"
       "                      .rlist(instr_i[7:4]),\n"
       "                      .spimm(instr_i[3:2])\n"
       "                    ) -\n"
       "                    5'd1;\n"
       "endmodule\n",
       {60}},
      {"an operand chain in an entry lays out the same whether the entry starts its line or follows a comma",
       "module m;\n  assign y = {a,\n              a == /* c\n     d */ 8};\n  assign z = {a\n"
       "              , a == /* c\n     d */ 8};\nendmodule\n",
       nullptr},
      {"block comments spanning lines inside a chain count nothing of their lines toward its length",
       "/* c */ module m;\n  assign // c\nz = {a\n              , a == /* c\n     d */ /* c\n     d */ "
       "8};\nendmodule\n",
       "/* c */ module m;\n"
       "  assign // c\n"
       "    z = {a\n"
       "         , a == /* c\n"
       "d */ /* c\n"
       "d */ 8};\n"
       "endmodule\n"},
      {"a short first operand stays with its operator where the second one starts, that one breaking",
       "module m;\n  always_comb if (j >= lo && j < (lower_bound + 2 ** size_q) - ((lower_bound + 2 ** size_q) % "
       "(2 ** size_q))) x = 1;\nendmodule\n",
       "module m;\n"
       "  always_comb if (j >= lo &&\n"
       "                  j <\n"
       "                  (lower_bound + 2 ** size_q) -\n"
       "                  ((lower_bound + 2 ** size_q) %\n"
       "                   (2 ** size_q)))\n"
       "    x = 1;\n"
       "endmodule\n",
       {60}},
      {"an assignment whose pattern opens lines below is not padded to its neighbours",
       "module m;\n  assign req_o = '{\n    a: 1,\n    b: 2\n  };\n  assign resp_valid_o = v;\n"
       "  assign ready_o = r;\nendmodule\n",
       "module m;\n"
       "  assign req_o        = '{\n"
       "    a: 1,\n"
       "    b: 2\n"
       "  };\n"
       "  assign resp_valid_o = v;\n"
       "  assign ready_o      = r;\n"
       "endmodule\n"},
      {"nor is a concatenation that opens lines below, nor a declaration's",
       "module m;\n  logic [1:0] aa = {\n    x,\n    y\n  };\n  logic bbbb = 1;\n  always_comb begin\n"
       "    q = {\n      x,\n      y\n    };\n    qqqq <= 1;\n  end\nendmodule\n",
       "module m;\n"
       "  logic [1:0] aa = {\n"
       "    x,\n"
       "    y\n"
       "  };\n"
       "  logic       bbbb = 1;\n"
       "  always_comb begin\n"
       "    q = {\n"
       "      x,\n"
       "      y\n"
       "    };\n"
       "    qqqq <= 1;\n"
       "  end\n"
       "endmodule\n"},
      {"one its author lined up with the rows next to it stays padded",
       "module m;\n  assign flush_ready   = 1'b1;\n  assign flush_read    = 1'b0;\n  assign write_flush   = '{\n"
       "    a: 1,\n    b: 2\n  };\n  assign write_flush_v = 1'b0;\nendmodule\n",
       nullptr},
      {"a grid that fits on one line is joined", "function f;\n  return {a, b,\n          c, d};\nendfunction\n",
       nullptr},
      {"a grid whose rows pass the width is filled",
       "function f;\n  return {alpha, beta, gamma, delta,\n          epsilon};\nendfunction\n",
       "function f;\n"
       "  return {alpha, beta, gamma,\n"
       "          delta,\n"
       "          epsilon};\n"
       "endfunction\n",
       {30}},
      {"a grid whose entry would break inside is filled",
       "function f;\n  return {alpha, (beta | gamma | delta),\n          e, f};\nendfunction\n",
       "function f;\n"
       "  return {alpha,\n"
       "          (beta |\n"
       "           gamma |\n"
       "           delta),\n"
       "          e, f};\n"
       "endfunction\n",
       {30}},
      {"an argument left out at the end of a grid stays after its comma",
       "function f;\n  $error(\"a long message here: %x %x\",\n         alpha, beta,);\nendfunction\n",
       "function f;\n"
       "  $error(\"a long message here: %x %x\",\n"
       "         alpha, beta, );\n"
       "endfunction\n",
       {40}},
      {"an author's rows hung past half the width stay where every line fits",
       "function f;\n  x = function_name_xy(alpha, beta,\n                       gamma_delta);\nendfunction\n",
       nullptr,
       {40}},
      // Below the bracket in a statement header, the entries stand clear of
      // the body, and the bracket closes on their line.
      {"a list that ends a header's condition breaks below its bracket two levels in",
       "function f;\n  if (!function_name_xy(\n      alpha, beta, gamma)) begin\n    x = 1;\n  end\n"
       "  while (function_name_xy(alpha, beta, gamma_delta)) x = 1;\nendfunction\n",
       "function f;\n"
       "  if (!function_name_xy(\n"
       "    alpha, beta, gamma)) begin\n"
       "    x = 1;\n"
       "  end\n"
       "  while (function_name_xy(\n"
       "    alpha, beta, gamma_delta\n"
       "  ))\n"
       "    x = 1;\n"
       "endfunction\n",
       {40}},
      {"named arguments of a call get no padding", "function f; return foo(.a(1), .bbb(2)); endfunction\n",
       "function f;\n"
       "  return foo(.a(1), .bbb(2));\n"
       "endfunction\n"},
      {"a concatenation fills like a call",
       "function f; return {alpha, beta, gamma, delta}; endfunction\n",
       "function f;\n"
       "  return {alpha, beta, gamma,\n"
       "          delta};\n"
       "endfunction\n",
       {30}},
      {"a concatenation too long to hang breaks after its brace",
       "function f; return {first_long_name, second_long_name, third_long_name}; endfunction\n",
       "function f;\n"
       "  return {\n"
       "    first_long_name,\n"
       "    second_long_name,\n"
       "    third_long_name\n"
       "  };\n"
       "endfunction\n",
       {24}},
      {"an empty concatenation", "function f; return { }; endfunction\n",
       "function f;\n"
       "  return {};\n"
       "endfunction\n"},
      {"a replication count is flat", "function f; return {WIDTH - 1 {1'b0}}; endfunction\n",
       "function f;\n"
       "  return {WIDTH-1{1'b0}};\n"
       "endfunction\n"},
      {"a pattern that fits", "function f; return '{a:1, bbb:2}; endfunction\n",
       "function f;\n"
       "  return '{a: 1, bbb: 2};\n"
       "endfunction\n"},
      {"a broken pattern lines up its values",
       "function f; return '{a: 1, bbb: 2, cccc: 3}; endfunction\n",
       "function f;\n"
       "  return '{\n"
       "    a:    1,\n"
       "    bbb:  2,\n"
       "    cccc: 3\n"
       "  };\n"
       "endfunction\n",
       {24}},
      {"a cast glued", "function f; return int ' ( x ); endfunction\n",
       "function f;\n"
       "  return int'(x);\n"
       "endfunction\n"},
      {"a comment before the list's closing parenthesis", "function f; return foo(a, b // last\n); endfunction\n",
       "function f;\n"
       "  return foo(a, b // last\n"
       "  );\n"
       "endfunction\n"},
      {"an index is flat", "function f; return x[i + 1]; endfunction\n",
       "function f;\n"
       "  return x[i+1];\n"
       "endfunction\n"},
      {"a range", "function f; return x[WIDTH - 1 : 0]; endfunction\n",
       "function f;\n"
       "  return x[WIDTH-1:0];\n"
       "endfunction\n"},
      {"an indexed part select keeps its operator apart", "function f; return x[i+:4] | y[j -:2]; endfunction\n",
       "function f;\n"
       "  return x[i +: 4] | y[j -: 2];\n"
       "endfunction\n"},
      {"two minus signs stay apart", "function f; return x[a - -b]; endfunction\n",
       "function f;\n"
       "  return x[a - -b];\n"
       "endfunction\n"},
      {"a word operator stays apart", "function f; return x[a  matches  b]; endfunction\n",
       "function f;\n"
       "  return x[a matches b];\n"
       "endfunction\n"},
      {"a conditional inside a select keeps single spaces", "function f; return x[a?b:c]; endfunction\n",
       "function f;\n"
       "  return x[a ? b : c];\n"
       "endfunction\n"},
      {"a dimension is flat", "module m;\n  logic [WIDTH - 1 : 0] x;\nendmodule\n",
       "module m;\n"
       "  logic [WIDTH-1:0] x;\n"
       "endmodule\n"},
      {"a conditional inside a dimension keeps single spaces", "module m;\n  logic [A?8:4] y;\nendmodule\n",
       "module m;\n"
       "  logic [A ? 8 : 4] y;\n"
       "endmodule\n"},
      {"a select never breaks",
       "function f; return x[alpha_index + beta_index + gamma_index]; endfunction\n",
       "function f;\n"
       "  return x[alpha_index+beta_index+gamma_index];\n"
       "endfunction\n",
       {30}},
      {"a call inside a select stays on one line",
       "function f; return x[foo(alpha, beta, gamma)]; endfunction\n",
       "function f;\n"
       "  return x[foo(alpha, beta, gamma)];\n"
       "endfunction\n",
       {20}},
      {"the base of a select is laid out outside the flat part",
       "function f; return foo(a  ,  b)[i  +  1]; endfunction\n",
       "function f;\n"
       "  return foo(a, b)[i+1];\n"
       "endfunction\n"},
      {"a first argument too long for its line ends it, a comment before it or not",
       "function f;\n  $display(/* c */ \"a long format string %d %d\", alpha, beta);\n"
       "  $display(\n    /* c */ \"a long format string %d %d\", alpha, beta);\nendfunction\n",
       "function f;\n"
       "  $display(\n"
       "    /* c */ \"a long format string %d %d\",\n"
       "    alpha, beta\n"
       "  );\n"
       "  $display(\n"
       "    /* c */ \"a long format string %d %d\",\n"
       "    alpha, beta\n"
       "  );\n"
       "endfunction\n",
       {40}},
      {"short entries that filling broke one per line deep in a body are filled again",
       "module m;\nalways_comb begin\nif (a) begin\nif (b) begin\naddr_q = aligned(addr_d, size_q) + 2 ** size_q;\n"
       "end\nend\nend\nendmodule\n",
       "module m;\n"
       "        always_comb begin\n"
       "                if (a) begin\n"
       "                        if (b) begin\n"
       "                                addr_q = aligned(\n"
       "                                                 addr_d,\n"
       "                                                 size_q\n"
       "                                         ) +\n"
       "                                         2 **\n"
       "                                         size_q;\n"
       "                        end\n"
       "                end\n"
       "        end\n"
       "endmodule\n",
       {50, 8}},
      {"a list kept one entry per line that does not fit under its opening goes one level in",
       "module m;\nalways_comb begin\nif (a) begin\nif (b) begin\nresult_value_long_name_o = {sgn,\n"
       "                            exp_q};\nend\nend\nend\nendmodule\n",
       "module m;\n"
       "  always_comb begin\n"
       "    if (a) begin\n"
       "      if (b) begin\n"
       "        result_value_long_name_o = {\n"
       "          sgn,\n"
       "          exp_q\n"
       "        };\n"
       "      end\n"
       "    end\n"
       "  end\n"
       "endmodule\n",
       {40}},
      {"a block comment that starts a line of a list goes with the entry after it",
       "function f;\n  $fatal(1, $sformatf(/*c*/ \"a rather long message %d\\n\\\n      second line\", i, j));\n"
       "endfunction\n",
       "function f;\n"
       "  $fatal(\n"
       "    1,\n"
       "    $sformatf(\n"
       "      /*c*/ \"a rather long message %d\\n\\\n"
       "      second line\",\n"
       "      i, j\n"
       "    )\n"
       "  );\n"
       "endfunction\n",
       {40}},
      // An entry never starts on the line where a broken entry ends.
      {"entries one per line, one of them broken, stay one per line",
       "module m;\n  assign y = {a == 1 & b,\n              a == 7 &\n              (ccccccccccccccccccccc |\n"
       "               ddddddddddddddddddddd |\n               eeeeeeeeeeeeeeeeeeeee),\n              a == 8 & b};\n"
       "endmodule\n",
       nullptr},
      {"filled, the entry after a broken one starts a line of its own",
       "module m;\n  assign y = {b, a == 7 & (cccccccccccc |\n                           dddddddddddd |\n"
       "                           eeeeeeeeeeee), a == 8 & b};\nendmodule\n",
       nullptr},
      {"so does the entry after text that spans lines as written, whose later lines stand under the other "
       "arguments, not left of them; an argument left out stays after its comma",
       "function f;\n  $display(\"one \\\ntwo\", a, b);\n  `M(first, line_one\n  line_two, , last)\n"
       "  `M(first, line_one {\n  line_two}, last)\nendfunction\n",
       nullptr},
      {"arguments left out: a blank after each comma but the last",
       "module m;\n  initial $display(\"a\",);\n  initial f(a,,b);\n  initial f(a,,);\nendmodule\n",
       "module m;\n"
       "  initial $display(\"a\", );\n"
       "  initial f(a, , b);\n"
       "  initial f(a, , );\n"
       "endmodule\n",
       {120}},
      {"an entry holding a list kept one entry per line stays where its author put it, the next below it",
       "module m;\n  assign z = f(first, {x_entry,\n                       y_entry}, last);\nendmodule\n", nullptr},
      {"an entry holding a list kept one entry per line starts a line where its author started it",
       "module m;\n  assign z = f(first,\n    {x_entry,\n     y_entry}, last);\nendmodule\n",
       "module m;\n"
       "  assign z = f(first,\n"
       "               {x_entry,\n"
       "                y_entry}, last);\n"
       "endmodule\n"},
      {"an entry after a comment that starts its line is measured from there",
       "module m;\n  always_comb a = {\n    pkg::ATOMIC_LOAD, /*c*/pkg::BIG_END, pkg::UMAX_VALUE\n  };\nendmodule\n",
       "module m;\n"
       "  always_comb\n"
       "    a = {\n"
       "      pkg::ATOMIC_LOAD, /*c*/ pkg::BIG_END,\n"
       "      pkg::UMAX_VALUE\n"
       "    };\n"
       "endmodule\n",
       {44}},
      // A list its author broke stays broken rather than push the comment
      // trailing its line past the width (filled, as any broken list); one
      // written on a line is joined, as no code breaks for a comment.
      {"a broken list keeps its break for its trailing comment",
       "module m;\n  initial begin\n    instr_o = {\n      20'h0, 5'h0, Jal\n    };  // immediate will be overwritten "
       "later\n"
       "    instr_o = {20'h0, 5'h0, Jal};  // immediate will be overwritten later\n  end\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    instr_o = {\n"
       "      20'h0, 5'h0, Jal\n"
       "    }; // immediate will be overwritten later\n"
       "    instr_o = {20'h0, 5'h0, Jal}; // immediate will be overwritten later\n"
       "  end\n"
       "endmodule\n",
       {60}},
      // Hung after the operator, its lines would not fit; below it they do.
      // One that fits hung stays there, however deep.
      {"a chain written operator first starts the next line where it does not fit hung",
       "module m;\n  localparam logic [XLEN-1:0] IsaCode = (XLEN'(RVA) << 0)  // A - Atomic\n"
       "  | (XLEN'(RVB) << 1)  // B - Bitmanip\n  | (XLEN'(RVC) << 2);  // C - Compressed\n\n"
       "  localparam logic [63:0] MASK = riscv::SIE\n                               | riscv::SPIE\n"
       "                               | riscv::SPP;\nendmodule\n",
       "module m;\n"
       "  localparam logic [XLEN-1:0] IsaCode = (XLEN'(RVA) << 0) // A - Atomic\n"
       "                                        | (XLEN'(RVB) << 1) // B - Bitmanip\n"
       "                                        | (XLEN'(RVC) <<\n"
       "                                           2); // C - Compressed\n"
       "\n"
       "  localparam logic [63:0] MASK = riscv::SIE\n"
       "                                 | riscv::SPIE\n"
       "                                 | riscv::SPP;\n"
       "endmodule\n",
       {60}},
      {"a chain written operator first breaks where its author broke it, and a chain inside it alike",
       "module m;\n  assign ret = jalr_o & (rs1 == 5'd1 | rs1 == 5'd5)\n               & (rs1 != rd);\n"
       "  assign br = ((instr_i[15:13] == OpcodeC1Beqz) | (instr_i[15:13] == OpcodeC1Bnez))\n"
       "              & (instr_i[1:0] == OpcodeC1);\nendmodule\n",
       "module m;\n"
       "  assign ret = jalr_o & (rs1 == 5'd1 | rs1 == 5'd5)\n"
       "               & (rs1 != rd);\n"
       "  assign br  = ((instr_i[15:13] == OpcodeC1Beqz) |\n"
       "                (instr_i[15:13] == OpcodeC1Bnez))\n"
       "               & (instr_i[1:0] == OpcodeC1);\n"
       "endmodule\n",
       {60}},
  };
  // The array converts to std::span<const Case> with its length taken from the number of
  // initializers. A case added to or removed from the table therefore needs no count kept
  // elsewhere. The span refers to the static array without copying it, so callers see every entry
  // in the order written above.
  return cases;
}

}  // namespace golden

// Registers a single GoogleTest test, LayoutExpr.Golden, that passes the whole table to
// golden::expect from golden.hpp. Every case above therefore runs under this one test name rather
// than as a test of its own. Each case's name string is the only thing that tells the cases apart
// within this test.
TEST(LayoutExpr, Golden) { golden::expect(golden::expressions()); }
