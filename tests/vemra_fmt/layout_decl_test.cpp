// Layout of declarations and design-unit items: whole files in, formatted
// text out, and a few shapes the parser never makes, built as trees.
#include <gtest/gtest.h>

#include <string>

#include "golden.hpp"

namespace golden {

// Returns the table of declaration and unit-item cases. Entries that give a single number, such as
// {40}, set only the width and leave the indentation step and max-pad to Options' own member
// initializers. Worked example, the chain at width 40: "  assign y = alpha_value + beta_value +
// gamma_value;" is 52 columns, so it breaks after each + and hangs beta_value and gamma_value at
// column 13, under alpha_value.
std::span<const Case> declarations() {
  // Static so the span returned below keeps pointing at live entries; built once on the first
  // call. Worked example, the block written with single spaces: lining fetch_valid up after "
  // logic [CVA6Cfg.PLEN-1:0] " would move it from column 8 to 27, or 19 columns, so it stays
  // unpadded and only the trailing comments line up. After the blank line, b follows "  bit " and
  // moves from column 6 to column 14, 8 columns, and that padding is applied.
  static const Case cases[] = {
      // Comment lines before a header's list put it on a line of its own:
      // one level in where its author indented it, else at the header's
      // column.
      {"a header list below comment lines stays at its author's indentation",
       "module m\n\n  // Parameters {{{\n  #(\n    parameter int A = 1\n  )\n  // }}}\n  (input a);\nendmodule\n"
       "module n\n// Ports\n(\n  input a\n);\nendmodule\n",
       "module m\n"
       "\n"
       "// Parameters {{{\n"
       "#(\n"
       "  parameter int A = 1\n"
       ")\n"
       "// }}}\n"
       "(\n"
       "  input a\n"
       ");\n"
       "endmodule\n"
       "module n\n"
       "// Ports\n"
       "(\n"
       "  input a\n"
       ");\n"
       "endmodule\n"},
      {"a port list below comment lines after a parameter list starts at the header's column",
       "module m #\n  (parameter a = 1\n  ,localparam b = 2)\n  // ports\n  (input clk\n  ,input rst\n  "
       ");\nendmodule\n",
       "module m #\n"
       "  (\n"
       "    parameter  a = 1\n"
       "  , localparam b = 2\n"
       ")\n"
       "// ports\n"
       "(\n"
       "    input clk\n"
       "  , input rst\n"
       ");\n"
       "endmodule\n"},
      {"comment lines its author indented above a header list at the header's column stay one level in",
       "module m\nimport p::*;\n    // Parameters\n#(\n    parameter int A = 1\n)\n    // Ports\n(input "
       "a);\nendmodule\n",
       "module m\n"
       "  import p::*;\n"
       "// Parameters\n"
       "#(\n"
       "  parameter int A = 1\n"
       ")\n"
       "// Ports\n"
       "(\n"
       "  input a\n"
       ");\n"
       "endmodule\n",
       {80}},
      {"a value below a comment trailing the declared name goes on two levels in",
       "module m;\n  localparam int X  // for testing only\n     = {a, b};\nendmodule\n",
       "module m;\n"
       "  localparam int X // for testing only\n"
       "    = {a, b};\n"
       "endmodule\n"},
      {"a statement whose operator follows a comment keeps its later assignment out of the table",
       "module m;\n  assign a /* c */ = b, c = d;\n  assign long_name=e;\n  assign #1 f = g;\nendmodule\n",
       "module m;\n"
       "  assign a /* c */ = b, c = d;\n"
       "  assign long_name = e;\n"
       "  assign #1 f      = g;\n"
       "endmodule\n"},
      {"an import its author broke before its return type breaks there where it does not fit on one line",
       "module m;\n  import \"DPI-C\" context function\n    bit dpi_send_request(input chandle handle, input longint "
       "addr);\n"
       "  import \"DPI-C\" context function\n    void dpi_tick(input chandle handle);\n"
       "  import \"DPI-C\" function\n    chandle dpi_init(input int channels, input int data_width, input longint "
       "size);\n"
       "endmodule\n",
       "module m;\n"
       "  import \"DPI-C\" context function\n"
       "    bit dpi_send_request(input chandle handle, input longint addr);\n"
       "  import \"DPI-C\" context function\n"
       "    void dpi_tick(input chandle handle);\n"
       "  import \"DPI-C\" function\n"
       "    chandle dpi_init(\n"
       "      input int channels,\n"
       "      input int data_width,\n"
       "      input longint size\n"
       "    );\n"
       "endmodule\n",
       {80}},
      {"parameter and localparam line up keyword, type and =",
       "module m;\nparameter int WIDTH = 8;\nlocalparam int DEPTH = 16;\nlocalparam logic [3:0] M = 4'b1;\nendmodule\n",
       "module m;\n"
       "  parameter  int         WIDTH = 8;\n"
       "  localparam int         DEPTH = 16;\n"
       "  localparam logic [3:0] M     = 4'b1;\n"
       "endmodule\n"},
      // Alignment follows the author: a block lined up by hand keeps its
      // columns however far apart they are; a block written with single
      // spaces is lined up only where no name moves more than max-pad.
      {"a block lined up by hand stays lined up, its comments after the names",
       "module m;\n  logic                    fetch_valid;      // valid\n"
       "  logic [CVA6Cfg.PLEN-1:0] fetch_paddr; // address\n  logic   fetch_ex;  // exception\nendmodule\n",
       "module m;\n"
       "  logic fetch_valid;                    // valid\n"
       "  logic [CVA6Cfg.PLEN-1:0] fetch_paddr; // address\n"
       "  logic fetch_ex;                       // exception\n"
       "endmodule\n"},
      {"a block written with single spaces is lined up only within max-pad",
       "module m;\n  logic fetch_valid; // valid\n  logic [CVA6Cfg.PLEN-1:0] fetch_paddr; // address\n"
       "\n  logic [1:0] a;\n  bit b;\nendmodule\n",
       "module m;\n"
       "  logic fetch_valid;                    // valid\n"
       "  logic [CVA6Cfg.PLEN-1:0] fetch_paddr; // address\n"
       "\n"
       "  logic [1:0] a;\n"
       "  bit         b;\n"
       "endmodule\n"},
      {"an empty line ends a table: each block follows its own author",
       "module m;\n  logic                    a;\n  logic [CVA6Cfg.PLEN-1:0] b;\n\n  logic c;\n"
       "  logic [CVA6Cfg.PLEN-1:0] d;\nendmodule\n",
       "module m;\n"
       "  logic a;\n"
       "  logic [CVA6Cfg.PLEN-1:0] b;\n"
       "\n"
       "  logic c;\n"
       "  logic [CVA6Cfg.PLEN-1:0] d;\n"
       "endmodule\n"},
      {"a row too wide once padded breaks out; the rows around it stay lined up",
       "module m;\n  logic          a;\n  logic [WIDTH-1:0] b;\n  logic cccccccccccccccccccc;\n  logic [7:0] d;\n"
       "endmodule\n",
       "module m;\n"
       "  logic             a;\n"
       "  logic [WIDTH-1:0] b;\n"
       "  logic cccccccccccccccccccc;\n"
       "  logic [7:0] d;\n"
       "endmodule\n",
       {30}},
      // Cells line up on a row's first line only: a name that a comment
      // pushed to a later line of its row is not padded to the names above,
      // where the gap would read as written by hand on the next pass.
      {"a name on a later line of its row is not padded",
       "module m (\n  AXI_LITE.slave_port_of_bus  in,\n  AXI_LITE. // c\n  Master out\n);\nendmodule\n",
       "module m (\n"
       "  AXI_LITE.slave_port_of_bus in,\n"
       "  AXI_LITE. // c\n"
       "    Master out\n"
       ");\n"
       "endmodule\n"},
      {"a type broken by a comment leaves its name where it falls; the rows around it line up",
       "module m;\n  logic [WIDTH-1:0][3:0] a;\n  logic [ // c\n    7:0] b;\n  logic [7:0][3:0] c;\nendmodule\n",
       "module m;\n"
       "  logic [WIDTH-1:0][3:0] a;\n"
       "  logic [ // c\n"
       "    7:0]           b;\n"
       "  logic [7:0][3:0] c;\n"
       "endmodule\n"},
      {"an assignment pattern's keys line up, its author having lined them up",
       "module m;\n  initial x = '{\n    instr:          32'b1,\n    mask_of_thing:  32'b0,\n    b: 1'b0,\n"
       "    a_much_longer_key_than_others: 1'b1\n  };\nendmodule\n",
       "module m;\n"
       "  initial x = '{\n"
       "    instr:         32'b1,\n"
       "    mask_of_thing: 32'b0,\n"
       "    b:             1'b0,\n"
       "    a_much_longer_key_than_others: 1'b1\n"
       "  };\n"
       "endmodule\n",
       {60}},
      {"... or not",
       "module m;\n  initial x = '{\n    instr: 32'b1,\n    mask_of_thing  : 32'b0,\n    b: 1'b0,\n"
       "    a_much_longer_key_than_others: 1'b1\n  };\nendmodule\n",
       "module m;\n"
       "  initial x = '{\n"
       "    instr:         32'b1,\n"
       "    mask_of_thing: 32'b0,\n"
       "    b:             1'b0,\n"
       "    a_much_longer_key_than_others: 1'b1\n"
       "  };\n"
       "endmodule\n",
       {60}},
      {"a name its author put one column off the one above lines up with it",
       "module m;\n  logic [n-1:0][lg_remote_credits_lp-1:0] local_credits;\n"
       "  logic [n-1:0]                          local_credits_avail;\nendmodule\n",
       "module m;\n"
       "  logic [n-1:0][lg_remote_credits_lp-1:0] local_credits;\n"
       "  logic [n-1:0] local_credits_avail;\n"
       "endmodule\n",
       {120}},
      {"unpacked dimensions glue to the name; declarators of a variable carry no = cell",
       "module m;\n  logic [7:0]   mem  [0:3];\n  int a = 1, b = 2;\n  int long_name = 3;\nendmodule\n",
       "module m;\n"
       "  logic [7:0] mem[0:3];\n"
       "  int         a = 1, b = 2;\n"
       "  int         long_name = 3;\n"
       "endmodule\n"},
      {"enum constants line up their =; an escaped name is kept as written",
       "module m;\n  typedef enum {RED = 1, GREEN = 22, BLUE, \\cyan  = 3} c_t;\nendmodule\n",
       "module m;\n"
       "  typedef enum {\n"
       "    RED   = 1,\n"
       "    GREEN = 22,\n"
       "    BLUE,\n"
       "    \\cyan  = 3\n"
       "  } c_t;\n"
       "endmodule\n"},
      {"typedefs with single spaces",
       "module m;\n  typedef   logic [3:0]   nibble_t ;\n  typedef int  unsigned  u_t;\nendmodule\n",
       "module m;\n"
       "  typedef logic [3:0] nibble_t;\n"
       "  typedef int unsigned u_t;\n"
       "endmodule\n"},
      {"type references: packed dimensions glued, scopes glued, keywords spaced",
       "module m;\n  logic [7:0] [3:0] x;\n  pkg :: word_t w;\n  logic   signed [3:0] v;\nendmodule\n",
       "module m;\n"
       "  logic [7:0][3:0]   x;\n"
       "  pkg::word_t        w;\n"
       "  logic signed [3:0] v;\n"
       "endmodule\n"},
      {"imports", "package p;\n  import   pkg :: * ;\n  import a::x,b::y;\nendpackage\n",
       "package p;\n"
       "  import pkg::*;\n"
       "  import a::x, b::y;\n"
       "endpackage\n"},
      {"imports too long for a line fill under their first item, or lead with their commas as written",
       "package p;\n  import first_package::alpha, second_package::beta, third_package::gamma;\n"
       "  import bsg_noc_pkg::Dirs\n       , bsg_noc_pkg::P  // proc\n       , bsg_noc_pkg::W; // west\nendpackage\n",
       "package p;\n"
       "  import first_package::alpha, second_package::beta, third_package::gamma;\n"
       "  import bsg_noc_pkg::Dirs\n"
       "    , bsg_noc_pkg::P  // proc\n"
       "    , bsg_noc_pkg::W; // west\n"
       "endpackage\n",
       {60}},
      {"continuous assignments line up the first = of each",
       "module m;\n  assign a = b, c = d;\n  assign long_name=e;\n  assign #1 f = g;\nendmodule\n",
       "module m;\n"
       "  assign a         = b, c = d;\n"
       "  assign long_name = e;\n"
       "  assign #1 f      = g;\n"
       "endmodule\n"},
      {"procedural continuous assignments line up their = too",
       "module m;\n  initial begin\n    assign x = 1;\n    assign long_y = 2;\n    deassign   x;\n  end\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    assign x      = 1;\n"
       "    assign long_y = 2;\n"
       "    deassign x;\n"
       "  end\n"
       "endmodule\n"},
      {"procedural blocks keep their statement on the keyword's line",
       "module m;\n  initial   x = 0;\n  always_comb   begin\n    y = 1;\n  end\nendmodule\n",
       "module m;\n"
       "  initial x = 0;\n"
       "  always_comb begin\n"
       "    y = 1;\n"
       "  end\n"
       "endmodule\n"},
      {"a comment before the statement puts both one level in", "module m;\n  initial\n// why\nx = 0;\nendmodule\n",
       "module m;\n"
       "  initial\n"
       "    // why\n"
       "    x = 0;\n"
       "endmodule\n"},
      {"block labels, an empty block, fork and join",
       "module m;\n  initial begin:blk\n    x = 1;\n  end:blk\n  initial begin end\n  initial fork\n    x = 1;\n"
       "  join_none\nendmodule\n",
       "module m;\n"
       "  initial begin : blk\n"
       "    x = 1;\n"
       "  end : blk\n"
       "  initial begin\n"
       "  end\n"
       "  initial fork\n"
       "    x = 1;\n"
       "  join_none\n"
       "endmodule\n"},
      {"bins line up their =, brackets glued to the name",
       "covergroup g;\n  cp: coverpoint a {\n    bins a [ ] = {1, 2};\n    bins bb = {3};\n"
       "    ignore_bins low [4] = {[0:3]};\n  }\nendgroup\n",
       "covergroup g;\n"
       "  cp: coverpoint a {\n"
       "    bins a[]           = {1, 2};\n"
       "    bins bb            = {3};\n"
       "    ignore_bins low[4] = {[0:3]};\n"
       "  }\n"
       "endgroup\n"},
      {"bind prints its target and the instantiation",
       "module m;\n  bind   top_module   sub_module u_sub (.a(a));\nendmodule\n",
       "module m;\n"
       "  bind top_module sub_module u_sub (\n"
       "    .a(a)\n"
       "  );\n"
       "endmodule\n"},
      {"a bind its author broke before the instantiation breaks there when it does not fit on one line",
       "module m;\n  bind top_module\n    sub_module u_sub (.a(a));\n  bind top_module\n    sub_module u_sub (a);\n"
       "endmodule\n",
       "module m;\n"
       "  bind top_module\n"
       "    sub_module u_sub (\n"
       "      .a(a)\n"
       "    );\n"
       "  bind top_module\n"
       "    sub_module u_sub (a);\n"
       "endmodule\n"},
      {"modports on one line", "interface i;\n  modport mp(input a, output b),sl(input c);\nendinterface\n",
       "interface i;\n"
       "  modport mp (input a, output b), sl (input c);\n"
       "endinterface\n"},
      {"a modport port list too long breaks one port per line",
       "interface i;\n  modport mp(input a, output b);\nendinterface\n",
       "interface i;\n"
       "  modport mp (\n"
       "    input a,\n"
       "    output b\n"
       "  );\n"
       "endinterface\n",
       {20}},
      {"names that take a port's direction fill its line, later lines two levels deeper",
       "interface i;\n  modport mp(output aw_id, aw_addr, aw_len, aw_size, input aw_ready, output w_data);\n"
       "  function void f(input int first_value, second_value, third_value);\n  endfunction\nendinterface\n",
       "interface i;\n"
       "  modport mp (\n"
       "    output aw_id,\n"
       "    aw_addr,\n"
       "    aw_len,\n"
       "    aw_size,\n"
       "    input aw_ready,\n"
       "    output w_data\n"
       "  );\n"
       "  function void f(\n"
       "    input int first_value,\n"
       "    second_value,\n"
       "    third_value\n"
       "  );\n"
       "  endfunction\n"
       "endinterface\n",
       {36}},
      {"constraint prototype and body",
       "class c;\n  extern   constraint k;\n  static constraint q {a < 1;}\nendclass\n",
       "class c;\n"
       "  extern constraint k;\n"
       "  static constraint q {\n"
       "    a < 1;\n"
       "  }\n"
       "endclass\n"},
      // Width 40: where a construct joined onto one line breaks.
      {"an assignment too long breaks after its operator, two levels deeper",
       "module m;\n  assign result_signal = first_operand_value;\nendmodule\n",
       nullptr,
       {40}},
      {"a comment before a value that breaks after its operator goes with the value",
       "module m;\n  assign result_signal = /* why */ first_operand;\nendmodule\n",
       nullptr,
       {40}},
      {"a comment that starts the value's line stays at the value's indent",
       "module m;\n  assign result_signal =\n      /* why */ first_operand;\nendmodule\n",
       "module m;\n"
       "  assign result_signal =\n"
       "    /* why */ first_operand;\n"
       "endmodule\n",
       {40}},
      {"an initial value too long breaks after its =",
       "module m;\n  logic [7:0] data_word = DEFAULT_DATA_WORD_VALUE;\nendmodule\n",
       nullptr,
       {40}},
      {"a chain stays on the operator's line and hangs under its first operand",
       "module m;\n  assign y = alpha_value + beta_value + gamma_value;\nendmodule\n",
       "module m;\n"
       "  assign y = alpha_value +\n"
       "             beta_value +\n"
       "             gamma_value;\n"
       "endmodule\n",
       {40}},
      {"a value that would hang past half the width starts the next line instead",
       "module m;\n  assign result_value_name = alpha_value + beta_value;\n"
       "  localparam int WIDTH_LP = (a > 1) ? alpha_value : beta;\nendmodule\n",
       "module m;\n"
       "  assign result_value_name = alpha_value +\n"
       "                             beta_value;\n"
       "  localparam int WIDTH_LP = (a > 1)\n"
       "                            ? alpha_value\n"
       "                            : beta;\n"
       "endmodule\n",
       {40}},
      {"a value its author broke after its operator keeps hanging there",
       "module m;\n  assign result_value = alpha_value +\n                        beta_value;\nendmodule\n",
       nullptr,
       {40}},
      {"a call or pattern stays on the operator's line and breaks inside",
       "module m;\n  assign y = f(alpha_value, beta_value, gamma_value);\nendmodule\n",
       "module m;\n"
       "  assign y = f(alpha_value, beta_value,\n"
       "               gamma_value);\n"
       "endmodule\n",
       {40}},
      {"the names of a declaration fill their lines under the first",
       "module m;\n  logic [7:0] alpha_sig, beta_sig, gamma_sig, delta_sig, epsilon_sig;\nendmodule\n",
       nullptr,
       {40}},
      {"names written in rows of pairs keep their rows where they do not fit on one line",
       "module m;\n  logic arb_valid, arb_ready,\n        rd_valid,  rd_ready,\n        wr_valid,  wr_ready;\n"
       "  logic a, b,\n        c, d;\nendmodule\n",
       "module m;\n"
       "  logic arb_valid, arb_ready,\n"
       "    rd_valid, rd_ready,\n"
       "    wr_valid, wr_ready;\n"
       "  logic a, b,\n"
       "    c, d;\n"
       "endmodule\n",
       {40}},
      {"names written one per line after their type stay one per line where they fit, else fill",
       "module m;\n  logic a,\n        b;\n\n  logic [7:0] alpha,\n       beta, gamma;\n\n"
       "  logic [CONFIGURATION_WIDTH-1:0] alpha_sig,\n      beta_sig;\nendmodule\n",
       "module m;\n"
       "  logic a,\n"
       "    b;\n"
       "\n"
       "  logic [7:0] alpha,\n"
       "    beta, gamma;\n"
       "\n"
       "  logic [CONFIGURATION_WIDTH-1:0] alpha_sig,\n"
       "    beta_sig;\n"
       "endmodule\n",
       {40}},
      {"names whose comment, continued below, was past the width as written stay on their type's line",
       "module m;\n  logic [7:0] ready_n, ready_r; // a comment that is already past the width\n"
       "                                // and goes on below\n  logic is_compressed; // another long one, "
       "past the width\n                       // and on\nendmodule\n",
       "module m;\n"
       "  logic [7:0] ready_n, ready_r; // a comment that is already past the width\n"
       "  // and goes on below\n"
       "  logic is_compressed; // another long one, past the width\n"
       "  // and on\n"
       "endmodule\n",
       {40}},
      {"names that would hang past half the width start on the next line",
       "module m;\n  logic [CONFIGURATION_WIDTH-1:0] alpha_sig, beta_sig, gamma_sig;\nendmodule\n",
       nullptr,
       {40}},
      {"several continuous assignments go one per line",
       "module m;\n  assign a_out = a_in, b_out = b_in, c_out = c_in;\nendmodule\n",
       nullptr,
       {40}},
      // The first row reads as indented where the later ones hang: the
      // rows its author lined up stay one column, with the statement after.
      {"a statement of several assignments lined up by hand keeps its first row in the column",
       "module m;\n  assign req_ready_o  = w_ready_i,\n         w_valid_o    = req_valid_i,\n"
       "         w_o.data     = req_i.mem_req_w_data,\n         w_o.user     = req_i.mem_req_w_user;\n"
       "  assign zz = 1;\nendmodule\n",
       "module m;\n"
       "  assign req_ready_o = w_ready_i,\n"
       "    w_valid_o = req_valid_i,\n"
       "    w_o.data = req_i.mem_req_w_data,\n"
       "    w_o.user = req_i.mem_req_w_user;\n"
       "  assign zz          = 1;\n"
       "endmodule\n"},
      {"the items of a cross fill their lines",
       "covergroup g;\n  cross_all: cross cp_alpha, cp_beta, cp_gamma, cp_delta;\nendgroup\n",
       nullptr,
       {40}},
      {"an iff condition that would hang past half the width starts the next line",
       "covergroup g;\n  cp_long_label: coverpoint value_of_it iff (enable_a == 1) {\n"
       "    bins zero_bin = {0} iff (enable_b == 0);\n  }\nendgroup\n",
       "covergroup g;\n"
       "  cp_long_label: coverpoint value_of_it iff (enable_a ==\n"
       "                                             1) {\n"
       "    bins zero_bin = {0} iff (enable_b ==\n"
       "                             0);\n"
       "  }\n"
       "endgroup\n",
       {40}},
      {"a name that does not fit after a long type goes to the next line",
       "module m;\n  typedef data_t [WAYS-1:0][WORDS-1:0] entry_t;\n  data_t [WAYS-1:0][WORDS-1:0] flush_data;\n"
       "endmodule\n",
       nullptr,
       {36}},
      // Where no layout keeps within the width what fitted as written, the
      // item keeps its author's line breaks; an item already too wide as
      // written is laid out as usual.
      {"an item that fitted and whose layout does not keeps its line breaks",
       "module m;\n  assign enable_signal_out = ~(debug_q)\n    // a comment long enough\n    & "
       "step_q_with_a_longer_name_ab_cde;\nendmodule\n",
       "module m;\n"
       "  assign enable_signal_out = ~(debug_q)\n"
       "                             // a comment long enough\n"
       "                             & step_q_with_a_longer_name_ab_cde;\n"
       "endmodule\n",
       {40}},
      {"a line comment after the operator leaves the right side two levels deeper",
       "module m;\nassign a = // why\nb + c;\n\nlogic [3:0] w = // init\n4'd3;\n\nparameter int P = // p\n3;\n"
       "always_comb begin\nx = // why\ny & z;\n\nyy <= #1 // later\n{y, z};\nend\nendmodule\n",
       "module m;\n"
       "  assign a = // why\n"
       "    b + c;\n"
       "\n"
       "  logic [3:0] w = // init\n"
       "    4'd3;\n"
       "\n"
       "  parameter int P = // p\n"
       "    3;\n"
       "  always_comb begin\n"
       "    x = // why\n"
       "      y & z;\n"
       "\n"
       "    yy <= #1 // later\n"
       "      {y, z};\n"
       "  end\n"
       "endmodule\n"},
      {"an item already too wide as written is laid out",
       "module m;\n  assign enable_signal_out = ~(debug_q) // a comment long enough\n      & step_q;\nendmodule\n",
       "module m;\n"
       "  assign enable_signal_out = ~(debug_q) // a comment long enough\n"
       "                             & step_q;\n"
       "endmodule\n",
       {40}},
      // No code is broken for a trailing comment, whether or not the break
      // would bring it within the width.
      {"a padded parameter whose comment passes the width is not broken for it",
       "module m #(\n  parameter COREV_PULP        = 1,              // a comment that passes the width of the line\n"
       "  parameter B = 2\n) ();\nendmodule\n",
       "module m #(\n"
       "  parameter COREV_PULP = 1, // a comment that passes the width of the line\n"
       "  parameter B = 2\n"
       ") ();\n"
       "endmodule\n",
       {60}},
      {"a trailing comment past the width leaves the code on its line",
       "module m #(\n  parameter N = 1, // the number of ports retired in one cycle, at most\n  parameter M = 2\n);\n"
       "  logic [2:0] size; // the size of the transfer in bytes, as a power of two\n"
       "  assign a = b; // a comment that fits once the right side moves\nendmodule\n",
       nullptr,
       {60}},
      {"... nor one trailing an assignment of several, whose rows still line up",
       "module m;\nassign ready_o = ready,\n       valid = req_index_i[1] & (cmd == READ), // loads from the read "
       "port\n"
       "       atomic = req_index_i[2] &\n                (cmd == ATOMIC);\nendmodule\n",
       "module m;\n"
       "  assign ready_o = ready,\n"
       "    valid = req_index_i[1] & (cmd == READ), // loads from the read port\n"
       "    atomic = req_index_i[2] &\n"
       "             (cmd == ATOMIC);\n"
       "endmodule\n",
       {60}},
      {"trailing comments line up where the most of them fit; one farther out stays after its code",
       "module m;\n  assign a = b; // the first value of the whole table\n"
       "  assign cc = dd; // the second value of the table\n  assign e = f | g | h | i | j | k; // long\nendmodule\n",
       "module m;\n"
       "  assign a  = b; // the first value of the whole table\n"
       "  assign cc = dd; // the second value of the table\n"
       "  assign e  = f | g | h | i | j | k; // long\n"
       "endmodule\n",
       {60}},
      // Rows whose `=` the author lined up in one column are one table,
      // whatever columns their names happen to share; the names the author
      // lined up stay so, and those of longer types stay where they print.
      {"a genvar lines up with no net or variable around it",
       "module m;\n  genvar j;\n  wire [blocks_p:0] ci_local;\n  logic a;\nendmodule\n",
       "module m;\n"
       "  genvar            j;\n"
       "  wire [blocks_p:0] ci_local;\n"
       "  logic             a;\n"
       "endmodule\n",
       {80}},
      // Names lined up by hand, `=` one blank after them: the `=` line up
      // as the rules line them up, only where none moves past max-pad.
      {"declarations whose names alone their author lined up keep their = as written where one would move far",
       "module m;\n  localparam int unsigned DIR_ENTRIES = 1;\n  localparam int          SEND_DEPTH = 2;\n  localparam "
       "int unsigned MEM_DATA_WORD_INDEX_WIDTH = 3;\nendmodule\nmodule n;\n  localparam int unsigned DIR_ENTRIES = "
       "1;\n  localparam int          SEND_DEPTH = 2;\n  localparam int unsigned MEM_DATA_WIDTH = 3;\nendmodule\n",
       "module m;\n"
       "  localparam int unsigned DIR_ENTRIES = 1;\n"
       "  localparam int          SEND_DEPTH  = 2;\n"
       "  localparam int unsigned MEM_DATA_WORD_INDEX_WIDTH = 3;\n"
       "endmodule\n"
       "module n;\n"
       "  localparam int unsigned DIR_ENTRIES    = 1;\n"
       "  localparam int          SEND_DEPTH     = 2;\n"
       "  localparam int unsigned MEM_DATA_WIDTH = 3;\n"
       "endmodule\n"},
      {"declarations lined up on their values only",
       "module m;\n  parameter ibex_pkg::base_isa_e BaseIsa  = `IBEX_CFG_BASE_ISA;\n"
       "  parameter bit          PMPEnable        = 1'b0;\n  parameter int unsigned PMPGranularity   = 0;\n"
       "  parameter bit RV32E                     = 1'b0;\n  parameter ibex_pkg::rv32m_e RV32M       = "
       "`IBEX_CFG_RV32M;\n"
       "  parameter bit BranchTargetALU           = 1'b0;\nendmodule\n",
       "module m;\n"
       "  parameter ibex_pkg::base_isa_e BaseIsa = `IBEX_CFG_BASE_ISA;\n"
       "  parameter bit          PMPEnable      = 1'b0;\n"
       "  parameter int unsigned PMPGranularity = 0;\n"
       "  parameter bit          RV32E          = 1'b0;\n"
       "  parameter ibex_pkg::rv32m_e RV32M = `IBEX_CFG_RV32M;\n"
       "  parameter bit BranchTargetALU = 1'b0;\n"
       "endmodule\n"},
  };
  // The array converts to a span over every entry. Worked example, the row that breaks out at
  // width 30: "  logic [WIDTH-1:0] " puts the names at column 20, so the 21-character
  // "cccccccccccccccccccc;" would end at column 41, past 30. That row therefore prints unpadded in
  // 29 columns, while a and b keep their shared column.
  return cases;
}

}  // namespace golden

// Registers LayoutDecl.Golden, which passes the whole declarations() table to golden::expect in
// one test.
TEST(LayoutDecl, Golden) { golden::expect(golden::declarations()); }

// Shapes a rule does not expect are printed exactly as written, spacing and
// all; the parser seldom makes them, so the trees are written out.
TEST(LayoutDecl, UnexpectedShapesAsWritten) {
  using K = vemra_syntax::SyntaxKind;
  // Each shape gives a name, a tree written as nested parenthesized nodes and tokens, a node kind,
  // and the text expected for it. In the tree, a token's text follows its =, and each underscore
  // in a WHITESPACE token is one blank: WHITESPACE=__ prints as two blanks, as "begin  x;" shows.
  // The kind names the node whose printed text is compared with the last field.
  const golden::Shape cases[] = {
      {"a stray token among the statements of a block",
       "(SOURCE_FILE (BLOCK BEGIN_KW WHITESPACE=__ (EXPR_STMT (NAME_REF IDENT=x) SEMICOLON) WHITESPACE=_ R_PAREN "
       "(EXPR_STMT (NAME_REF IDENT=y) SEMICOLON) WHITESPACE=_ END_KW))",
       K::BLOCK, "begin  x; )y; end"},
      {"a typedef without its semicolon",
       "(SOURCE_FILE (TYPEDEF TYPEDEF_KW WHITESPACE=__ (TYPE_REF INT_KW) WHITESPACE=_ (DECLARATOR IDENT=t)))",
       K::TYPEDEF, "typedef  int t"},
      {"a continuous assignment with a delay of bare tokens",
       "(SOURCE_FILE (CONTINUOUS_ASSIGN ASSIGN_KW WHITESPACE=_ HASH INT_LITERAL=1 WHITESPACE=__ (ASSIGNMENT "
       "(NAME_REF IDENT=a) WHITESPACE=_ EQ WHITESPACE=_ (NAME_REF IDENT=b)) SEMICOLON))",
       K::CONTINUOUS_ASSIGN, "assign #1  a = b;"},
      {"an assignment with an event control before its right-hand side",
       "(SOURCE_FILE (ASSIGNMENT (NAME_REF IDENT=a) WHITESPACE=__ EQ WHITESPACE=_ (EVENT_CONTROL AT (NAME_REF "
       "IDENT=c)) WHITESPACE=_ (NAME_REF IDENT=b)))",
       K::ASSIGNMENT, "a  = @c b"},
      {"an assignment with a delay control before its right-hand side is laid out",
       "(SOURCE_FILE (ASSIGNMENT (NAME_REF IDENT=a) WHITESPACE=__ LT_EQ WHITESPACE=_ (DELAY_CONTROL HASH "
       "(LITERAL_EXPR INT_LITERAL=1)) WHITESPACE=__ (NAME_REF IDENT=b)))",
       K::ASSIGNMENT, "a <= #1 b"},
      {"a declarator with two values",
       "(SOURCE_FILE (DECLARATOR IDENT=a WHITESPACE=__ EQ (NAME_REF IDENT=b) EQ (NAME_REF IDENT=c)))", K::DECLARATOR,
       "a  =b=c"},
      {"a procedural block without its statement",
       "(SOURCE_FILE (PROCEDURAL_BLOCK INITIAL_KW WHITESPACE=__ SEMICOLON))", K::PROCEDURAL_BLOCK, "initial  ;"},
  };
  // The shapes are passed to golden::expect. In every entry except the delay-control one, the
  // expected text keeps the tree's whitespace token for token: "initial  ;" keeps the two blanks
  // of WHITESPACE=__, and the stray R_PAREN sits against y because no whitespace token separates
  // them. The delay-control assignment prints as "a <= #1 b", with its two-blank gap after the
  // delay cut to one.
  golden::expect(cases);
}
