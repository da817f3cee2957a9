// Layout the author chose on purpose and the layout rules keep: hand-aligned
// tables, lists written one entry per line, idioms written on one line.
#include <gtest/gtest.h>

#include "golden.hpp"

namespace golden {

// Builds the span lazily over one static array, so every call returns a view of the same cases in
// the same order. Nothing is copied, and the view never dangles because the array lives until the
// program ends. A case added anywhere in the list below is run by the test at the end of the file.
// The order of the list matters only in the sense that cases are reported in that order. Keep
// names distinct so that a failing case can be found by its name alone.
std::span<const Case> kept() {
  // Each entry is a Case built by aggregate initialization. Its values are, in order: a name; the
  // text to format; the text expected back, or nullptr; and an optional braced set of options. The
  // first option member is width, as the designated initializer {.width = 70} shows. So {40} runs
  // that case at a width of 40, and {44, 8} also sets the second member. A case without braces
  // takes the defaults that Case declares. The strings are whole files, each line ending in \n.
  // Adjacent literals are concatenated, so a case may span several source lines without changing
  // its text.
  static const Case cases[] = {
      // fork begin ... end join runs its body as one process of its own.
      {"fork begin and end join stay on their lines",
       "task t;\n  fork begin\n    x = 1;\n    y = 2;\n  end join\nendtask\n", nullptr},
      {"with labels and join_none", "task t;\nfork : f begin : b\nx = 1;\nend : b join_none\nendtask\n",
       "task t;\n  fork : f begin : b\n    x = 1;\n  end : b join_none\nendtask\n"},
      {"end and join on two lines", "task t;\nfork begin\nx = 1;\nend\n// c\njoin_none\nendtask\n",
       "task t;\n  fork begin\n    x = 1;\n  end\n  // c\n  join_none\nendtask\n"},
      {"fork and begin on two lines are laid out as two blocks", "task t;\nfork\nbegin x = 1; end join\nendtask\n",
       "task t;\n  fork\n    begin\n      x = 1;\n    end\n  join\nendtask\n"},
      {"a comment between fork and begin", "task t;\nfork /* c */ begin x = 1; end join\nendtask\n",
       "task t;\n  fork\n    /* c */ begin\n      x = 1;\n    end\n  join\nendtask\n"},
      {"two processes are no idiom", "task t;\nfork begin x = 1; end begin y = 1; end join\nendtask\n",
       "task t;\n  fork\n    begin\n      x = 1;\n    end\n    begin\n      y = 1;\n    end\n  join\nendtask\n"},
      // A file of items to be included in a body, indented as a whole.
      {"an indented fragment stays one level in; comments and directives at the margin stay there",
       "// header\n`ifndef SYNTHESIS\n    function int f();\n    return 1;\n    endfunction\n\n"
       "    // between\n    int   a;\n`define X 1\n`endif\n",
       "// header\n`ifndef SYNTHESIS\n  function int f();\n    return 1;\n  endfunction\n\n"
       "  // between\n  int a;\n`define X 1\n`endif\n"},
      {"... and where the file starts with an item", "   typedef int t;\n   localparam A = 1;\n",
       "  typedef int t;\n  localparam A = 1;\n"},
      {"a design unit the author indented goes to column 0", "  module m;\n  endmodule\n", "module m;\nendmodule\n"},
      {"one item at column 0 makes no fragment", "  typedef int t;\nint a;\n", "typedef int t;\nint a;\n"},
      // A block its author opened below its header, where it does not fit
      // after it: the header stays whole rather than break for it.
      {"a begin written below a header it does not fit after stays below; one that fits joins; not under a label",
       "module m;\n  if (!prim_secded_pkg::is_width_valid(prim_secded_pkg::SecdedHsiao, DATA_SIZE_XXXXXXXXXXXXXX))\n"
       "  begin : gen_valid\n    assign a = b;\n  end\n  always_comb begin\n"
       "    for (int unsigned i = 0; i < NumberOfSomethingsThatAreLong; i++)\n"
       "      begin : gen_loop_with_quite_a_long_label_name\n      a = b;\n    end\n"
       "    if (a)\n    begin\n      b = c;\n    end\n"
       "    unique case (s)\n      (aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa | "
       "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb):\n"
       "        begin : label_of_some_length\n          c = d;\n        end\n    endcase\n  end\nendmodule\n",
       "module m;\n  if (!prim_secded_pkg::is_width_valid(prim_secded_pkg::SecdedHsiao, DATA_SIZE_XXXXXXXXXXXXXX))\n"
       "  begin : gen_valid\n    assign a = b;\n  end\n  always_comb begin\n"
       "    for (int unsigned i = 0; i < NumberOfSomethingsThatAreLong; i++)\n"
       "    begin : gen_loop_with_quite_a_long_label_name\n      a = b;\n    end\n"
       "    if (a) begin\n      b = c;\n    end\n"
       "    unique case (s)\n      (aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa |\n"
       "       bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb): begin : label_of_some_length\n        c = d;\n"
       "      end\n    endcase\n  end\nendmodule\n"},
      {"case labels written in rows keep the columns their author lined them up in",
       "module m;\n  always_comb\n    case (a)\n      EVENT3,\n      EVENT4,  EVENT5,  EVENT6,  EVENT7,\n"
       "      EVENT8,  EVENT9,  EVENT10, EVENT11,\n      EVENT12, EVENT13, EVENT14, EVENT15: x = 1;\n"
       "      default: x = 0;\n    endcase\nendmodule\n",
       nullptr},
      // A statement its author started on its labels' line and broke.
      {"a case statement broken on its labels' line stays there where that takes no more lines",
       "module m;\n  always_comb begin\n    unique case (a)\n"
       "      CSR_PMPCFG0:   csr_rdata_int = {pmp_cfg_rdata[3],  pmp_cfg_rdata[2],\n"
       "                                      pmp_cfg_rdata[1],  pmp_cfg_rdata[0]};\n"
       "      CSR_MSHWMB:    mshwmb_en    = (BaseIsa == BaseIsaRV32IorCHERIoT)\n"
       "                                  & (cheriot_enable_i == IbexMuBiOn);\n"
       "      CFIELD_TYPE: result_data_o = {28'h0,\n"
       "                       cheriot_decode_otype(rf_fullcap_a.otype, rf_fullcap_a.perms.EX)};\n"
       "      SHFL, UNSHFL, BCOMPRESS, BDECOMPRESS, PACK, PACKU, BMATOR, BMATXOR, PACKH, BFP, BFPW: get_opcode\n"
       "          = 7'b0110011;\n    endcase\n  end\nendmodule\n",
       "module m;\n  always_comb begin\n    unique case (a)\n"
       "      CSR_PMPCFG0: csr_rdata_int = {pmp_cfg_rdata[3], pmp_cfg_rdata[2],\n"
       "                                    pmp_cfg_rdata[1], pmp_cfg_rdata[0]};\n"
       "      CSR_MSHWMB:  mshwmb_en = (BaseIsa == BaseIsaRV32IorCHERIoT)\n"
       "                               & (cheriot_enable_i == IbexMuBiOn);\n"
       "      CFIELD_TYPE:\n"
       "        result_data_o = {28'h0, cheriot_decode_otype(rf_fullcap_a.otype, rf_fullcap_a.perms.EX)};\n"
       "      SHFL, UNSHFL, BCOMPRESS, BDECOMPRESS, PACK, PACKU, BMATOR, BMATXOR, PACKH, BFP, BFPW:\n"
       "        get_opcode = 7'b0110011;\n    endcase\n  end\nendmodule\n"},
      {"a statement its author put below its label stays there where joined its comment would pass the width further",
       "module m;\n  always_comb\n    unique case (size)\n      2'b01:\n"
       "      axi_wr_be[0][dcache_data.paddr[$clog2(CVA6Cfg.AxiDataWidth/8)-1:0]+:2222222] = '1;  // hword\n"
       "      2'b10: a = b; // short\n    endcase\nendmodule\n",
       "module m;\n  always_comb\n    unique case (size)\n      2'b01:\n"
       "        axi_wr_be[0][dcache_data.paddr[$clog2(CVA6Cfg.AxiDataWidth/8)-1:0] +: 2222222] = '1; // hword\n"
       "      2'b10: a = b; // short\n    endcase\nendmodule\n"},
      // Comments trailing the lines of a chain its author broke: no code
      // breaks for one that was past the width as written, and operator
      // columns lined up by hand stay lined up around them.
      {"operator columns of a chain stay lined up past comments trailing its rows",
       "module m;\n"
       "  assign rd_err_o = (rd6p & rd4p)          | (rd6n & rd4n)              | // Delta disparity check\n"
       "                    (rd_i & rd6p)          | (~rd_i & rd6n)             | // Disparity check for 5b/6b code\n"
       "                    (rd_i & ~rd6n & FandG) | (~rd_i & ~rd6p & NFandNG)  | // Disparity check for 3b/4b code\n"
       "                    (rd_i & AandB & C)     | (~rd_i & NAandNB & ~C);      // Additional check for D7\n"
       "endmodule\n",
       "module m;\n"
       "  assign rd_err_o = (rd6p & rd4p)          | (rd6n & rd4n)             | // Delta disparity check\n"
       "                    (rd_i & rd6p)          | (~rd_i & rd6n)            | // Disparity check for 5b/6b code\n"
       "                    (rd_i & ~rd6n & FandG) | (~rd_i & ~rd6p & NFandNG) | // Disparity check for 3b/4b code\n"
       "                    (rd_i & AandB & C)     | (~rd_i & NAandNB & ~C);     // Additional check for D7\n"
       "endmodule\n"},
      {"an operand whose line was past the width only for its comment stays whole",
       "module m;\n  always_comb\n"
       "    if ((input_exp_q >= signed'(fpnew_pkg::int_width(int_fmt_q2) - 1 + op_mod_q2))    // larger than max\n"
       "        && !(!op_mod_q2                                                             // unless signed\n"
       "             && input_sign_q))\n      a = 1;\nendmodule\n",
       "module m;\n  always_comb\n"
       "    if ((input_exp_q >= signed'(fpnew_pkg::int_width(int_fmt_q2) - 1 + op_mod_q2)) // larger than max\n"
       "        && !(!op_mod_q2 // unless signed\n             && input_sign_q))\n      a = 1;\nendmodule\n"},
      // A comment line under a trailing comment, indented past it.
      {"a comment line indented under a trailing comment goes on with it, not with the next item",
       "module m;\n  logic a; // high after the grant\n                   // of a misaligned access\n  logic b;\n"
       "  logic c; // c\n  // of d\n  logic d;\nendmodule\n",
       "module m;\n  logic a; // high after the grant\n           // of a misaligned access\n  logic b;\n"
       "  logic c; // c\n  // of d\n  logic d;\nendmodule\n"},
      // A class's base written with its parameter values one per line.
      {"the values of a class's base written one per line stand one level in, named ones lined up",
       "class c #(\n    parameter int W = 1\n) extends b #(\n    .ITEM_T(item #(W)),\n    .CFG_T (cfg)\n);\nendclass\n",
       "class c #(parameter int W = 1) extends b #(\n  .ITEM_T(item #(W)),\n  .CFG_T (cfg)\n);\nendclass\n"},
      {"... written on one line, they stay as written", "class c extends b #(.ITEM_T(item),  .CFG_T(cfg));\nendclass\n",
       nullptr},
      // Macro pairs named *_begin and *_end enclose a list the author indents.
      {"the items between a _begin and its _end keep their level",
       "class c;\n`x_utils_begin(c)\n  `x_field_int(a, ALL)\n  `x_field_int(b, ALL)\n`x_utils_end\nendclass\n",
       "class c;\n  `x_utils_begin(c)\n    `x_field_int(a, ALL)\n    `x_field_int(b, ALL)\n  `x_utils_end\n"
       "endclass\n"},
      {"... also between a _param_..._begin and the plain _end that closes it",
       "class c;\n`x_param_utils_begin(c#(W))\n  `x_field_int(a, ALL)\n`x_utils_end\nendclass\n",
       "class c;\n  `x_param_utils_begin(c#(W))\n    `x_field_int(a, ALL)\n  `x_utils_end\nendclass\n"},
      {"not indented by the author, they stay flush",
       "class c;\n  `x_utils_begin(c)\n  `x_field_int(a, ALL)\n  `x_utils_end\nendclass\n", nullptr},
      {"a _begin without its _end", "class c;\n  `x_utils_begin(c)\n      `x_field_int(a, ALL)\nendclass\n",
       "class c;\n  `x_utils_begin(c)\n  `x_field_int(a, ALL)\nendclass\n"},
      // Tables lined up by hand in columns the rules leave alone.
      {"case items lined up after their colons stay lined up",
       "module m;\nalways_comb case (s)\nIDLE:      n = A;\nRUN:       n = B;\ndefault:   n = C;\nendcase\nendmodule\n",
       "module m;\n  always_comb case (s)\n    IDLE:    n = A;\n    RUN:     n = B;\n    default: n = C;\n  endcase\n"
       "endmodule\n"},
      {"... with a comment naming an empty statement in the column",
       "module m;\n  always_comb begin\n    unique case (s)\n      2'b01:   n = A;\n      2'b10:   n = B;\n"
       "      default: /* stay */;\n    endcase\n  end\nendmodule\n",
       nullptr,
       {80}},
      {"case items whose colons the author lined up keep the colons in a column",
       "module m;\nalways_comb case (c)\nDEVICE_NONBUFFERABLE              : a = 4'b0000;\n"
       "NORMAL_NONCACHEABLE_NONBUFFERABLE : a = 4'b0010;\ndefault: a = 4'b0011;\nendcase\nendmodule\n",
       "module m;\n  always_comb case (c)\n    DEVICE_NONBUFFERABLE             : a = 4'b0000;\n"
       "    NORMAL_NONCACHEABLE_NONBUFFERABLE: a = 4'b0010;\n    default                          : a = 4'b0011;\n"
       "  endcase\nendmodule\n"},
      {"case items whose labels the author padded inside to line up the colons keep them in a column",
       "module m;\nalways_comb case (len)\nlen_t'(4'b1   ) : a = 1;\nlen_t'(4'b1111) : a = 4;\nendcase\nendmodule\n",
       "module m;\n  always_comb case (len)\n    len_t'(4'b1)   : a = 1;\n    len_t'(4'b1111): a = 4;\n  endcase\n"
       "endmodule\n"},
      {"named arguments of a call lined up by hand keep their values in a column",
       "module m;\n  initial begin\n    csr_rd_check(.ptr           (csr),\n                 .blocking      "
       "(blocking),\n"
       "                 .compare_mask  (compare_mask));\n    f(.a (1),\n      .bb (2));\n  end\nendmodule\n",
       "module m;\n  initial begin\n    csr_rd_check(.ptr         (csr),\n                 .blocking    (blocking),\n"
       "                 .compare_mask(compare_mask));\n    f(.a(1),\n      .bb(2));\n  end\nendmodule\n"},
      {"case items not lined up stay so, and their assignments too",
       "module m;\nalways_comb case (s)\nIDLE: n = A;\nRUNNING:  nn = B; // c\nendcase\nendmodule\n",
       "module m;\n  always_comb case (s)\n    IDLE: n = A;\n    RUNNING: nn = B; // c\n  endcase\nendmodule\n"},
      {"a comment block whose line was past the width already keeps no row out of the table",
       "module m #(\n  parameter A_LONG = 1,\n  parameter B      = 0 // c\n"
       "                       // a comment line already past the width\n) ();\nendmodule\n",
       nullptr,
       {40}},
      {"labelled assertions lined up after their labels stay lined up, with their conditions",
       "module m;\ninitial begin\nNoPorts:  assert (NoPorts > 0) else $fatal(1, \"ports\");\n"
       "MaxTnx:   assert (MaxTrans   > 0) else $fatal(1, \"transactions\");\nend\n"
       "a_q:  assert property (@(posedge c) a) else $error(\"a\");\nbb_q: assert property (@(posedge c) b);\n"
       "endmodule\n",
       "module m;\n  initial begin\n    NoPorts: assert (NoPorts  > 0) else $fatal(1, \"ports\");\n"
       "    MaxTnx:  assert (MaxTrans > 0) else $fatal(1, \"transactions\");\n  end\n"
       "  a_q:  assert property (@(posedge c) a) else $error(\"a\");\n  bb_q: assert property (@(posedge c) b);\n"
       "endmodule\n"},
      {"an if joined to its statement inside a lined-up case item stays out of the items' table, and a block's "
       "begin is not padded",
       "module m;\nalways_comb case (s)\n2'b00:   x = 1;  // a\n2'b01:   x = 3;  // a\n2'b11: begin\n"
       "if (longer_condition)\nx = 1;  // b\nif (c) y = 1;\nend\ndefault: x = 0;\nendcase\nendmodule\n",
       "module m;\n  always_comb case (s)\n    2'b00:   x = 1; // a\n    2'b01:   x = 3; // a\n    2'b11: begin\n"
       "      if (longer_condition) x = 1; // b\n      if (c) y = 1;\n    end\n    default: x = 0;\n  endcase\n"
       "endmodule\n"},
      {"a chain broken after every operator, its operators in one column, stays so and lined up",
       "module m;\nassign a = first_operand |\n           second_op     |\n           third;\nassign b = x |\n"
       "           yy | z;\nassign c = p\n         | qq\n         | r;\nassign g = aa &&\n           bb &&\n           "
       "cc;\n"
       "endmodule\n",
       "module m;\n  assign a = first_operand |\n             second_op     |\n             third;\n"
       "  assign b = x | yy | z;\n  assign c = p | qq | r;\n  assign g = aa &&\n             bb &&\n             cc;\n"
       "endmodule\n"},
      {"... with comments trailing its operators, where its rows fit as written",
       "module m;\nassign k = fetch_err |\n           wb_exc    |   // why\n           run;\nendmodule\n",
       "module m;\n  assign k = fetch_err |\n             wb_exc    | // why\n             run;\nendmodule\n"},
      {"... and where one did not, its operators take single spaces",
       "module m;\nassign k = fetch_err |\n           wb_exc    |   // a comment that is too long\n"
       "           run;\nendmodule\n",
       "module m;\n  assign k = fetch_err |\n             wb_exc | // a comment that is too long\n"
       "             run;\nendmodule\n",
       {40}},
      {"names and entries written in rows keep the columns their author lined them up in",
       "module m;\n  logic wr_valid,       wr_ready,\n        sel_b,          sel_buf_b,\n"
       "        sel_valid,      sel_ready, sel_x;\n  assign y = {tmp.l, tmp.zero, tmp.a,\n"
       "              tmp.x, tmp.w,    tmp.r};\n  assign z = {tmp.l, tmp.zero, tmp.a,\n"
       "              tmp.x, tmp.w, tmp.r};\nendmodule\n",
       "module m;\n  logic wr_valid,  wr_ready,\n        sel_b,     sel_buf_b,\n"
       "        sel_valid, sel_ready, sel_x;\n  assign y = {tmp.l, tmp.zero, tmp.a,\n"
       "              tmp.x, tmp.w,    tmp.r};\n  assign z = {tmp.l, tmp.zero, tmp.a,\n"
       "              tmp.x, tmp.w, tmp.r};\nendmodule\n",
       {40}},
      {"arguments lined up by hand after the opening parenthesis, the later ones hung under the first, stay lined up",
       "module m;\n  function automatic int get(uvm_reg_field   field,\n                             uvm_reg_data_t  "
       "value);\n"
       "  endfunction\n  function automatic int put(uvm_reg_field field,\n                             uvm_reg_data_t "
       "value);\n"
       "  endfunction\nendmodule\n",
       "module m;\n  function automatic int get(\n    uvm_reg_field  field,\n    uvm_reg_data_t value\n  );\n"
       "  endfunction\n  function automatic int put(\n    uvm_reg_field field,\n    uvm_reg_data_t value\n  );\n"
       "  endfunction\nendmodule\n"},
      {"comments its author lined up at the ends of arguments one per line stay lined up",
       "module m;\n  initial begin\n    c = encrypt(plaintext,\n                key[127:64], // k0 the MSB half\n"
       "                key[63:0],   // k1 the LSB half\n                i+1);\n"
       "    d = {a,  // first\n         bb, // second\n         c}; // last\n  end\nendmodule\n",
       "module m;\n  initial begin\n    c = encrypt(plaintext,\n                key[127:64], // k0 the MSB half\n"
       "                key[63:0],   // k1 the LSB half\n                i + 1);\n"
       "    d = {a, // first\n         bb, // second\n         c}; // last\n  end\nendmodule\n"},
      {"the values of a pattern written in rows of several keep their rows where each fits",
       "module m;\n  localparam logic [3:0][7:0] T = '{\n    8'd1, 8'd2,\n    8'd3, 8'd4\n  };\n"
       "  assign s = '{'hDE, 'hAD, 'hBE,\n              'hEF, 'hCA};\n"
       "  assign t = '{aaaaaaaaaaaa, bbbbbbbbbbbbbb,\n    c, d};\nendmodule\n",
       "module m;\n  localparam logic [3:0][7:0] T = '{\n    8'd1, 8'd2,\n    8'd3, 8'd4\n  };\n"
       "  assign s = '{'hDE, 'hAD, 'hBE,\n               'hEF, 'hCA};\n"
       "  assign t = '{\n    aaaaaaaaaaaa,\n    bbbbbbbbbbbbbb,\n    c,\n    d\n  };\nendmodule\n",
       {40}},
      {"... hung under their brace past half the width too, as a concatenation's",
       "module m;\n  parameter logic [7:0][3:0] SHIFT_ROWS = '{4'hF, 4'hA, 4'h5, 4'h0,\n"
       "                                            4'hB, 4'h6, 4'h1, 4'hC};\nendmodule\n",
       nullptr,
       {80}},
      {"... and give the column up where a padded row would pass the width",
       "module m;\n  logic aaaaaaaaaaaa, bb,\n        c,            ddddddddddddddddddd;\nendmodule\n",
       "module m;\n  logic aaaaaaaaaaaa, bb,\n        c, ddddddddddddddddddd;\nendmodule\n",
       {40}},
      {"operators its author lined up in columns along the rows of a chain stay lined up",
       "module m;\n  assign cmp = (|valid_b_a)  | (|valid_b_b)  |\n               (|valid_ar_a) | (|valid_ar_b) |\n"
       "               (|valid_r_a)  | (|valid_r_b);\n  always_comb\n    if (Ext_enable   || Mode_enable || "
       "Prech_enable || Read_enable ||\n        Write_enable || DPD_enable  || PD_enable    || srr_enable) x = 1;\n"
       "endmodule\n",
       "module m;\n  assign cmp = (|valid_b_a)  | (|valid_b_b)  |\n               (|valid_ar_a) | (|valid_ar_b) |\n"
       "               (|valid_r_a)  | (|valid_r_b);\n  always_comb\n    if (Ext_enable   || Mode_enable || "
       "Prech_enable || Read_enable ||\n        Write_enable || DPD_enable  || PD_enable    || srr_enable)\n"
       "      x = 1;\nendmodule\n",
       {70}},
      {"... and give them all up where a padded row would pass the width",
       "module m;\n  assign x = aaaaaa | b |\n             c      | dddddddddddddddddddddd;\nendmodule\n",
       "module m;\n  assign x = aaaaaa | b |\n             c | dddddddddddddddddddddd;\nendmodule\n",
       {40}},
      {"assignments its author lined up across empty lines and comments stay one column; groups not lined up "
       "stay apart",
       "module m;\n  // read side\n  assign mst_read_req_o.aw        = '0;\n  assign mst_read_req_o.w         = '0;\n\n"
       "  // handshakes\n  assign mst_read_req_o.ar_valid  = slv_req_i.ar_valid;\n"
       "  assign slv_resp_o.ar_ready      = mst_read_resp_i.ar_ready;\n\n  assign a = b;\n  assign cc = d;\n"
       "  always_comb begin\n    wr_state_d         = wr_state_q;\n\n    axi_req_o.aw_valid = 1'b0;\n"
       "    wr_gnt_o           = 1'b0;\n  end\nendmodule\n",
       "module m;\n  // read side\n  assign mst_read_req_o.aw       = '0;\n  assign mst_read_req_o.w        = '0;\n\n"
       "  // handshakes\n  assign mst_read_req_o.ar_valid = slv_req_i.ar_valid;\n"
       "  assign slv_resp_o.ar_ready     = mst_read_resp_i.ar_ready;\n\n  assign a  = b;\n  assign cc = d;\n"
       "  always_comb begin\n    wr_state_d         = wr_state_q;\n\n    axi_req_o.aw_valid = 1'b0;\n"
       "    wr_gnt_o           = 1'b0;\n  end\nendmodule\n"},
      {"lines hanging in a later assignment of a statement move with its padded operator",
       "module m;\n  assign a_addr = paddr,\n         a_size = nc ? WORD_SIZE_OF_ONE_WORD : CACHE_LINE_SIZE_LONG,\n"
       "         a_command_long = READ;\nendmodule\n",
       "module m;\n  assign a_addr         = paddr,\n         a_size         = nc ? WORD_SIZE_OF_ONE_WORD :\n"
       "                          CACHE_LINE_SIZE_LONG,\n         a_command_long = READ;\nendmodule\n",
       {60}},
      {"parameters lined up across empty lines stay one column",
       "module m;\n  // map\n  parameter BASE           = 32'h8080_0000;\n  parameter SIZE           = 32'h1000;\n\n"
       "  parameter PRINTER_OFFSET = 32'h0;\n  parameter RANDOM_OFFSET  = 32'h40;\nendmodule\n",
       "module m;\n  // map\n  parameter BASE           = 32'h8080_0000;\n  parameter SIZE           = 32'h1000;\n\n"
       "  parameter PRINTER_OFFSET = 32'h0;\n  parameter RANDOM_OFFSET  = 32'h40;\nendmodule\n"},
      {"... also where the table is the first thing in the file",
       "parameter BASE           = 32'h8080_0000;\nparameter SIZE           = 32'h1000;\n\n"
       "parameter PRINTER_OFFSET = 32'h0;\nparameter RANDOM_OFFSET  = 32'h40;\n",
       nullptr},
      {"enumeration constants lined up across empty lines stay one column",
       "package p;\n  typedef enum logic [1:0] {\n    LB     = 2'b00,\n    LH     = 2'b01,\n\n    TAGST  = 2'b10,\n"
       "    TAGFL  = 2'b11\n  } op_e;\nendpackage\n",
       "package p;\n  typedef enum logic [1:0] {\n    LB    = 2'b00,\n    LH    = 2'b01,\n\n    TAGST = 2'b10,\n"
       "    TAGFL = 2'b11\n  } op_e;\nendpackage\n",
       {80}},
      {"declarations lined up across empty lines stay one column; one with a comment before its name stays "
       "apart",
       "module m;\n  data_t            w_data;\n  logic             w_last;\n\n  id_t              b_id;\n"
       "  logic             b_valid,  b_ready;\n\n  logic [3:0] a;\n\n  logic c;\n"
       "  logic                  /*pop*/ d;\n\n  logic                  e;\nendmodule\n",
       "module m;\n  data_t w_data;\n  logic  w_last;\n\n  id_t   b_id;\n  logic  b_valid, b_ready;\n\n"
       "  logic [3:0] a;\n\n  logic c;\n  logic /*pop*/ d;\n\n  logic e;\nendmodule\n"},
      {"... and where the output does not read so across some empty line, the groups it does read so "
       "across still line up as one",
       "module m;\n  logic         req;\n\n  logic         branch;\n  logic [31:0]  branch_addr;\n\n  // c\n"
       "  logic         ready;\n  logic [31:0]  rdata;\n\n  logic         enable;\nendmodule\n",
       "module m;\n  logic        req;\n\n  logic        branch;\n  logic [31:0] branch_addr;\n\n  // c\n"
       "  logic        ready;\n  logic [31:0] rdata;\n\n  logic        enable;\nendmodule\n"},
      {"... and so do declarations whose packed dimensions their author set apart in one column",
       "module m;\n  logic              [N-1:0]       a;\n  scoreboard_entry_t [N-1:0]       b;\n"
       "  logic              [N-1:0][31:0] c;\n\n  logic              [N-1:0]       d;\n"
       "  logic              [N-1:0][31:0] e;\nendmodule\n",
       nullptr},
      {"... and so do labelled statements whose statements their author lined up",
       "module m;\n  initial begin\n    complete:   assert (a);\n\n    enable:     assert (b);\n\n"
       "    stable_ctl: assert (c);\n  end\nendmodule\n",
       nullptr},
      {"... each group on its own where a row of them does not fit",
       "module m;\n  assign mst_read_req_o.aw        = '0;\n\n"
       "  assign mst_read_req_o.ar_valid  = slv_req_i.ar_valid;\n"
       "  assign slv_resp_o.ar_ready      = mst_read_resp_i.ar_ready;\nendmodule\n",
       "module m;\n  assign mst_read_req_o.aw = '0;\n\n  assign mst_read_req_o.ar_valid =\n      slv_req_i.ar_valid;\n"
       "  assign slv_resp_o.ar_ready =\n      mst_read_resp_i.ar_ready;\nendmodule\n",
       {40}},
      {"an operator glued to its operand is read one space after it, as it prints",
       "module m #(\n  parameter P = pkg::Clr |\n                pkg::Incr|\n                pkg::Set,\n"
       "  parameter Q = pkg::Clr  |\n                pkg::Incr|\n                pkg::Set\n) ();\nendmodule\n",
       "module m #(\n  parameter P = pkg::Clr | pkg::Incr | pkg::Set,\n  parameter Q = pkg::Clr  |\n"
       "                pkg::Incr |\n                pkg::Set\n) ();\nendmodule\n"},
      {"operators lined up only by padding inside their operands read as the operands print: not lined up",
       "module m;\nassign g = a   == b &&\n           ccc == d &&\n           e   == f;\nendmodule\n",
       "module m;\n  assign g = a == b && ccc == d && e == f;\nendmodule\n"},
      {"a conditional broken before ? and : that does not fit keeps those breaks",
       "module m;\n  assign x = tag_i\n      ? a & b & c\n      : d & e & f;\nendmodule\n",
       "module m;\n  assign x = tag_i\n             ? a & b & c\n             : d & e & f;\nendmodule\n",
       {30}},
      {"one that fits is joined", "module m;\n  assign x = tag_i\n      ? a & b & c\n      : d & e & f;\nendmodule\n",
       "module m;\n  assign x = tag_i ? a & b & c : d & e & f;\nendmodule\n"},
      {"a chain's colons and its last alternative under the values stay where the author lined them up",
       "module m;\n  assign fetch_addr_d = branch_i ? branch_addr_q :\n                        stall_i  ? fetch_addr_q "
       " :\n"
       "                                   fetch_addr_q;\nendmodule\n",
       nullptr},
      {"... in a declaration's value too, its first row starting after the name",
       "module m;\n  localparam int Bits = (EnableParity) ? 9          :\n"
       "                        (EnableECC)    ? TotalWidth :\n"
       "                                         DataBitsPerMask;\nendmodule\n",
       nullptr},
      {"... also where its conditions, of one length, put the question marks in one column unpadded",
       "module m;\n  assign ping_tog_pd = (send_init) ? 1'b0         :\n"
       "                       (send_ping) ? ~ping_tog_pq : ping_tog_pq;\nendmodule\n",
       "module m;\n  assign ping_tog_pd = (send_init) ? 1'b0         :\n"
       "                       (send_ping) ? ~ping_tog_pq :\n                       ping_tog_pq;\nendmodule\n"},
      {"... or by padding inside them, their operands lined up",
       "module m;\n  assign d = aa &  bb ? x     :\n             aa & ~bb ? yyyyy :\n             z;\nendmodule\n",
       "module m;\n  assign d = aa & bb  ? x     :\n             aa & ~bb ? yyyyy :\n             z;\nendmodule\n"},
      {"... with comments trailing its colons",
       "module m;\n  assign d = (req_i && ack_o) ? 1'b1               : // clear\n"
       "             (word_ack)       ? fips_q & word_fips : // accumulate\n"
       "                                fips_q;\nendmodule\n",
       nullptr},
      {"a broken chain of conditionals keeps its question marks lined up where its author did",
       "module m;\nassign d = sel_one ? one :\n           sel_2   ? two :\n           three;\n"
       "assign e = s ? one :\n           sel_2 ? two : three;\nendmodule\n",
       "module m;\n  assign d = sel_one ? one :\n             sel_2   ? two :\n             three;\n"
       "  assign e = s ? one :\n             sel_2 ? two :\n             three;\nendmodule\n"},
      {"an else-statement its author lined up with the then-statement stays lined up; one not lined up stays so",
       "module m;\nalways_ff @(posedge clk) begin\n   if(!rst_ni) q <= '0;\n   else        q <= d;\n"
       "   if (a) x = 1;\n   else x = 2;\nend\nendmodule\n",
       "module m;\n  always_ff @(posedge clk) begin\n    if (!rst_ni) q <= '0;\n    else         q <= d;\n"
       "    if (a) x = 1;\n    else x = 2;\n  end\nendmodule\n"},
      {"... a return statement too",
       "function f;\n  if (val == D-1) return 0;\n  else            return val + 1;\nendfunction\n",
       "function f;\n  if (val == D - 1) return 0;\n  else              return val + 1;\nendfunction\n"},
      // Operand and operator columns inside values.
      {"operands and operators its author lined up inside values stay lined up, after unary operators too",
       "module m;\n  assign incr =  ack_in && !ack_out;\n  assign decr = !ack_in &&  ack_out;\n"
       "  assign set  =  ack_in &&  ack_out;\n  always_comb begin\n    a   = base +  i      * w;\n"
       "    bbb = base + (i + 1) * w;\n  end\nendmodule\n",
       "module m;\n  assign incr =  ack_in && !ack_out;\n  assign decr = !ack_in &&  ack_out;\n"
       "  assign set  =  ack_in &&  ack_out;\n  always_comb begin\n    a   = base + i       * w;\n"
       "    bbb = base + (i + 1) * w;\n  end\nendmodule\n"},
      // Kept in part, the padding would read as ragged.
      {"a row whose author justified numbers to the right keeps no column inside its value",
       "function f;\n  sum0 = rotr(w_1,   7) ^ rotr(w_1,  18) ^ shiftr(w_1,   3);\n"
       "  sum1 = rotr(w_14, 17) ^ rotr(w_14, 19) ^ shiftr(w_14, 10);\nendfunction\n",
       "function f;\n  sum0 = rotr(w_1, 7) ^ rotr(w_1, 18) ^ shiftr(w_1, 3);\n"
       "  sum1 = rotr(w_14, 17) ^ rotr(w_14, 19) ^ shiftr(w_14, 10);\nendfunction\n"},
      {"a gap the layout would close lines up as well: before a select, after an opening bracket; a token at the "
       "place of such a column joins it whatever its gap",
       "module m;\nassign rvfi_valid     = rvfi_stage_valid     [RVFI_STAGES-1];\n"
       "assign rvfi_rs1_rdata = rvfi_stage_rs1_rdata [RVFI_STAGES-1];\n"
       "assign rise_o = (~diff_pq &  diff_pi) & ~sigint_o;\nassign fall_o = ( diff_pq & ~diff_pi) & ~sigint_o;\n"
       "always_comb case (s)\n  1:   f = {      x[52:1]};\n  2:   f = {1'b0, x[54:4]};\n"
       "  'h3: f = {10'b0,x[54:13]};\nendcase\nendmodule\n",
       "module m;\n  assign rvfi_valid     = rvfi_stage_valid    [RVFI_STAGES-1];\n"
       "  assign rvfi_rs1_rdata = rvfi_stage_rs1_rdata[RVFI_STAGES-1];\n"
       "  assign rise_o         = (~diff_pq &  diff_pi) & ~sigint_o;\n"
       "  assign fall_o         = ( diff_pq & ~diff_pi) & ~sigint_o;\n  always_comb case (s)\n"
       "    1:   f = {       x[52:1]};\n    2:   f = {1'b0,  x[54:4]};\n    'h3: f = {10'b0, x[54:13]};\n"
       "  endcase\nendmodule\n",
       {80}},
      {"the comment trailing an expression's last line continues the column of the comments on its lines above",
       "module m;\n  assign ok = !is_sealed && // not sealed\n              valid_q   && // valid\n"
       "              tag_q     && // a capability\n              !out;        // in range\nendmodule\n",
       "module m;\n  assign ok = !is_sealed && // not sealed\n              valid_q    && // valid\n"
       "              tag_q      && // a capability\n              !out;         // in range\nendmodule\n",
       {80}},
      {"... across a comment line between the rows",
       "module m;\n  assign b_ready = !fifo_empty &&  rsp_sel;\n  // the read side\n"
       "  assign r_ready = !fifo_empty && !rsp_sel;\nendmodule\n",
       nullptr},
      {"... also between the assignments of one statement, a row without the column between them",
       "module m;\n  assign st1_rtab_alloc_o          = st1_rtab_alloc          & ~st1_req_rtab_i,\n"
       "         st1_rtab_alloc_and_link_o = st1_rtab_alloc_and_link,\n"
       "         st1_rtab_rback_o          = st1_rtab_alloc          &  st1_req_rtab_i;\nendmodule\n",
       "module m;\n  assign st1_rtab_alloc_o          = st1_rtab_alloc & ~st1_req_rtab_i,\n"
       "         st1_rtab_alloc_and_link_o = st1_rtab_alloc_and_link,\n"
       "         st1_rtab_rback_o          = st1_rtab_alloc &  st1_req_rtab_i;\nendmodule\n"},
      {"tokens inside brackets line up with none outside, nor values whose operators stand apart",
       "module m;\nassign snan = e_max  && !f_msb && !cnan;\nassign qnan = e_zero &&  f_msb || cnan;\n"
       "assign norm =!(e_zero && f_msb) && !cnan;\nassign set  =  ack_in;\nassign a_o   = alloc;\nendmodule\n",
       "module m;\n  assign snan = e_max  && !f_msb && !cnan;\n  assign qnan = e_zero &&  f_msb || cnan;\n"
       "  assign norm = !(e_zero && f_msb) && !cnan;\n  assign set  = ack_in;\n  assign a_o  = alloc;\nendmodule\n"},
      {"a row whose value breaks gives up the columns inside values of its table",
       "module m;\nassign rdy  = EnableVectors ? &ready_lanes_of_divsqrt[NUM-1:0] : ready[0];\n"
       "assign done = EnableVectors ? &done_lanes[NUM-1:0]             : done[0];\nendmodule\n",
       "module m;\n  assign rdy  = EnableVectors ? &ready_lanes_of_divsqrt[NUM-1:0] :\n                ready[0];\n"
       "  assign done = EnableVectors ? &done_lanes[NUM-1:0] : done[0];\nendmodule\n",
       {.width = 70}},
      {"labelled statements not lined up stay so",
       "module m;\ninitial begin\nA: assert (a) else $error(\"a\");\nLONGER:  x = 1;\nend\nendmodule\n",
       "module m;\n  initial begin\n    A: assert (a) else $error(\"a\");\n    LONGER: x = 1;\n  end\nendmodule\n"},
      {"ifs whose statements the author lined up stay lined up; else and blocks take no part",
       "module m;\nalways_comb begin\nif (a)    x = 1;\nif (bbbb) y = 2;\nif (c) z = 3; else z = 4;\n"
       "if (d)    begin w = 1; end\nif (ee) v = 1;\nif (f)  u = 1;\nend\nendmodule\n",
       "module m;\n  always_comb begin\n    if (a)    x = 1;\n    if (bbbb) y = 2;\n    if (c) z = 3;\n    else z = "
       "4;\n"
       "    if (d) begin\n      w = 1;\n    end\n    if (ee) v = 1;\n    if (f)  u = 1;\n  end\nendmodule\n"},
      {"typedef names lined up stay lined up; single spaces stay single",
       "package p;\ntypedef logic [W-1:0]      id_t;\ntypedef logic [WIDE-1:0]   addr_t;\ntypedef int x_t;\n\n"
       "typedef   logic [3:0]   n_t ;\ntypedef int  unsigned  u_t;\nendpackage\n",
       "package p;\n  typedef logic [W-1:0]    id_t;\n  typedef logic [WIDE-1:0] addr_t;\n  typedef int              "
       "x_t;\n\n"
       "  typedef logic [3:0] n_t;\n  typedef int unsigned u_t;\nendpackage\n"},
      {"typedefs keep the column of dimensions or parameter values the author lined up, the other rows theirs",
       "package p;\ntypedef logic unsigned [7:0]  u8_t;\ntypedef logic signed   [7:0]  s8_t;\ntypedef logic [3:0] "
       "n_t;\n\n"
       "typedef cls_a  #(.W(W), .D(D)) a_t;\ntypedef cls_bb #(.W(W))        b_t;\ntypedef logic [7:0]    byte_t;\n\n"
       "typedef mem_id_t [N-1:0] id_t;\ntypedef port_t [N-1:0] port_t;\nendpackage\n",
       "package p;\n  typedef logic unsigned [7:0] u8_t;\n  typedef logic signed   [7:0] s8_t;\n"
       "  typedef logic [3:0]          n_t;\n\n  typedef cls_a  #(.W(W), .D(D)) a_t;\n  typedef cls_bb #(.W(W))        "
       "b_t;\n"
       "  typedef logic [7:0]            byte_t;\n\n  typedef mem_id_t [N-1:0] id_t;\n  typedef port_t [N-1:0] "
       "port_t;\n"
       "endpackage\n"},
      {"packed dimensions set apart from their types keep their column",
       "module m (\n  input  fu_data_t    [N-1:0]          fu_data_i,\n  input  logic                         clk_i,\n"
       "  output logic        [3:0]            q_o\n);\n  TagType    [0:N]    tag_q;\n  logic      [0:N]    mask_q;\n"
       "endmodule\n",
       "module m (\n  input  fu_data_t [N-1:0] fu_data_i,\n  input  logic             clk_i,\n"
       "  output logic     [3:0]   q_o\n);\n  TagType [0:N] tag_q;\n  logic   [0:N] mask_q;\nendmodule\n"},
      {"packed dimensions glued to their types stay glued",
       "module m (\n  input  data_t [N-1:0] d_i,\n  output logic [3:0]    q_o\n);\nendmodule\n", nullptr},
      {"dimensions lined up by hand",
       "module m (\n  input  data_t [N-1:0] d_i,\n  output logic  [3:0]   q_o\n);\nendmodule\n", nullptr},
      {"macro calls whose arguments the author lined up stay lined up, apart from other rows",
       "module m;\n  typedef logic [W-1:0]     id_t;\n  typedef logic [WIDE-1:0]  addr_t;\n"
       "  `TYPEDEF_AW(aw_t, addr_t, id_t)\n  `TYPEDEF_W(w_t, data_t, strb_t)\n\n"
       "  `FFL(op_q[i+1],   op_q[i],     en, RNE)\n  `FFL(op_mod_q[i+1], op_mod_q[i], en, '0) // c\n"
       "  `FFL(tag_q[i+1],    tag_q[i],    en, TagType'('0))\nendmodule\n",
       "module m;\n  typedef logic [W-1:0]    id_t;\n  typedef logic [WIDE-1:0] addr_t;\n"
       "  `TYPEDEF_AW(aw_t, addr_t, id_t)\n  `TYPEDEF_W(w_t, data_t, strb_t)\n\n"
       "  `FFL(op_q[i+1],     op_q[i],     en, RNE)\n  `FFL(op_mod_q[i+1], op_mod_q[i], en, '0) // c\n"
       "  `FFL(tag_q[i+1],    tag_q[i],    en, TagType'('0))\nendmodule\n"},
      {"a comment line that stays where it was written stays there above a region kept as written",
       "class c;\n  // xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"
       "    join_none\nfunction f();endfunction\nendclass\n",
       "class c;\n  // xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"
       "      join_none\n  function f();\n  endfunction\nendclass\n"},
      {"pieces kept as written, with no item laid out beside them, keep their places from the least indented",
       "module m;\n      end\n   }\nx\nendmodule\n", "module m;\n        end\n     }\n  x\nendmodule\n"},
      // The rest of a statement after a macro usage, which the parser keeps
      // as written, stays on the usage's line; its later lines, placed from
      // their line's indentation, break nothing before it. The usage stays
      // as written like the ones below it.
      {"a piece kept as written that starts on an item's line stays on that line",
       "module m;\n   `M(3,1) else\n   `M(2,1) else\n   begin\n     assign output_name_long = input_name_long;\n"
       "   end\nendmodule\n",
       "module m;\n  `M(3,1) else\n  `M(2,1) else\n  begin\n    assign output_name_long = input_name_long;\n"
       "  end\nendmodule\n",
       {40}},
      {"ports without a type padded to a name column one short of the typed ports' line up with them",
       "module m (\n  input                          clk_i,\n  input                          rst_ni,\n"
       "  input  mubi_t                   mubi_i,\n  output mubi_t [NumCopies-1:0]   mubi_o\n);\nendmodule\n",
       "module m (\n  input                         clk_i,\n  input                         rst_ni,\n"
       "  input  mubi_t                 mubi_i,\n  output mubi_t [NumCopies-1:0] mubi_o\n);\nendmodule\n"},
      {"... and so do rows padded to a name column one past the row above's",
       "module m;\n   wire [1:0][tagged_width_lp-1:0] multi_data;\n"
       "   wire [1:0]                      multi_valid;\n\n   //   A B  i/o   channels\n"
       "   wire [1:0][1:0][num_in_p-1:0][width_p-1:0] data;\n"
       "   wire [1:0][1:0][num_in_p-1:0]               valid;\n"
       "   wire [1:0][1:0][num_in_p-1:0]               yumi;\nendmodule\n",
       "module m;\n  wire [1:0][tagged_width_lp-1:0] multi_data;\n"
       "  wire [1:0]                      multi_valid;\n\n  //   A B  i/o   channels\n"
       "  wire [1:0][1:0][num_in_p-1:0][width_p-1:0] data;\n"
       "  wire [1:0][1:0][num_in_p-1:0]              valid;\n"
       "  wire [1:0][1:0][num_in_p-1:0]              yumi;\nendmodule\n"},
      {"a port list its author lined up across its groups stays one table",
       "module m (\n  input  logic        clk_i,\n  input  logic        rst_ni,\n\n  // Data\n"
       "  input  logic [31:0] data_i,\n  output logic        valid_o,\n  output logic [31:0] data_o\n);\nendmodule\n",
       nullptr},
      {"groups lined up as one table line up each on its own where a padded row would pass the width",
       "module m (\n  input  logic             clk_i,\n  input  logic             rst_ni,\n\n"
       "  input  logic [Width-1:0] wdata_i,\n"
       "  output logic [Width-1:0] rdata_o // Read data, returned one cycle after req_i is high, and so on.\n"
       ");\nendmodule\n",
       nullptr},
      {"groups lined up only through a name after a comment, which is not padded, line up each on its own",
       "module m (\n  input  logic          clk_i,\n  input  logic          rst_ni,\n\n"
       "  input  logic/*c*/     valid_i,\n  output logic          ready_o,\n\n  input  logic          rsp_valid_i,\n"
       "  output data_t         rsp_o\n);\nendmodule\n",
       "module m (\n  input logic clk_i,\n  input logic rst_ni,\n\n  input  logic /*c*/ valid_i,\n"
       "  output logic ready_o,\n\n  input  logic  rsp_valid_i,\n  output data_t rsp_o\n);\nendmodule\n"},
      {"groups that line up only as each lines up on its own stay apart",
       "module m (\n  input         clk_i,\n  /* c */ input reset_i,\n\n  input          en_i,\n"
       "  output [10:0] id_o\n);\nendmodule\n",
       "module m (\n  input         clk_i,\n  /* c */ input reset_i,\n\n  input         en_i,\n"
       "  output [10:0] id_o\n);\nendmodule\n"},
      // Spacing inside a macro argument is printed as written: it lines
      // nothing up, even where a hung argument brings it to the first line.
      {"a call after a hung call is no row of a table",
       "class c;\n  function void f();\n    `RAND_WITH(rsp, (cmd == A)  -> n ==  256;\n"
       "                    (cmd == BB) -> n == 1024;)\n    `down(x, y);\n  endfunction\nendclass\n",
       nullptr},
      {"likewise a call broken after its first argument, without its semicolon",
       "module m;\n  initial begin\n    `CHK(a,\n      a.x  == 1;\n      a.yy == 2;)\n    `info(b, c)\n  "
       "end\nendmodule\n",
       nullptr},
      {"calls of several macros the author lined up are kept as written, the blank before ( included",
       "class c;\n  `uvm_object_utils_begin(c)\n    `uvm_field_enum(op_req_e, req_op, UVM_DEFAULT)\n"
       "    `uvm_field_int (addr,             UVM_DEFAULT)\n    `uvm_field_int (data,             UVM_DEFAULT)\n"
       "  `uvm_object_utils_end\nendclass\n",
       nullptr},
      {"argument columns line up only among calls of one macro",
       "module m;\n  `FOO(a,   b)\n  `FOO(cc, d)\n  `BAR(x,     y)\nendmodule\n",
       "module m;\n  `FOO(a,  b)\n  `FOO(cc, d)\n  `BAR(x, y)\nendmodule\n"},
      {"calls of one subroutine whose arguments the author lined up stay lined up, as macro calls do",
       "class c;\n  function void f();\n    add_field(\"USIP\",   1,  WARL);\n    add_field(\"WPRI0\",  1,  WPRI);\n\n"
       "    obj.set(\"MIE\",  0);\n    obj.set(\"SPIE\", 1);\n\n    $display(\"a %d\", x);\n"
       "    $display(\"bb %d\", y);\n  endfunction\nendclass\n",
       "class c;\n  function void f();\n    add_field(\"USIP\",  1, WARL);\n    add_field(\"WPRI0\", 1, WPRI);\n\n"
       "    obj.set(\"MIE\",  0);\n    obj.set(\"SPIE\", 1);\n\n    $display(\"a %d\", x);\n"
       "    $display(\"bb %d\", y);\n  endfunction\nendclass\n"},
      {"a net type after the direction lines up with the types",
       "module m (\n  input  logic       clk_i,\n  input  wire        rx_i,\n  input  wire [3:0]  rxd_i,\n"
       "  output wire        tx_o\n);\nendmodule\n",
       "module m (\n  input  logic      clk_i,\n  input  wire       rx_i,\n  input  wire [3:0] rxd_i,\n"
       "  output wire       tx_o\n);\nendmodule\n"},
      {"assertions whose conditions the author lined up stay lined up; others stay as they are",
       "module m;\n  initial begin\n    assert (in.AXI_ID_WIDTH    == ID_WIDTH)   else $fatal(1, \"Wrong id\");\n"
       "    assert (in.AXI_USER_WIDTH  == USER_WIDTH) else $fatal(1, \"Wrong user\");\n"
       "    assert (a /*c*/ > 0) else $fatal(1, \"x\");\n  end\n  initial begin\n"
       "    assert (a > 0) else $fatal(1, \"x\");\n    assert (bbb > 0) else $fatal(1, \"y\");\n  end\nendmodule\n",
       "module m;\n  initial begin\n    assert (in.AXI_ID_WIDTH   == ID_WIDTH)   else $fatal(1, \"Wrong id\");\n"
       "    assert (in.AXI_USER_WIDTH == USER_WIDTH) else $fatal(1, \"Wrong user\");\n"
       "    assert (a /*c*/ > 0)                     else $fatal(1, \"x\");\n  end\n  initial begin\n"
       "    assert (a > 0) else $fatal(1, \"x\");\n    assert (bbb > 0) else $fatal(1, \"y\");\n  end\nendmodule\n"},
      {"two tables of assertions the author lined up one below the other stay two tables",
       "module m;\n  initial begin\n    assert (ADDR_WIDTH > 0) else $fatal(1, \"addr\");\n"
       "    assert (ID_WIDTH   > 0) else $fatal(1, \"id\");\n"
       "    assert (in.AXI_ADDR_WIDTH  == ADDR_WIDTH) else $fatal(1, \"a\");\n"
       "    assert (in.AXI_ID_WIDTH    == ID_WIDTH)   else $fatal(1, \"b\");\n  end\nendmodule\n",
       "module m;\n  initial begin\n    assert (ADDR_WIDTH > 0) else $fatal(1, \"addr\");\n"
       "    assert (ID_WIDTH   > 0) else $fatal(1, \"id\");\n"
       "    assert (in.AXI_ADDR_WIDTH == ADDR_WIDTH) else $fatal(1, \"a\");\n"
       "    assert (in.AXI_ID_WIDTH   == ID_WIDTH)   else $fatal(1, \"b\");\n  end\nendmodule\n"},
      {"no cell right after a block comment is padded, nor a block comment with code after it",
       "module m;\n  initial begin\n    assert(in.AXI_ADDR_WIDTH/*c*/ == out.AXI_ADDR_WIDTH);\n"
       "    assert/*c*/(in./*c*/AXI_DATA_WIDTH/*c*/ == /*c*/out.AXI_DATA_WIDTH)/*c*/;\n"
       "    assert/*c*/(in.AXI_ID_WIDTH/*c*/   <= out.AXI_ID_WIDTH  );\n"
       "    assert(in.AXI_USER_WIDTH ==/*c*/ out/*c*/.AXI_USER_WIDTH);\n  end\nendmodule\n",
       "module m;\n  initial begin\n    assert (in.AXI_ADDR_WIDTH /*c*/ == out.AXI_ADDR_WIDTH);\n"
       "    assert /*c*/ (in. /*c*/ AXI_DATA_WIDTH /*c*/ ==\n                  /*c*/ out.AXI_DATA_WIDTH)/*c*/;\n"
       "    assert /*c*/ (in.AXI_ID_WIDTH /*c*/ <= out.AXI_ID_WIDTH);\n"
       "    assert (in.AXI_USER_WIDTH == /*c*/ out /*c*/ .AXI_USER_WIDTH);\n  end\nendmodule\n",
       {80}},
      {"the later assignments of a statement, one per line, stay so and line up with the run; on one line, they stay",
       "module m;\n  assign ready_o        = arb_ready_i,\n         arb_valid_o    = valid_i,\n"
       "         arb_req_o.addr = req_i.addr;\n  assign x = y, zz = w;\n  assign p = q,\n         rr = s;\nendmodule\n",
       "module m;\n  assign ready_o        = arb_ready_i,\n         arb_valid_o    = valid_i,\n"
       "         arb_req_o.addr = req_i.addr;\n  assign x              = y, zz = w;\n  assign p              = q,\n"
       "         rr             = s;\nendmodule\n",
       {60}},
      {"a statement alone lines up its assignments as its author did, past the padding limit",
       "module m;\n  assign a                = x,\n         pma.uncacheable  = y,\n         cc               = z;\n"
       "endmodule\n",
       "module m;\n  assign a               = x,\n         pma.uncacheable = y,\n         cc              = z;\n"
       "endmodule\n",
       {40}},
      {"constraints whose operators the author lined up, one a column off, stay lined up; others stay as they are",
       "class c;\n  constraint d {\n    soft enabled            == 1;\n    soft is_active         == UVM_ACTIVE;\n"
       "    soft scoreboard_enabled == 1;\n  }\n  constraint e {\n    a == 1;\n    bbb == 2;\n    x inside {[0:3]};\n"
       "  }\nendclass\n",
       "class c;\n  constraint d {\n    soft enabled            == 1;\n    soft is_active          == UVM_ACTIVE;\n"
       "    soft scoreboard_enabled == 1;\n  }\n  constraint e {\n    a == 1;\n    bbb == 2;\n    x inside {[0:3]};\n"
       "  }\nendclass\n"},
      {"the values of declarations lined up by hand stay lined up; others take one space",
       "class c;\n  string name_str      = \"BLKNM\";\n  bit    name_override = 0;\n  int    count = 3;\n\n"
       "  string s = \"x\";\n  bit    longer_name = 0;\nendclass\n",
       "class c;\n  string name_str      = \"BLKNM\";\n  bit    name_override = 0;\n  int    count         = 3;\n\n"
       "  string s = \"x\";\n  bit    longer_name = 0;\nendclass\n"},
      {"second names lined up by hand stay lined up; others take one space",
       "module m;\n  logic aw_sent_q, aw_sent_d;\n  logic w_sent_q,  w_sent_d;\n\n  logic a, b;\n  logic cc, "
       "d;\nendmodule\n",
       nullptr},
      {"a second name whose column would pass the width stays where it prints, its row in the table",
       "module m;\n  field_t wr_free,        rd_free;\n  idx_t   wr_free_oup_id, rd_free_oup_id;\n"
       "  logic wr_exists, rd_exists, wr_exists_full, rd_full;\nendmodule\n",
       "module m;\n  field_t wr_free,        rd_free;\n  idx_t   wr_free_oup_id, rd_free_oup_id;\n"
       "  logic   wr_exists, rd_exists, wr_exists_full,\n          rd_full;\nendmodule\n",
       {50}},
      {"values lined up by hand that need no padding read as not lined up",
       "module m;\n  logic aa  = 1;\n  logic bb  = 0;\nendmodule\n",
       "module m;\n  logic aa = 1;\n  logic bb = 0;\nendmodule\n"},
      // A row the author left out of a table does not drive it.
      {"one long row stays out of the port table the author lined up",
       "module m (\n  input  logic             clk_i,\n  input  logic [7:0]       a_i,\n"
       "  input  prim_pkg::pad_attr_t [NMioPads-1:0] mio_attr_i,\n  output logic [NPads-1:0] b_o\n);\nendmodule\n",
       nullptr},
      {"a row the author left out that lies close joins the table",
       "module m (\n  input  logic         clk_i,\n  input  logic [7:0]   a_i,\n  input  data_t [3:0] d_i,\n"
       "  output logic        b_o\n);\nendmodule\n",
       "module m (\n  input  logic        clk_i,\n  input  logic [7:0]  a_i,\n  input  data_t [3:0] d_i,\n"
       "  output logic        b_o\n);\nendmodule\n"},
      {"rows longer than the column the author lined up stay where they print",
       "module m;\n  always_ff @(posedge clk) begin\n    ex3_zero      <= 1'b0;\n    ex3_qnan_f    <= 1'b0;\n"
       "    ex3_expnt_rst[12:0] <= 13'b0;\n    ex3_sign      <= 1'b0;\n  end\nendmodule\n",
       "module m;\n  always_ff @(posedge clk) begin\n    ex3_zero   <= 1'b0;\n    ex3_qnan_f <= 1'b0;\n"
       "    ex3_expnt_rst[12:0] <= 13'b0;\n    ex3_sign   <= 1'b0;\n  end\nendmodule\n",
       {120}},
      {"a row past the column the author lined up, by no more than the most padding, moves it there",
       "module m #(\n  parameter int               Width      = 1,\n  parameter type              StateEnumT = logic,\n"
       "  // Only in special cases.\n  parameter bit               EnableAlertTriggerSVA = 1\n) ();\nendmodule\n",
       "module m #(\n  parameter int  Width                 = 1,\n  parameter type StateEnumT            = logic,\n"
       "  // Only in special cases.\n  parameter bit  EnableAlertTriggerSVA = 1\n) ();\nendmodule\n",
       {120}},
      {"... farther past it, the row keeps its value where it prints",
       "module m #(\n  parameter int               Width      = 1,\n  parameter type              StateEnumT = logic,\n"
       "  // Only in special cases.\n  parameter bit               EnableAlertTriggerSVAxxxx = 1\n) ();\nendmodule\n",
       "module m #(\n  parameter int  Width      = 1,\n  parameter type StateEnumT = logic,\n"
       "  // Only in special cases.\n  parameter bit  EnableAlertTriggerSVAxxxx = 1\n) ();\nendmodule\n",
       {120}},
      {"... as where one padded to it would pass the width",
       "module m #(\n  parameter int Width      = 1,\n  parameter int StateEnumT = 32'(aaaaaaaaaaaaaaaaa + "
       "bbbbbbbbbbbbbbbbb),\n"
       "  parameter int EnableAlertTriggerSVA = 1\n) ();\nendmodule\n",
       nullptr,
       {72}},
      {"the first row of a list written comma first lines up with the rows after their commas",
       "module m\n( input        [9:0] data_i\n, input              rd_i\n\n, output logic [7:0] "
       "data_o\n);\nendmodule\n",
       "module m (\n    input        [9:0] data_i\n  , input              rd_i\n\n  , output logic [7:0] data_o\n);\n"
       "endmodule\n",
       {120}},
      {"labelled statements whose colons the author lined up keep them in a column",
       "module m;\n  initial begin\n    fork\n      proc_a    : run_a();\n      proc_bb   : run_b();\n"
       "      proc_long : run_c();\n    join\n  end\nendmodule\n",
       "module m;\n  initial begin\n    fork\n      proc_a   : run_a();\n      proc_bb  : run_b();\n"
       "      proc_long: run_c();\n    join\n  end\nendmodule\n",
       {120}},
      {"tables lined up apart on both sides of a comment line stay apart",
       "module m;\n  always_comb begin\n    req.aw_valid = aw_valid;\n    req.w_valid  = w_valid;\n"
       "    // readies\n    aw_ready = rsp.aw_ready;\n    w_ready  = rsp.w_ready;\n  end\nendmodule\n",
       nullptr,
       {120}},
      {"tables lined up apart with no line between them line up as one",
       "module m;\n  always_comb begin\n    req.aw_valid  = aw_valid;\n    req.w_valid   = w_valid;\n"
       "    aw_ready = rsp.aw_ready;\n    w_ready  = rsp.w_ready;\n  end\nendmodule\n",
       "module m;\n  always_comb begin\n    req.aw_valid = aw_valid;\n    req.w_valid  = w_valid;\n"
       "    aw_ready     = rsp.aw_ready;\n    w_ready      = rsp.w_ready;\n  end\nendmodule\n",
       {120}},
      {"parameters lined up apart on both sides of a comment line stay apart",
       "module m #(\n  /// Width\n  parameter int unsigned IdWidth = 0,\n  /// Depth\n  parameter bit          Fast    "
       "= 1'b0,\n"
       "  /// Channel\n  parameter type aw_t  = logic,\n  /// Request\n  parameter type req_t = logic\n) "
       "();\nendmodule\n",
       nullptr,
       {120}},
      {"two rows left out at one place line up with each other, apart from the table",
       "module m;\n  logic       a;\n  logic [1:0] b;\n  prim_pkg::pad_attr_t [N-1:0] c;\n"
       "  prim_pkg::pad_type_t [N-1:0]   dd;\nendmodule\n",
       "module m;\n  logic       a;\n  logic [1:0] b;\n  prim_pkg::pad_attr_t [N-1:0] c;\n"
       "  prim_pkg::pad_type_t [N-1:0] dd;\nendmodule\n"},
      {"a loose row keeps its later cells as printed, its earlier ones line up",
       "module m (\n  input  logic  a_i,\n  input  logic  b_i,\n  output prim_pkg::pad_attr_t [N-1:0] c_o = "
       "0\n);\nendmodule\n",
       "module m (\n  input  logic a_i,\n  input  logic b_i,\n  output prim_pkg::pad_attr_t [N-1:0] c_o = "
       "0\n);\nendmodule\n"},
      // A block comment's later lines move with it, whether its item is laid
      // out or kept as written: a second pass reads the same widths.
      {"an item whose moved comment passes the width is laid out, as a second pass does",
       "module m;\n    assign  b_o     = (a_i /*|| (c_i &&\n                        (d_i || e_i))*/) &&\n"
       "                        ~f_i;\nendmodule\n",
       "module m;\n        assign b_o = (a_i /*|| (c_i &&\n                          (d_i || e_i))*/) &&\n"
       "                     ~f_i;\nendmodule\n",
       {44, 8}},
      // Padding pushes no line that fitted as written past the width, its
      // comment included; one already past it keeps its code lined up.
      {"a row that padding would push past the width keeps its spacing",
       "module m;\n  assign exp[f] = E;\n  assign sign[f] = {info[f].is_normal, op[M-1:0]}; // zero pad\n"
       "  assign mantissa[f] = S;\nendmodule\n",
       "module m;\n  assign exp[f]      = E;\n  assign sign[f] = {info[f].is_normal, op[M-1:0]}; // zero pad\n"
       "  assign mantissa[f] = S;\nendmodule\n",
       {64}},
      {"a row that fitted as written is not padded past the width by its neighbours",
       "module m;\n  always_comb begin\n    unique case (s)\n      A: begin\n        if (x) begin\n"
       "          dai_cmd_done_o = 1'b1;\n"
       "          error_d = AccessError; // Signal this error, but do not go into terminal error state.\n"
       "        end\n      end\n    endcase\n  end\nendmodule\n",
       nullptr},
      {"colons lined up in rows of which some do not fit keep their column where they can",
       "class c;\n  task t();\n    case (csr_test_type)\n"
       "      \"hw_reset\": csr_base_seq::type_id::set_type_override(csr_hw_reset_seq::get_type());\n"
       "      \"rw\"      : csr_base_seq::type_id::set_type_override(csr_rw_seq::get_type());\n"
       "      \"bit_bash\": csr_base_seq::type_id::set_type_override(csr_bit_bash_seq::get_type());\n"
       "      default   : `uvm_fatal(`gfn, $sformatf(\"specified opt is invalid: +csr_%0s\", csr_test_type))\n"
       "    endcase\n  endtask\nendclass\n",
       "class c;\n  task t();\n    case (csr_test_type)\n      \"hw_reset\":\n"
       "        csr_base_seq::type_id::set_type_override(csr_hw_reset_seq::get_type());\n"
       "      \"rw\": csr_base_seq::type_id::set_type_override(csr_rw_seq::get_type());\n      \"bit_bash\":\n"
       "        csr_base_seq::type_id::set_type_override(csr_bit_bash_seq::get_type());\n"
       "      default   : `uvm_fatal(\n        `gfn, $sformatf(\"specified opt is invalid: +csr_%0s\", csr_test_type)\n"
       "      )\n    endcase\n  endtask\nendclass\n",
       {80}},
      {"a row past the width as written keeps its code lined up",
       "module m;\n  assign exp[f] = E;\n  assign sign[f] = {info[f].is_normal, op[M-1:0]}; // zero pad, as written\n"
       "  assign mantissa[f] = S;\nendmodule\n",
       "module m;\n  assign exp[f]      = E;\n  assign sign[f]     = {info[f].is_normal, op[M-1:0]}; // zero pad, as "
       "written\n"
       "  assign mantissa[f] = S;\nendmodule\n",
       {64}},
      {"... and its comment joins the column of the others' comments",
       "module m;\n  assign a = 1; // a comment so long that this line passes the width\n"
       "  assign bbbbbbbbbbbb = 22222222; // two\nendmodule\n",
       "module m;\n  assign a            = 1;        // a comment so long that this line passes the width\n"
       "  assign bbbbbbbbbbbb = 22222222; // two\nendmodule\n",
       {60}},
      // Trailing comments line up at the ends of the rows of a run.
      {"a comment inside a broken argument list does not line up with those after it",
       "module m;\ninitial begin\nfoo(aaaaaaaaaaaaaaaa, bbbbbbbbbbbbbbbbbbbbbbbbb, // first\ncccccccccccc);\n"
       "bar(c); // second\nbaz(d); // third\nend\nendmodule\n",
       "module m;\n  initial begin\n    foo(aaaaaaaaaaaaaaaa,\n        bbbbbbbbbbbbbbbbbbbbbbbbb, // first\n"
       "        cccccccccccc);\n    bar(c); // second\n    baz(d); // third\n  end\nendmodule\n",
       {48}},
      {"a comment at the end of a row of two lines lines up",
       "module m;\nassign x = f(aaaaaaaaaaaaaaaaaaaaaaaaaaaaa,\nb); // one\nassign yyyy = 1; // two\nendmodule\n",
       "module m;\n  assign x    = f(aaaaaaaaaaaaaaaaaaaaaaaaaaaaa,\n                  b); // one\n"
       "  assign yyyy = 1;    // two\nendmodule\n",
       {48}},
      {"a row that fits only with its trailing comment past the width is not broken for it",
       "module m;\nassign x = f(aaaaaaaaaaaaaaaaaaaaaa, b); // one\nassign yyyyyyyyyy = 1; // two\nendmodule\n",
       "module m;\n  assign x = f(aaaaaaaaaaaaaaaaaaaaaa, b); // one\n  assign yyyyyyyyyy = 1; // two\nendmodule\n",
       {48}},
      {"the last row of a conditional branch is not broken for its trailing comment and lines up",
       "module m;\n`ifdef A\n  parameter tWTR = 2.0; // delay\n  parameter tXP = 5.0; // exit power-down to the first "
       "valid "
       "command\n`endif\nendmodule\n",
       "module m;\n`ifdef A\n  parameter tWTR = 2.0; // delay\n  parameter tXP  = 5.0; // exit power-down to the first "
       "valid "
       "command\n`endif\nendmodule\n",
       {60}},
      {"a trailing comment continued on the lines below lines up, its lines with it",
       "module m;\n  localparam a    = 20; // one\n  localparam bbbb = 8;  // two\n                        // three\n"
       "  localparam c = 1;\nendmodule\n",
       "module m;\n  localparam a    = 20; // one\n  localparam bbbb = 8;  // two\n                        // three\n"
       "  localparam c    = 1;\nendmodule\n",
       {120}},
      {"where its author broke it so that the comment fits, it stays broken",
       "module m;\nassign x = f(aaaaaaaaaaaaaaaaaaaaaa,\nb); // one\nassign yyyyyyyyyy = 1; // two\nendmodule\n",
       "module m;\n  assign x          = f(aaaaaaaaaaaaaaaaaaaaaa,\n                        b); // one\n"
       "  assign yyyyyyyyyy = 1;    // two\nendmodule\n",
       {48}},
      {"... but where its new indentation puts the comment past the width either way, it joins",
       "module m;\nalways_comb begin\nx = {\n  a, b\n}; // a comment that fits here, written\nend\nendmodule\n",
       "module m;\n  always_comb begin\n    x = {a, b}; // a comment that fits here, written\n  end\nendmodule\n",
       {40}},
      {"no code breaks for a trailing comment too long for any line at its indentation",
       "module m;\nassign m = x == 0 ? 1 : ((h == 0 || x == (L - 1)) ? // a comment far too long for any line\n"
       "  a : b);\nalways_comb if (t[i] && !saved_q) e_d = 1'b1; // checking the valid bit avoids all conflicts\n"
       "endmodule\n",
       "module m;\n  assign m = x == 0 ? 1 :\n             ((h == 0 || x == (L - 1)) ? // a comment far too long for "
       "any line\n"
       "              a : b);\n  always_comb if (t[i] && !saved_q) e_d = 1'b1; // checking the valid bit avoids all "
       "conflicts\n"
       "endmodule\n",
       {48}},
      {"nor for one trailing a block's header that was past the width as written",
       "module m;\nfor (genvar lane = 0; lane < 4; lane++) begin : gen\n"
       "if (TrueSIMDClass && SIMD_WIDTH >= 10) begin : vectorial_true_class // true vectorial class blocks\n"
       "assign a = b;\nend\nend\nendmodule\n",
       "module m;\n  for (genvar lane = 0; lane < 4; lane++) begin : gen\n"
       "    if (TrueSIMDClass && SIMD_WIDTH >= 10) begin : vectorial_true_class // true vectorial class blocks\n"
       "      assign a = b;\n    end\n  end\nendmodule\n",
       {80}},
      {"... but the labels of a case item break for the comment after their begin where it fitted as written",
       "module m;\nalways_comb case (op)\n(op_i.CSEAL | op_i.CUNSEAL):\n  begin // cd <-- cs1; cd.otyp <-- cs2\n"
       "    x = 1;\n  end\nendcase\nendmodule\n",
       "module m;\n  always_comb case (op)\n    (op_i.CSEAL |\n     op_i.CUNSEAL): begin // cd <-- cs1; cd.otyp <-- "
       "cs2\n"
       "      x = 1;\n    end\n  endcase\nendmodule\n",
       {60}},
      // Sub-tables the author kept apart stay apart.
      {"two sub-tables of one port list keep their columns",
       "module m (\n  input  logic        clk_i,\n  input  logic        rst_ni,\n  input  logic [7:0]  a_i,\n"
       "  input  prim_pkg::pad_attr_t [NMioPads-1:0] mio_attr_i,\n  input  prim_pkg::pad_attr_t [NDioPads-1:0] "
       "dio_attr_i,\n"
       "  output logic [NPads-1:0]                   b_o\n);\nendmodule\n",
       "module m (\n  input  logic       clk_i,\n  input  logic       rst_ni,\n  input  logic [7:0] a_i,\n"
       "  input  prim_pkg::pad_attr_t [NMioPads-1:0] mio_attr_i,\n  input  prim_pkg::pad_attr_t [NDioPads-1:0] "
       "dio_attr_i,\n"
       "  output logic [NPads-1:0]                   b_o\n);\nendmodule\n"},
      // A table the width does not let line up as its author did is laid
      // out as a second pass reads it.
      {"rows that never fit drive no column; a table left with no padding reads as not lined up",
       "module m (\n  input  logic clk,\n  input  logic rst_n,\n  input  logic [ADDR_SIZE-1:0] addr,\n"
       "  input logic [NDATA-1:0][DATA_SIZE-1:0] wdata,\n  output logic [NDATA-1:0][DATA_SIZE-1:0] rdata\n);\n"
       "endmodule\n",
       "module m (\n  input logic clk,\n  input logic rst_n,\n  input logic [ADDR_SIZE-1:0] addr,\n"
       "  input logic [NDATA-1:0][DATA_SIZE-1:0] wdata,\n  output logic [NDATA-1:0][DATA_SIZE-1:0] rdata\n);\n"
       "endmodule\n",
       {40}},
      // Joined, the first row fits only unpadded: broken where its author
      // broke it, it stays in the table.
      {"a row its author broke to stay in a table stays broken when joining it would leave the table",
       "module m;\n  assign low_data     = sel_i ? write_data_i[7:0] :\n                                low_q[7:0];\n"
       "  assign high_data    = sel_i ? write_data_i[15:8] :\n                                high_q[DataWidth+7:8];\n"
       "  assign compare_data = sel_i ? write_data_i[23:16] :\n"
       "                                compare_q[DataWidth+23:16];\nendmodule\n",
       nullptr,
       {60}},
      // The same for a row of a sub-table, which would otherwise land in
      // the column of the sub-table above the comment.
      {"a row its author broke to stay in a sub-table stays broken there",
       "module m;\n  always_comb begin\n    a_q_long = a_d;\n    bb       = b;\n    // the rest\n"
       "    result_data_xx = x;\n    t.valid        = t.valid &\n"
       "                     (~is_sealed(a_cap) | &mask_qqqqq);\n    result_cap     = enc(t);\n  end\nendmodule\n",
       nullptr,
       {60}},
      {"a row whose author broke it elsewhere than it would break joins and leaves the table",
       "module m;\n  assign low_data = sel_i ? write_data_i[7:0]\n    : low_q[7:0];\n"
       "  assign high_data    = sel_i ? write_data_i[15:8] :\n                                high_q[DataWidth+7:8];\n"
       "  assign compare_data = sel_i ? write_data_i[23:16] :\n"
       "                                compare_q[DataWidth+23:16];\nendmodule\n",
       "module m;\n  assign low_data = sel_i ? write_data_i[7:0] : low_q[7:0];\n"
       "  assign high_data    = sel_i ? write_data_i[15:8] :\n                                high_q[DataWidth+7:8];\n"
       "  assign compare_data = sel_i ? write_data_i[23:16] :\n"
       "                                compare_q[DataWidth+23:16];\nendmodule\n",
       {60}},
      {"case items whose statements go to their own lines no longer read as lined up",
       "module m;\n  always_comb\n    case (s)\n      2'b00:   r = short_value;\n"
       "      2'b01:   r = a_rather_long_value_name + another_long_operand_name;\n"
       "      2'b10:   r = yet_another_long_value_name + a_long_operand_name;\n      default: r = '0;\n    endcase\n"
       "endmodule\n",
       "module m;\n  always_comb\n    case (s)\n      2'b00: r = short_value;\n      2'b01:\n"
       "        r = a_rather_long_value_name +\n            another_long_operand_name;\n      2'b10:\n"
       "        r = yet_another_long_value_name +\n            a_long_operand_name;\n      default: r = '0;\n"
       "    endcase\nendmodule\n",
       {60}},
      // The rows that fit no longer line up their names with the first
      // row's: they line them up among themselves, and so does the last,
      // next to them, rather than stand apart in a second column.
      {"a dimension column keeps the rows that fit; the others leave the name column",
       "module m;\n  logic            [WIDTH_OF_FETCH-1:0][CVA6Cfg.VLEN-1:0] rvc_imm;\n"
       "  logic            [WIDTH_OF_FETCH-1:0]                   instruction_valid;\n"
       "  bht_prediction_t [WIDTH_OF_FETCH-1:0]                   bht_prediction;\n"
       "  btb_prediction_t [WIDTH_OF_FETCH-1:0]                   btb_prediction_shifted;\n"
       "  ras_t                                                   ras_predict;\nendmodule\n",
       "module m;\n  logic            [WIDTH_OF_FETCH-1:0][CVA6Cfg.VLEN-1:0] rvc_imm;\n"
       "  logic            [WIDTH_OF_FETCH-1:0] instruction_valid;\n  bht_prediction_t [WIDTH_OF_FETCH-1:0] "
       "bht_prediction;\n"
       "  btb_prediction_t [WIDTH_OF_FETCH-1:0] btb_prediction_shifted;\n"
       "  ras_t                                 ras_predict;\nendmodule\n",
       {70}},
      // Lists written one entry per line.
      {"entries measured as they print: padding does not make them long",
       "module m;\n  assign s = '{\n    b: x,\n    default: 0\n  };\nendmodule\n",
       "module m;\n  assign s = '{\n    b:       x,\n    default: 0\n  };\nendmodule\n",
       {40}},
      {"a concatenation one entry per line is not filled",
       "module m;\nparameter int ADDRS [3] = {\nA,\nB,\nC\n};\nendmodule\n",
       "module m;\n  parameter int ADDRS[3] = {\n    A,\n    B,\n    C\n  };\nendmodule\n"},
      {"entries hanging under the first stay so",
       "module m;\nassign s = {a,\n b,\n c};\ninitial $display(\"%d\", a,\n  b);\nendmodule\n",
       "module m;\n  assign s = {a,\n              b,\n              c};\n  initial $display(\"%d\", a, "
       "b);\nendmodule\n"},
      {"long entries one per line stay so, below the brace or hanging under the first as written",
       "module m;\n  assign aon_enabled = {\n    aon_pin_out_ctl_i.pwrb_out.q,\n    aon_pin_out_ctl_i.key0_out.q,\n"
       "    aon_pin_out_ctl_i.key1_out.q\n  };\n  assign s = {aon_pin_out_ctl_i.pwrb_out.q,\n"
       "              aon_pin_out_ctl_i.key0_out.q};\nendmodule\n",
       "module m;\n  assign aon_enabled = {\n    aon_pin_out_ctl_i.pwrb_out.q,\n    aon_pin_out_ctl_i.key0_out.q,\n"
       "    aon_pin_out_ctl_i.key1_out.q\n  };\n  assign s = {aon_pin_out_ctl_i.pwrb_out.q,\n"
       "              aon_pin_out_ctl_i.key0_out.q};\nendmodule\n"},
      {"comma first with a comment before the first entry: no line of blanks",
       "module m;\n  wire [3:0] v = {\n    // reserved first\n     a // A\n    ,b // B\n  };\nendmodule\n",
       "module m;\n  wire [3:0] v = {\n    // reserved first\n      a // A\n    , b // B\n  };\nendmodule\n"},
      {"a pattern one item per line", "module m;\nassign s = '{a: 1,\n              b: 2};\nendmodule\n",
       "module m;\n  assign s = '{\n    a: 1,\n    b: 2\n  };\nendmodule\n"},
      {"two entries wrapped, the second not under the first, are no list one per line; hung under it, they are",
       "module m;\n  assign v = max(a_set_index,\n      b_set_index) + min(first_one_here,\n"
       "                         second_one);\nendmodule\n",
       "module m;\n  assign v = max(a_set_index, b_set_index) +\n             min(first_one_here,\n"
       "                 second_one);\nendmodule\n",
       {80}},
      {"one entry per line only because none fits beside another is filled",
       "module m;\nassign s = {aaaaaaaaaaaa,\n bbbbbbbbbbbb,\n cccccccccccc};\nendmodule\n",
       "module m;\n  assign s = {aaaaaaaaaaaa,\n              bbbbbbbbbbbb,\n              cccccccccccc};\nendmodule\n",
       {40}},
      {"a function's ports one per line stay so, lined up only as written",
       "function void f(input int a,\n output int bb);\nendfunction\n"
       "task t(\n  input  int a,\n  output int bb\n);\nendtask\n",
       "function void f(\n  input int a,\n  output int bb\n);\nendfunction\n"
       "task t(\n  input  int a,\n  output int bb\n);\nendtask\n"},
      {"class parameters one per line", "class c #(parameter int A = 1,\n parameter int BB = 2);\nendclass\n",
       "class c #(\n  parameter int A = 1,\n  parameter int BB = 2\n);\nendclass\n"},
      {"a list on one line stays grouped", "function void f(input int a, output int bb);\nendfunction\n", nullptr},
      // Columns the author made by hand stay lined up whatever the padding:
      // packed dimensions beside an empty type cell, unpacked dimensions set
      // apart from their names, the colons of case items whose labels differ
      // by one character.
      {"hand-made columns of dimensions and colons",
       "module m #(\n"
       "  parameter int Width = 1\n"
       ") (\n"
       "  input        [Width-1:0] in_i,\n"
       "  output logic [Width-1:0] out_o\n"
       ");\n"
       "  ax_queue_t         exp_aw_queue [N-1:0];\n"
       "  slave_exp_t        exp_w_fifo   [N-1:0][$];\n"
       "  always_comb begin\n"
       "    unique case (1'b1)\n"
       "      instr_j  : branch_imm = imm_j_type;\n"
       "      instr_cj : branch_imm = imm_cj_type;\n"
       "      default  : branch_imm = '0;\n"
       "    endcase\n"
       "  end\n"
       "endmodule\n",
       "module m #(\n"
       "  parameter int Width = 1\n"
       ") (\n"
       "  input        [Width-1:0] in_i,\n"
       "  output logic [Width-1:0] out_o\n"
       ");\n"
       "  ax_queue_t  exp_aw_queue[N-1:0];\n"
       "  slave_exp_t exp_w_fifo  [N-1:0][$];\n"
       "  always_comb begin\n"
       "    unique case (1'b1)\n"
       "      instr_j : branch_imm = imm_j_type;\n"
       "      instr_cj: branch_imm = imm_cj_type;\n"
       "      default : branch_imm = '0;\n"
       "    endcase\n"
       "  end\n"
       "endmodule\n"},
      {"statements lined up after labels stay so where one colon meets another's column by a slip",
       "module m;\n  always_comb begin\n    unique case (s)\n      INIT:    a = 1;\n      ABSORB:  a = 2;\n"
       "      KEEP :   a = 3;\n      ROUND:   a = 4;\n      default: a = 0;\n    endcase\n  end\nendmodule\n",
       "module m;\n  always_comb begin\n    unique case (s)\n      INIT:    a = 1;\n      ABSORB:  a = 2;\n"
       "      KEEP:    a = 3;\n      ROUND:   a = 4;\n      default: a = 0;\n    endcase\n  end\nendmodule\n"},
      {"a comment column lined up by hand stays whole where a line past the width sets it",
       "module m;\n"
       "  logic [7:0] address;  // the address of the instructions from below\n"
       "  logic [31:0] instruction;  // instruction word\n"
       "  branchpredict_sbe_t     branch_predict; // this field contains branch prediction information regarding the "
       "path\n"
       "  exception_t             ex;             // this field contains exceptions which might have happened earlier\n"
       "endmodule\n",
       "module m;\n"
       "  logic [7:0]         address;        // the address of the instructions from below\n"
       "  logic [31:0]        instruction;    // instruction word\n"
       "  branchpredict_sbe_t branch_predict; // this field contains branch prediction information regarding the path\n"
       "  exception_t         ex;             // this field contains exceptions which might have happened earlier\n"
       "endmodule\n"},
      {"a comment line heading the column of the comments below it stays at their column",
       "package p;\n"
       "   typedef struct packed {\n"
       "                   //  op param\n"
       "      logic op;    //   1   D   shift D\n"
       "      logic param; //   0   0   nop\n"
       "   } tag_s;\n"
       "endpackage\n",
       "package p;\n"
       "  typedef struct packed {\n"
       "                 //  op param\n"
       "    logic op;    //   1   D   shift D\n"
       "    logic param; //   0   0   nop\n"
       "  } tag_s;\n"
       "endpackage\n"},
      {"a modport written a channel per row keeps its rows where each fits",
       "interface i;\n"
       "  modport Master (\n"
       "    output aw_addr, aw_prot, aw_valid, input aw_ready,\n"
       "    input b_resp, b_valid, output b_ready\n"
       "  );\n"
       "  modport Monitor (\n"
       "    input aw_addr, aw_prot, aw_valid, aw_ready,\n"
       "          w_data, w_strb, w_valid, w_ready,\n"
       "          b_resp, b_valid, b_ready\n"
       "  );\n"
       "endinterface\n",
       "interface i;\n"
       "  modport Master (\n"
       "    output aw_addr, aw_prot, aw_valid, input aw_ready,\n"
       "    input b_resp, b_valid, output b_ready\n"
       "  );\n"
       "  modport Monitor (\n"
       "    input aw_addr, aw_prot, aw_valid, aw_ready,\n"
       "        w_data, w_strb, w_valid, w_ready,\n"
       "        b_resp, b_valid, b_ready\n"
       "  );\n"
       "endinterface\n"},
  };
  // The array converts to std::span<const Case> with its length deduced from the initializer
  // count, so adding or removing an entry needs no size kept by hand. The elements are const,
  // which keeps the shared static table from being changed through the span by any caller.
  return cases;
}

// Registers the Google Test case LayoutKept.Golden, which hands the whole kept() table to
// golden::expect in one call. How each case is formatted, compared and reported is decided by
// expect, not here. A new group of cases can follow the same pattern: a function returning a span
// over its own static array, plus one TEST line passing it to expect.
TEST(LayoutKept, Golden) { golden::expect(golden::kept()); }

}  // namespace golden
