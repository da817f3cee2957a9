// Layout of instantiations, ports and parameter declarations: whole files
// in, formatted text out, and a few shapes the parser never makes.
#include <gtest/gtest.h>

#include "golden.hpp"

namespace golden {

// Hands back every layout case for instantiations, ports and parameter lists as a span over one
// table. Each entry reads as the behaviour it pins, then a whole source file as input, then the
// text formatting must yield from it. Because the table is a function-local static, its storage
// lasts for the whole program, so the span stays valid after this returns and each call sees the
// same entries in the same order.
std::span<const Case> instances() {
  // Where the third field is nullptr, the case's name says the input is kept as written, so the
  // input stands as its own expected text. A braced number after the expected text sets the room a
  // line has. With 16, the statement '  my_mod u_a (a, b);' runs to 20 characters and breaks one
  // connection per line, though the case just before it keeps that same statement on one line. The
  // static table is built once, on the first call.
  static const Case cases[] = {
      // A block comment with code after it trails no row: the trailing
      // comments' column does not pull it off its value. One before a
      // separator still trails its row.
      {"a block comment before a connection's closing parenthesis stays by its value",
       "module m;\n  core i_core (\n    .boot_i ( rom_base), // start from ROM\n    .irq_i  ( 2'b00 /*irqs*/ ),\n"
       "    .ipi_i  ( 1'b0 /*ipi*/ ),\n    .dbg_i  ( 1'b0 )\n  );\nendmodule\n",
       "module m;\n"
       "  core i_core (\n"
       "    .boot_i(rom_base), // start from ROM\n"
       "    .irq_i (2'b00 /*irqs*/),\n"
       "    .ipi_i (1'b0 /*ipi*/),\n"
       "    .dbg_i (1'b0)\n"
       "  );\n"
       "endmodule\n"},
      {"one before a separator trails its row",
       "module m;\n  logic [3:0] alpha_q /* split */;\n  logic b; // b\nendmodule\n",
       "module m;\n"
       "  logic [3:0] alpha_q /* split */ ;\n"
       "  logic       b;      // b\n"
       "endmodule\n"},
      // A list written comma first stays comma first as a whole: each
      // comma leads its entry's line, outside the table's columns, the
      // first entry stands where the others do after their commas, and
      // empty lines and comments stay where they were.
      {"ports written comma first",
       "module m (input clk_i\n  , input reset_i\n\n  , input en_i\n  // Configuration\n"
       "  , input [7:0] id_i // the id\n  , input [7:0] x_i\n  );\nendmodule\n",
       "module m (\n"
       "    input clk_i\n"
       "  , input reset_i\n"
       "\n"
       "  , input       en_i\n"
       "  // Configuration\n"
       "  , input [7:0] id_i // the id\n"
       "  , input [7:0] x_i\n"
       ");\n"
       "endmodule\n"},
      {"a comma-first list with groups after comments",
       "module m\n  ( input clk_i\n  , input reset_i\n\n  // Data input\n  , input        v_i\n"
       "  , input  [7:0] data_i\n  , output       ready_o\n  );\n  wire [3:0] v =\n    {a\n\n     ,b // Reserved\n"
       "     ,c\n     ,d\n     };\nendmodule\n",
       "module m\n"
       "(\n"
       "    input clk_i\n"
       "  , input reset_i\n"
       "\n"
       "  // Data input\n"
       "  , input        v_i\n"
       "  , input  [7:0] data_i\n"
       "  , output       ready_o\n"
       ");\n"
       "  wire [3:0] v =\n"
       "    {a\n"
       "\n"
       "     , b // Reserved\n"
       "     , c\n"
       "     , d\n"
       "    };\n"
       "endmodule\n"},
      // Each group of a comma-first list is read on its own across the
      // empty line and comment before its comma: a group its author did
      // not line up stays so, whatever the group before.
      {"comma-first groups apart",
       "module m\n  (\n    input clk_i\n\n    , output logic idle_o\n    , input tl_loading_i\n\n    // data\n"
       "    , output logic data_v_o\n    , output logic [data_width_lp-1:0] data_o\n    , input data_yumi_i\n  );\n"
       "endmodule\n",
       "module m\n"
       "(\n"
       "    input clk_i\n"
       "\n"
       "  , output logic idle_o\n"
       "  , input        tl_loading_i\n"
       "\n"
       "  // data\n"
       "  , output logic data_v_o\n"
       "  , output logic [data_width_lp-1:0] data_o\n"
       "  , input  data_yumi_i\n"
       ");\n"
       "endmodule\n"},
      // Groups whose types its author lined up in one column, padding the
      // direction, stay one table.
      {"groups with their types in one column across an empty line",
       "module m (\n  input  logic clk_i,\n  input  logic rst_ni,\n\n  input  axi_req_t req_i,\n"
       "  output axi_rsp_t rsp_o\n);\nendmodule\n",
       "module m (\n"
       "  input logic clk_i,\n"
       "  input logic rst_ni,\n"
       "\n"
       "  input  axi_req_t req_i,\n"
       "  output axi_rsp_t rsp_o\n"
       ");\n"
       "endmodule\n"},
      // A line comment after a block comment on lines of their own trails
      // no code: it lines up with no row's comment.
      {"a line comment after a block comment before an entry stays one space after it",
       "module m\n  (input clk_i\n\n  // input side\n  , output              ready_and_o // early\n  , input [/* c */ "
       "width_p-1:0] data_i      // late\n  , input               v_i         // c\n// late\n\n  /* c\n     d */ // "
       "output side\n  , output              v_o         // early\n  );\nendmodule\n",
       "module m\n"
       "(\n"
       "    input clk_i\n"
       "\n"
       "  // input side\n"
       "  , output ready_and_o                  // early\n"
       "  , input  [/* c */ width_p-1:0] data_i // late\n"
       "  , input  v_i                          // c\n"
       "  // late\n"
       "\n"
       "  /* c\n"
       "     d */ // output side\n"
       "  , output v_o // early\n"
       ");\n"
       "endmodule\n"},
      // Groups of connections parted by empty lines line up as one only
      // where their author lined them up so.
      {"connection groups lined up across empty lines stay one table",
       "module top;\n  foo i_foo (\n    .clk_i       (clk),\n    .rst_ni      (rst_n),\n\n    .busy_o      (busy),\n\n"
       "    .req_valid_o (valid),\n    .rsp_i       (rsp)\n  );\n  foo i_bar (\n    .clk_i (clk),\n\n"
       "    .req_valid_o (valid)\n  );\nendmodule\n",
       "module top;\n"
       "  foo i_foo (\n"
       "    .clk_i (clk),\n"
       "    .rst_ni(rst_n),\n"
       "\n"
       "    .busy_o(busy),\n"
       "\n"
       "    .req_valid_o(valid),\n"
       "    .rsp_i      (rsp)\n"
       "  );\n"
       "  foo i_bar (\n"
       "    .clk_i(clk),\n"
       "\n"
       "    .req_valid_o(valid)\n"
       "  );\n"
       "endmodule\n"},
      {"... only the groups its author lined up across each empty line, the others apart",
       "module top;\n  foo i_foo (\n    .clk_i       (clk),\n\n    .busy_o      (busy),\n\n"
       "    .req_valid_o (valid),\n    .rsp_i (rsp),\n\n    .a_o   (a),\n    .b_o (b)\n  );\nendmodule\n",
       "module top;\n"
       "  foo i_foo (\n"
       "    .clk_i(clk),\n"
       "\n"
       "    .busy_o(busy),\n"
       "\n"
       "    .req_valid_o(valid),\n"
       "    .rsp_i      (rsp),\n"
       "\n"
       "    .a_o(a),\n"
       "    .b_o(b)\n"
       "  );\n"
       "endmodule\n"},
      {"... also where a comment stands between the groups, in a list written comma first",
       "module top;\n  foo i_foo\n    (.clk_i       (clk)\n    ,.rst_ni      (rst_n)\n\n    // request side\n"
       "    ,.req_valid_o (valid)\n    ,.rsp_i       (rsp)\n    );\nendmodule\n",
       "module top;\n"
       "  foo i_foo\n"
       "    (\n"
       "        .clk_i (clk)\n"
       "      , .rst_ni(rst_n)\n"
       "\n"
       "      // request side\n"
       "      , .req_valid_o(valid)\n"
       "      , .rsp_i      (rsp)\n"
       "    );\n"
       "endmodule\n"},
      {"... also where a row of a group leaves the table for want of room",
       "module m;\nb u\n(.aaaaaaaaaa_i (a)\n,.b_i          (b)\n\n// c\n,.c_o          ({xxxxxxxxxxxxxxxxxxxxxx, "
       "yyyyyyyyyyy})\n,.ddddddddd_o  (d)\n);\nendmodule\n",
       "module m;\n"
       "  b u\n"
       "    (\n"
       "        .aaaaaaaaaa_i(a)\n"
       "      , .b_i         (b)\n"
       "\n"
       "      // c\n"
       "      , .c_o({xxxxxxxxxxxxxxxxxxxxxx, yyyyyyyyyyy})\n"
       "      , .ddddddddd_o(d)\n"
       "    );\n"
       "endmodule\n",
       {56}},
      {"... connections without a value between the groups take no part",
       "module top;\n  foo i_foo (\n    .clk_i,\n    .rst_ni,\n\n    .busy_o      (busy),\n\n"
       "    .req_valid_o (valid),\n    .rsp_i       (rsp),\n\n    .err_o\n  );\nendmodule\n",
       "module top;\n"
       "  foo i_foo (\n"
       "    .clk_i,\n"
       "    .rst_ni,\n"
       "\n"
       "    .busy_o(busy),\n"
       "\n"
       "    .req_valid_o(valid),\n"
       "    .rsp_i      (rsp),\n"
       "\n"
       "    .err_o\n"
       "  );\n"
       "endmodule\n"},
      {"positional connections on one line when they fit", "module top;\n  my_mod   u_a( a,b );\nendmodule\n",
       "module top;\n"
       "  my_mod u_a (a, b);\n"
       "endmodule\n"},
      {"positional connections one per line when they do not",
       "module top;\n  my_mod u_a (a, b);\nendmodule\n",
       "module top;\n"
       "  my_mod u_a (\n"
       "    a,\n"
       "    b\n"
       "  );\n"
       "endmodule\n",
       {16}},
      {"a wildcard connection alone goes one per line", "module top;\n  my_mod u_b (.*);\nendmodule\n",
       "module top;\n"
       "  my_mod u_b (\n"
       "    .*\n"
       "  );\n"
       "endmodule\n"},
      {"overrides and named connections one per line, values in a column, the instance name after the overrides",
       "module top;\n  my_mod #(.W(8)) u_a (.clk(clk), .rst_n(rst_n));\nendmodule\n",
       "module top;\n"
       "  my_mod #(\n"
       "    .W(8)\n"
       "  ) u_a (\n"
       "    .clk  (clk),\n"
       "    .rst_n(rst_n)\n"
       "  );\n"
       "endmodule\n"},
      {"connection values line up across the list whatever the spread",
       "module top;\n  my_mod u_a (.a(x), .a_much_longer_port_name(y), .b());\nendmodule\n",
       "module top;\n"
       "  my_mod u_a (\n"
       "    .a                      (x),\n"
       "    .a_much_longer_port_name(y),\n"
       "    .b                      ()\n"
       "  );\n"
       "endmodule\n"},
      {"two instances in one statement", "module top;\n  my_mod u_c (.a(x)),u_d (.a(y));\nendmodule\n",
       "module top;\n"
       "  my_mod u_c (\n"
       "    .a(x)\n"
       "  ), u_d (\n"
       "    .a(y)\n"
       "  );\n"
       "endmodule\n"},
      {"instance arrays", "module top;\n  my_mod u_e[3:0](a);\nendmodule\n",
       "module top;\n"
       "  my_mod u_e [3:0] (a);\n"
       "endmodule\n"},
      {"attributes before an instantiation", "module top;\n  (* keep *)   my_mod u_a (a);\nendmodule\n",
       "module top;\n"
       "  (* keep *) my_mod u_a (a);\n"
       "endmodule\n"},
      {"gate instances without a name and delays of bare tokens are kept as written",
       "module top;\n  and  (a, b,c);\n  sub  #5 u (a);\nendmodule\n", nullptr},
      {"ports line up direction, type, name and default",
       "module m (input logic [7:0] data, output logic valid);\nendmodule\n",
       "module m (\n"
       "  input  logic [7:0] data,\n"
       "  output logic       valid\n"
       ");\n"
       "endmodule\n"},
      {"a port with a default, a port without a type",
       "module m (input logic clk, output logic [7:0] q, input logic en = 1'b1, input x);\nendmodule\n",
       "module m (\n"
       "  input  logic       clk,\n"
       "  output logic [7:0] q,\n"
       "  input  logic       en = 1'b1,\n"
       "  input              x\n"
       ");\n"
       "endmodule\n"},
      {"a port of an inline struct type is kept as written and the others align among themselves",
       "module m (input logic clk, input struct packed {logic a;}  s, output logic [7:0] q);\nendmodule\n",
       "module m (\n"
       "  input  logic       clk,\n"
       "  input struct packed {logic a;}  s,\n"
       "  output logic [7:0] q\n"
       ");\n"
       "endmodule\n"},
      {"interface ports and unpacked port dimensions",
       "module m (bus_if.slave s, input logic [7:0] d [4]);\nendmodule\n",
       "module m (\n"
       "  bus_if.slave      s,\n"
       "  input logic [7:0] d[4]\n"
       ");\n"
       "endmodule\n"},
      {"parameter ports one per line even when they fit",
       "module m #(parameter int W = 8, localparam type T = logic) ();\nendmodule\n",
       "module m #(\n"
       "  parameter  int  W = 8,\n"
       "  localparam type T = logic\n"
       ") ();\n"
       "endmodule\n"},
      {"an inline enum type has no cells; only the first name of a list aligns its =",
       "module m;\n  parameter enum {A, B} P = A;\n  parameter int A = 1, BB = 2;\n  parameter int LONGER = 3;\n"
       "  parameter N = 4;\nendmodule\n",
       "module m;\n"
       "  parameter enum {\n"
       "    A,\n"
       "    B\n"
       "  } P = A;\n"
       "  parameter int A      = 1, BB = 2;\n"
       "  parameter int LONGER = 3;\n"
       "  parameter     N      = 4;\n"
       "endmodule\n"},
      {"a port list that does not parse (a comma missing) is kept as written whole",
       "module m\n(\n    input  logic      clk,\n    output logic [7:0] q\n\n    input  logic      en\n);\nendmodule\n",
       "module m\n"
       "(\n"
       "  input logic clk,\n"
       "  output logic [7:0] q\n"
       "\n"
       "  input  logic      en\n"
       ");\n"
       "endmodule\n"},
      {"a parameter declaration ending in a comma is kept as written",
       "module m;\n  parameter int  A = 1, ;\nendmodule\n", nullptr},
      // Names declared together stay together: the later ones take the
      // direction and type of the first, and a macro standing for a
      // direction keeps its port on its line.
      {"the names of one port declaration stay on its line, and a port on its direction macro's",
       "module m (\n"
       "   input logic         a_valid, b_valid,    // valids\n"
       "   input logic [31:0]  a_instr, b_instr,    // instrs\n"
       "  `INOUT_AI CC1, // Manual Pad\n"
       "   input logic         c                    // c\n"
       ");\n"
       "endmodule\n",
       "module m (\n"
       "  input logic        a_valid, b_valid, // valids\n"
       "  input logic [31:0] a_instr, b_instr, // instrs\n"
       "  `INOUT_AI CC1, // Manual Pad\n"
       "  input logic c  // c\n"
       ");\n"
       "endmodule\n"},
      // What lines up the ports after a directive says nothing of the ports
      // before it: each stretch is read on its own, on every pass.
      {"groups of ports on either side of a directive are read apart",
       "module m (\n"
       "  output tl_pkg::tl_t tl_o,             // TL\n"
       "  output mubi_pkg::mubi4_t done_o,  // Done\n"
       "\n"
       "  input spi_clk_i,                    // SPI clock\n"
       "`ifdef BYP\n"
       "`endif\n"
       "  input mubi_pkg::mubi4_t jen_i,  // Jitter enable\n"
       "  output logic val_o,             // Valid\n"
       "\n"
       "  output logic aon_o              // AON valid\n"
       ");\n"
       "endmodule\n",
       "module m (\n"
       "  output tl_pkg::tl_t      tl_o,   // TL\n"
       "  output mubi_pkg::mubi4_t done_o, // Done\n"
       "\n"
       "  input spi_clk_i, // SPI clock\n"
       "`ifdef BYP\n"
       "`endif\n"
       "  input  mubi_pkg::mubi4_t jen_i, // Jitter enable\n"
       "  output logic             val_o, // Valid\n"
       "\n"
       "  output logic aon_o // AON valid\n"
       ");\n"
       "endmodule\n"},
      // One comment column across a port list's empty lines, where each
      // comment fits in it; else each group lines its own up.
      {"groups lined up across empty lines line their comments up apart where one column would not fit",
       "module m (\n  input  logic      clk_i,\n  output logic      empty_o,  // RTAB is empty\n  output logic      "
       "fence_o,  // a pending instruction with a fence\n\n  output wbuf_t     wbuf_addr_o,       // address to "
       "check\n  output logic      wbuf_not_ready_i   // buffer cannot accept\n);\nendmodule\n",
       "module m (\n"
       "  input  logic clk_i,\n"
       "  output logic empty_o, // RTAB is empty\n"
       "  output logic fence_o, // a pending instruction with a fence\n"
       "\n"
       "  output wbuf_t wbuf_addr_o,     // address to check\n"
       "  output logic  wbuf_not_ready_i // buffer cannot accept\n"
       ");\n"
       "endmodule\n",
       {68}},
      // The comment trailing the last entry of a group of a comma-first
      // list lines up with the group's, apart from the comments on lines of
      // their own below it.
      {"comma-first groups line up their trailing comments",
       "module m\n  (input clk_i\n\n  // input side\n  , output              ready_and_o // early\n"
       "  , input [width_p-1:0] data_i      // late\n  , input               v_i         // late\n\n"
       "  // output side\n  , output              v_o         // early\n  );\nendmodule\n",
       "module m\n"
       "(\n"
       "    input clk_i\n"
       "\n"
       "  // input side\n"
       "  , output ready_and_o          // early\n"
       "  , input  [width_p-1:0] data_i // late\n"
       "  , input  v_i                  // late\n"
       "\n"
       "  // output side\n"
       "  , output v_o // early\n"
       ");\n"
       "endmodule\n"},
      {"a row of a comma-first list with nothing before its name is not padded to the others' names",
       "module m #(parameter `INV(width_p)\n  , els_p=1\n  , harden_p=1\n  , int n=2\n  )\n  (input [3:0] a\n  , b);\n"
       "endmodule\n",
       "module m #(\n"
       "    parameter `INV(width_p)\n"
       "  ,           els_p    = 1\n"
       "  ,           harden_p = 1\n"
       "  , int       n        = 2\n"
       ")\n"
       "(\n"
       "    input [3:0] a\n"
       "  , b\n"
       ");\n"
       "endmodule\n",
       {80}},
      // A list with no comma at a line break takes the style of the list
      // beside it: a header's parameters and ports, an instance's
      // overrides and connections read in one style.
      {"a list of no comma style of its own takes its sibling's",
       "module m #(parameter A=1, B=2)\n  (input a\n  , input b);\n  sub #(.X(1),.Y(2)) u\n    (.a(a)\n    ,.b(b));\n"
       "  sub #(.X(1)) v\n    (.a(a)\n    ,.b(b));\nendmodule\n",
       "module m #(\n"
       "  parameter A = 1,\n"
       "  B           = 2\n"
       ")\n"
       "(\n"
       "    input a\n"
       "  , input b\n"
       ");\n"
       "  sub #(\n"
       "    .X(1),\n"
       "    .Y(2)\n"
       "  ) u\n"
       "    (\n"
       "        .a(a)\n"
       "      , .b(b)\n"
       "    );\n"
       "  sub #(\n"
       "    .X(1)\n"
       "  ) v\n"
       "    (\n"
       "        .a(a)\n"
       "      , .b(b)\n"
       "    );\n"
       "endmodule\n"},
      {"... else the style of the file's lists: an instance written on one line in a file written comma first",
       "module m\n  (input a\n  , input b\n  , output c);\n  NAND2 n0 (.ZN(c), .A1(a), .A2(b));\nendmodule\n"
       "module k (input a,\n  input b);\n  NAND2 n0 (.ZN(c), .A1(a), .A2(b));\nendmodule\n",
       "module m\n"
       "(\n"
       "    input  a\n"
       "  , input  b\n"
       "  , output c\n"
       ");\n"
       "  NAND2 n0 (\n"
       "    .ZN(c),\n"
       "    .A1(a),\n"
       "    .A2(b)\n"
       "  );\n"
       "endmodule\n"
       "module k (\n"
       "  input a,\n"
       "  input b\n"
       ");\n"
       "  NAND2 n0 (\n"
       "    .ZN(c),\n"
       "    .A1(a),\n"
       "    .A2(b)\n"
       "  );\n"
       "endmodule\n"},
      {"an empty port list never breaks: the instance breaks where its author broke it",
       "module m;\n  if (1) begin : g\n    a_rather_long_module_name_of_the_design\n        "
       "a_rather_long_instance_name_too();\n"
       "  end\nendmodule\n",
       "module m;\n"
       "  if (1) begin : g\n"
       "    a_rather_long_module_name_of_the_design\n"
       "      a_rather_long_instance_name_too ();\n"
       "  end\n"
       "endmodule\n",
       {78}},
  };
  // The array converts to the span with its length taken from the initializer count, so adding or
  // removing a case needs no size kept in step elsewhere. A worked alignment from the table: in
  // 'connection values line up across the list', '.a_much_longer_port_name' is 24 characters. So
  // '.a' gets 22 spaces before '(x)' and '.b' gets 22 before '()', which puts every opening
  // parenthesis in one column.
  return cases;
}

}  // namespace golden

// Runs the whole table in a single test through golden::expect, so any failing case is reported
// under LayoutInst.Golden. Another worked alignment: in 'parameter ports one per line even when
// they fit', 'localparam' is 10 characters. So 'parameter', at 9, takes two spaces before 'int',
// and 'int' takes two spaces before 'W' so that the names meet the column where 'T' stands after
// 'type'.
TEST(LayoutInst, Golden) { golden::expect(golden::instances()); }

// Checks syntax trees laid out in ways the golden cases never produce, each of which must come out
// exactly as its tokens spell it. Every Shape gives a description, the tree in bracket notation,
// the kind of node whose text is compared, and that text. In the tree a token's text follows '=',
// and the underscores after WHITESPACE stand one per space, so WHITESPACE=__ is two spaces.
TEST(LayoutInst, UnexpectedShapesAsWritten) {
  using K = vemra_syntax::SyntaxKind;
  // The kind picks which node's text is compared. In the first case the INSTANCE node holds only
  // the argument list, so its text is '(a  )', with the two spaces of WHITESPACE=__ kept before
  // R_PAREN; the whole INSTANTIATION would read 'and(a  );'. Tracing the second case gives 'sub',
  // one space, '#', '5', two spaces, 'u', one space, '(', ')' and ';', which join to 'sub #5  u
  // ();', with the double space after the delay left as it stands.
  const golden::Shape cases[] = {
      {"an instance without a name",
       "(SOURCE_FILE (INSTANTIATION (TYPE_REF AND_KW) (INSTANCE (ARG_LIST L_PAREN (ARG (NAME_REF IDENT=a)) "
       "WHITESPACE=__ R_PAREN)) SEMICOLON))",
       K::INSTANCE, "(a  )"},
      {"a delay of bare tokens after the type",
       "(SOURCE_FILE (INSTANTIATION (TYPE_REF IDENT=sub) WHITESPACE=_ HASH INT_LITERAL=5 WHITESPACE=__ (INSTANCE "
       "IDENT=u WHITESPACE=_ (ARG_LIST L_PAREN R_PAREN)) SEMICOLON))",
       K::INSTANTIATION, "sub #5  u ();"},
      {"two declarators without a comma between them",
       "(SOURCE_FILE (PARAM_DECL PARAMETER_KW WHITESPACE=_ (DECLARATOR IDENT=A EQ (LITERAL_EXPR INT_LITERAL=1)) "
       "WHITESPACE=__ (DECLARATOR IDENT=B EQ (LITERAL_EXPR INT_LITERAL=2)) SEMICOLON))",
       K::PARAM_DECL, "parameter A=1  B=2;"},
      {"a port with its dimension outside the declarator",
       "(SOURCE_FILE (PORT INPUT_KW WHITESPACE=__ (DECLARATOR IDENT=a) (DIMENSION L_BRACK (LITERAL_EXPR "
       "INT_LITERAL=4) R_BRACK)))",
       K::PORT, "input  a[4]"},
  };
  // The last two trees are kept the same way. 'parameter A=1  B=2;' keeps the double space between
  // its declarators and no spaces around each '='. The golden case with 'parameter int A = 1, BB =
  // 2' gets a space on either side of each '='. 'input  a[4]' keeps the two spaces after the
  // direction, with the dimension joined to the name.
  golden::expect(cases);
}
