// Layout of statements: whole files in, formatted text out, and a few
// shapes the parser never makes, built as trees.
#include <gtest/gtest.h>

#include <string>

#include "golden.hpp"

namespace golden {

// Gives the golden cases for statement layout. Each case holds a description, a whole source file,
// the text that file should format to, and an optional braced number. The number is the line
// width: the same assert-else input stays on one line with no number and moves its else one level
// in under {24}. Likewise the same for loop hangs its header after the parenthesis under {36} and
// breaks inside it, two levels in, under {20}. Where the expected text is nullptr, the input is
// itself written in the shape the other cases produce, with the author's breaks kept.
std::span<const Case> statements() {
  // The array is a function-local static, so the span returned below points at storage that
  // outlives each call. It is built once, on the first call, and later calls return the same
  // cases. Cases that share an input and differ only in width, such as the two for-header cases at
  // {36} and {20}, show where a layout changes as the width narrows. Keep each such pair together
  // when editing, so that what decides the break stays readable.
  static const Case cases[] = {
      {"an if whose condition breaks keeps its statement on a line of its own",
       "class c;\n  function void f();\n    if (!(this.cause inside {\n        A,\n        B\n      }))\n      s = 1;\n"
       "  endfunction\nendclass\n",
       nullptr},
      {"a simple then-statement puts else on a line of its own", "task t; if (a) x = 1; else x = 2; endtask\n",
       "task t;\n"
       "  if (a) x = 1;\n"
       "  else x = 2;\n"
       "endtask\n"},
      {"an assertion with an else of its own goes below an if without one, whose else it would read as",
       "task t; if (!reset) assert (a == b) else $error(\"m\"); if (c) assert (d); endtask\n",
       "task t;\n"
       "  if (!reset) assert (a == b) else $error(\"m\");\n"
       "  if (c) assert (d);\n"
       "endtask\n"},
      {"an if its author put below an if stays below it; one written beside it stays there",
       "task t;\n  if (v)\n    if (w) m <= d;\n  if (v) if (w) m <= d;\nendtask\n", nullptr},
      {"... so does an always block below a generate if",
       "module m;\n  if (debug_p)\n     always @(negedge clk_i) $display(\"v_r: %b\", v_r);\nendmodule\n",
       "module m;\n"
       "  if (debug_p)\n"
       "    always @(negedge clk_i) $display(\"v_r: %b\", v_r);\n"
       "endmodule\n"},
      {"... and an if or a loop below always_ff, a loop or a case label; the else of an if whose then-statement "
       "stays below follows it there",
       "module m;\n  always_ff @(posedge clk_i)\n\n    if (w_v_i) mem[a] <= d;\n  always_ff @(posedge clk_i) if (w) m "
       "<= d;\n"
       "  initial begin\n    for (int i = 0; i < 4; i++)\n      if (v[i]) x = i;\n    case (s)\n      1:\n"
       "        if (a) y = 1;\n    endcase\n  end\n  if (n > 1)\n    for (i = 0; i < 4; i++)\n"
       "      assign r[i] = a[i];\n  else\n    assign r = 1'b0;\nendmodule\n",
       nullptr},
      {"an if whose else a directive splits off keeps its statement below, where its author put it",
       "module m;\n  always_ff @(posedge clk_i) begin\n    if (r_v_i)\n      r_addr_r <= r_addr_i;\n"
       "`ifndef SYNTHESIS\n    else\n      r_addr_r <= 'X;\n`endif\n    if (v)\n      q <= d;\n  end\nendmodule\n",
       nullptr},
      {"end, else and begin share a line", "task t; if (a) begin x = 1; end else begin x = 2; end endtask\n",
       "task t;\n"
       "  if (a) begin\n"
       "    x = 1;\n"
       "  end else begin\n"
       "    x = 2;\n"
       "  end\n"
       "endtask\n"},
      {"after an end label, else starts a line", "task t; if (a) begin : b x = 1; end : b else x = 2; endtask\n",
       "task t;\n"
       "  if (a) begin : b\n"
       "    x = 1;\n"
       "  end : b\n"
       "  else x = 2;\n"
       "endtask\n"},
      {"an else-if chain stays at the if's level",
       "task t; unique if (a) begin x = 1; end else if (b) begin x = 2; end else begin x = 3; end endtask\n",
       "task t;\n"
       "  unique if (a) begin\n"
       "    x = 1;\n"
       "  end else if (b) begin\n"
       "    x = 2;\n"
       "  end else begin\n"
       "    x = 3;\n"
       "  end\n"
       "endtask\n"},
      {"a case header on one line, one item per line, blank lines kept",
       "task t; unique case ( sel ) inside 1,2: x = 0;\n\n default x = 1; endcase endtask\n",
       "task t;\n"
       "  unique case (sel) inside\n"
       "    1, 2: x = 0;\n"
       "\n"
       "    default x = 1;\n"
       "  endcase\n"
       "endtask\n"},
      {"a block in a case item starts on the item's line",
       "task t; case (s) default: begin x = 1; end endcase endtask\n",
       "task t;\n"
       "  case (s)\n"
       "    default: begin\n"
       "      x = 1;\n"
       "    end\n"
       "  endcase\n"
       "endtask\n"},
      {"randcase has no selector; an empty case body", "task t; randcase 1: x = 1; endcase case (s) endcase endtask\n",
       "task t;\n"
       "  randcase\n"
       "    1: x = 1;\n"
       "  endcase\n"
       "  case (s)\n"
       "  endcase\n"
       "endtask\n"},
      {"a for header on one line", "task t; for ( int i=0 ;i<4 ; i++ ) x = i; endtask\n",
       "task t;\n"
       "  for (int i = 0; i < 4; i++) x = i;\n"
       "endtask\n"},
      // A statement never starts on the last line of a header that breaks:
      // one that spans lines stays on its header's line where the header
      // prints on one line, and starts a line one level in where it breaks.
      {"a statement spanning lines after a header that breaks",
       "task t; for (int index = 0; index < limit; index++) if (x) begin y = 1; end endtask\n",
       "task t;\n"
       "  for (int index = 0;\n"
       "       index < limit;\n"
       "       index++)\n"
       "    if (x) begin\n"
       "      y = 1;\n"
       "    end\n"
       "endtask\n",
       {36}},
      {"one its author put below its header stays there",
       "module m;\nif (debug > 1)\nalways @(negedge clk) begin\n$display(\"x\");\nend\n"
       "always_ff @(posedge clk)\nif (rst) q <= 0;\nelse q <= d;\nendmodule\n",
       "module m;\n"
       "  if (debug > 1)\n"
       "    always @(negedge clk) begin\n"
       "      $display(\"x\");\n"
       "    end\n"
       "  always_ff @(posedge clk)\n"
       "    if (rst) q <= 0;\n"
       "    else q <= d;\n"
       "endmodule\n"},
      {"and after a header on one line, whatever its later lines",
       "module m; always_comb case (a) 0: y = 1; // a comment that passes the width\n endcase endmodule\n",
       "module m;\n"
       "  always_comb case (a)\n"
       "    0: y = 1; // a comment that passes the width\n"
       "  endcase\n"
       "endmodule\n",
       {36}},
      {"a timing control after a loop header that breaks",
       "task t; for (integer i = 0; i < reset_len(els, bits); i++) @(posedge tck); endtask\n",
       "task t;\n"
       "  for (integer i = 0;\n"
       "       i < reset_len(els, bits);\n"
       "       i++)\n"
       "    @(posedge tck);\n"
       "endtask\n",
       {36}},
      // An operator after a comment that ends its line cannot move up: the
      // chain leads its lines with its operators, also in an assertion.
      {"an assertion's condition written operator first, with comments",
       "module m;\nalways_ff @(posedge clk) begin\nassert (reset // reset\n| ~read // no read\n"
       "| (v == d)) else $error(\"bad\");\nend\nendmodule\n",
       "module m;\n"
       "  always_ff @(posedge clk) begin\n"
       "    assert (reset // reset\n"
       "            | ~read // no read\n"
       "            | (v == d)) else $error(\"bad\");\n"
       "  end\n"
       "endmodule\n"},
      {"a for header hangs after its parenthesis",
       "task t; for (int index = 0; index < limit; index++) x = index; endtask\n",
       "task t;\n"
       "  for (int index = 0;\n"
       "       index < limit;\n"
       "       index++)\n"
       "    x = index;\n"
       "endtask\n",
       {36}},
      {"a for header too deep to hang breaks inside, two levels in",
       "task t; for (int index = 0; index < limit; index++) x = index; endtask\n",
       "task t;\n"
       "  for (\n"
       "      int index = 0;\n"
       "      index < limit;\n"
       "      index++\n"
       "  )\n"
       "    x = index;\n"
       "endtask\n",
       {20}},
      {"empty for parts", "task t; for ( ; ; ) x = 1; for (i = 0;; i++) x = 1; endtask\n",
       "task t;\n"
       "  for (;;) x = 1;\n"
       "  for (i = 0;; i++) x = 1;\n"
       "endtask\n"},
      {"foreach variables", "task t; foreach (a[i,j]) x = 1; foreach (a[i,]) x = 1; foreach (a[ ,j]) x = 1; endtask\n",
       "task t;\n"
       "  foreach (a[i, j]) x = 1;\n"
       "  foreach (a[i,]) x = 1;\n"
       "  foreach (a[, j]) x = 1;\n"
       "endtask\n"},
      {"do with a block keeps end and while on one line; with a statement it does not",
       "task t; do begin x++; end while (x < 3); do x++; while (x < 3); endtask\n",
       "task t;\n"
       "  do begin\n"
       "    x++;\n"
       "  end while (x < 3);\n"
       "  do x++;\n"
       "  while (x < 3);\n"
       "endtask\n"},
      {"labels, timing controls, waits",
       "task t; l : x = 1; @(posedge clk)   begin x = 1; end #5; @e; wait (a) x = 1; wait(a); wait fork; endtask\n",
       "task t;\n"
       "  l: x = 1;\n"
       "  @(posedge clk) begin\n"
       "    x = 1;\n"
       "  end\n"
       "  #5;\n"
       "  @e;\n"
       "  wait (a) x = 1;\n"
       "  wait (a);\n"
       "  wait fork;\n"
       "endtask\n"},
      {"an else action that fits stays on the assertion's line", "task t; assert (a) else $error(\"bad\"); endtask\n",
       "task t;\n"
       "  assert (a) else $error(\"bad\");\n"
       "endtask\n"},
      {"an else action that does not fit moves one level in",
       "task t; assert (a) else $error(\"bad\"); endtask\n",
       "task t;\n"
       "  assert (a)\n"
       "    else $error(\"bad\");\n"
       "endtask\n",
       {24}},
      {"an else the author left on the assertion's line stays there, the action below one level in where it does not "
       "fit",
       "module m;\n  initial begin\n    assert (AxiAddrWidth >= AddrWidth) else\n"
       "        $fatal(1, \"AxiAddrWidth is not wide enough, has to be at least %0d-bit wide!\", AddrWidth);\n"
       "  end\n  initial assert (a) else\n    $error(\"short\");\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    assert (AxiAddrWidth >= AddrWidth) else\n"
       "      $fatal(1, \"AxiAddrWidth is not wide enough, has to be at least %0d-bit wide!\", AddrWidth);\n"
       "  end\n"
       "  initial assert (a) else\n"
       "    $error(\"short\");\n"
       "endmodule\n"},
      {"where else leaves no room on the header's line, the header stays whole and else moves down",
       "task t;\n  assert (condition_a == value_b) else\n    $error(\"x\");\nendtask\n",
       "task t;\n"
       "  assert (condition_a == value_b)\n"
       "    else\n"
       "      $error(\"x\");\n"
       "endtask\n",
       {36}},
      {"in a run of assertions, an action its author put below its else stays below",
       "task t;\nassert (a) else\n$error(\"a\");\nassert (bb) else // why\n$error(\"b\");\nassert (c) else "
       "$error(\"c\");\n"
       "endtask\n",
       "task t;\n"
       "  assert (a) else\n"
       "    $error(\"a\");\n"
       "  assert (bb) else // why\n"
       "    $error(\"b\");\n"
       "  assert (c) else $error(\"c\");\n"
       "endtask\n"},
      {"a block else action its author put below follows a header on one line; below a broken condition it stays "
       "below, one level in; one written after the header stays there",
       "task t;\n  assert (a)\n    else begin\n    $error(\"x\");\n  end\n"
       "  assert (condition_a == value_b || condition_c == value_d)\n    else begin\n    $error(\"x\");\n  end\n"
       "  assert (condition_a == value_b || condition_c == value_d) else begin\n    $error(\"x\");\n  end\n"
       "endtask\n",
       "task t;\n"
       "  assert (a)\n"
       "    else begin\n"
       "      $error(\"x\");\n"
       "    end\n"
       "  assert (condition_a == value_b ||\n"
       "          condition_c == value_d)\n"
       "    else begin\n"
       "      $error(\"x\");\n"
       "    end\n"
       "  assert (condition_a == value_b ||\n"
       "          condition_c == value_d) else begin\n"
       "    $error(\"x\");\n"
       "  end\n"
       "endtask\n",
       {48}},
      {"block actions share their end-else-begin line; a simple pass puts else below",
       "task t; assert (a) begin x = 1; end else begin x = 2; end assert #0 (a) x = 1; else x = 2; endtask\n",
       "task t;\n"
       "  assert (a) begin\n"
       "    x = 1;\n"
       "  end else begin\n"
       "    x = 2;\n"
       "  end\n"
       "  assert #0 (a) x = 1;\n"
       "  else x = 2;\n"
       "endtask\n"},
      {"a concurrent assertion with an empty pass statement",
       "module m; a_p : assert property ( a ) ; cover property (b) else $info(\"c\"); endmodule\n",
       "module m;\n"
       "  a_p: assert property (a);\n"
       "  cover property (b) else $info(\"c\");\n"
       "endmodule\n"},
      {"assignments with one operator line up; blocking next to nonblocking does not",
       "task t; x = 1; long_name = 2; y <= 3; z = 4; ; endtask\n",
       "task t;\n"
       "  x         = 1;\n"
       "  long_name = 2;\n"
       "  y <= 3;\n"
       "  z = 4;;\n"
       "endtask\n"},
      {"implications keep their constraint on the arrow's line",
       "class c; constraint k { a -> b < 3; a -> { b == 1; } } endclass\n",
       "class c;\n"
       "  constraint k {\n"
       "    a -> b < 3;\n"
       "    a -> {\n"
       "      b == 1;\n"
       "    }\n"
       "  }\n"
       "endclass\n"},
      {"a procedural block with an event control", "module m; always_ff @(posedge clk) q <= d; endmodule\n",
       "module m;\n"
       "  always_ff @(posedge clk) q <= d;\n"
       "endmodule\n"},
      // A comment ending a header's line: the statement goes one level in.
      {"after if and else ending in a comment", "task t;\nif (a) // note\nb = 1;\nelse // c\nb = 2;\nendtask\n",
       "task t;\n"
       "  if (a) // note\n"
       "    b = 1;\n"
       "  else // c\n"
       "    b = 2;\n"
       "endtask\n"},
      {"after a procedural block, a for header and a label ending in a comment",
       "module m;\nalways_ff @(posedge clk) // c\nq <= d;\ninitial begin\nfor (int i = 0; i < 3; i++) // c\n"
       "x = i;\nl: // c\ny = 1;\nend\nendmodule\n",
       "module m;\n"
       "  always_ff @(posedge clk) // c\n"
       "    q <= d;\n"
       "  initial begin\n"
       "    for (int i = 0; i < 3; i++) // c\n"
       "      x = i;\n"
       "    l: // c\n"
       "      y = 1;\n"
       "  end\n"
       "endmodule\n"},
      {"after always_comb, a case label, forever, do and an implication",
       "module m;\nalways_comb // c\nx = 1;\ninitial case (s) 1: // c\nx = 2; endcase\n"
       "initial forever // c\n#1 x = 3;\ninitial do // c\nx++; while (x < 3);\nendmodule\n"
       "class k; constraint c { a -> // c\nb < 3; } endclass\n",
       "module m;\n"
       "  always_comb // c\n"
       "    x = 1;\n"
       "  initial case (s)\n"
       "    1: // c\n"
       "      x = 2;\n"
       "  endcase\n"
       "  initial forever // c\n"
       "    #1 x = 3;\n"
       "  initial do // c\n"
       "    x++;\n"
       "  while (x < 3);\n"
       "endmodule\n"
       "class k;\n"
       "  constraint c {\n"
       "    a -> // c\n"
       "      b < 3;\n"
       "  }\n"
       "endclass\n"},
      {"a nested statement after a header comment keeps its later lines one level in",
       "task t;\nif (a) // c\nif (b) x = 1; else x = 2;\nendtask\n",
       "task t;\n"
       "  if (a) // c\n"
       "    if (b) x = 1;\n"
       "    else x = 2;\n"
       "endtask\n"},
      {"a block below a header's trailing comment stands at the header's indentation, its author having indented it",
       "task t;\nif (a) // c\n  begin x = 1; end else x = 2;\nendtask\n",
       "task t;\n"
       "  if (a) // c\n"
       "  begin\n"
       "    x = 1;\n"
       "  end else x = 2;\n"
       "endtask\n"},
      {"... or not", "task t;\nif (a) // c\nbegin x = 1; end else x = 2;\nendtask\n",
       "task t;\n"
       "  if (a) // c\n"
       "  begin\n"
       "    x = 1;\n"
       "  end else x = 2;\n"
       "endtask\n"},
      {"a case item's block after the comment trailing its label stands one level in",
       "module m;\n  always_comb\n    case (s)\n      A: // c\n      begin\n        x = 1;\n      end\n"
       "      B: begin // d\n        x = 2;\n      end\n    endcase\nendmodule\n",
       nullptr},
      {"an assertion's pass block after a header comment, indented by its author, stands one level in",
       "module m;\n  initial begin\n    assert (x) // c\n      begin\n      y = 1;\n    end else $error(\"no\");\n"
       "  end\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    assert (x) // c\n"
       "    begin\n"
       "      y = 1;\n"
       "    end else $error(\"no\");\n"
       "  end\n"
       "endmodule\n"},
      // Comment lines between a header and its statement: the statement and
      // all its lines nest one level in, the comments at its indentation.
      {"comment lines between always_comb and an if with else",
       "module m;\n  always_comb\n    // Core complex\n    if (a)\n      begin\n        x = 1;\n      end\n"
       "    // Memory complex\n    else\n      begin\n        x = 2;\n      end\nendmodule\n",
       "module m;\n"
       "  always_comb\n"
       "    // Core complex\n"
       "    if (a)\n"
       "    begin\n"
       "      x = 1;\n"
       "    end\n"
       "    // Memory complex\n"
       "    else\n"
       "    begin\n"
       "      x = 2;\n"
       "    end\n"
       "endmodule\n"},
      {"a block after comment lines stands one level in, and an else after it starts a line at the if's column",
       "module m;\n       always_ff @(negedge clk_i)\n//       if (a == 1)\n         begin\n            x <= 1;\n"
       "         end\nif (0)\n// if (p == 4)\n     begin\n\tassign y = 1;\n     end\n   else\n     begin\n"
       "\tassign y = 2;\n     end\nendmodule\n",
       "module m;\n"
       "  always_ff @(negedge clk_i)\n"
       "  //       if (a == 1)\n"
       "  begin\n"
       "    x <= 1;\n"
       "  end\n"
       "  if (0)\n"
       "  // if (p == 4)\n"
       "  begin\n"
       "    assign y = 1;\n"
       "  end\n"
       "  else\n"
       "  begin\n"
       "    assign y = 2;\n"
       "  end\n"
       "endmodule\n"},
      {"comment lines before a case, a loop and an if of an initial or always_ff",
       "module m;\ninitial\n// c\ncase (s)\n1: x = 1;\nendcase\nalways_ff @(posedge clk)\n/* c */\n"
       "for (int i = 0; i < 3; i++) begin\nx <= 1;\nend\ninitial /* c */ if (a) begin\nx = 1;\nend\nendmodule\n",
       "module m;\n"
       "  initial\n"
       "    // c\n"
       "    case (s)\n"
       "      1: x = 1;\n"
       "    endcase\n"
       "  always_ff @(posedge clk)\n"
       "    /* c */\n"
       "    for (int i = 0; i < 3; i++) begin\n"
       "      x <= 1;\n"
       "    end\n"
       "  initial /* c */ if (a) begin\n"
       "    x = 1;\n"
       "  end\n"
       "endmodule\n"},
      {"a comment between else and if nests the if one level in",
       "task t;\nif (a) x = 1;\nelse\n// c\nif (b) begin\nx = 2;\nend else x = 3;\n"
       "if (a) x = 1;\nelse // c\nif (b) x = 2;\nelse x = 3;\nif (a) x = 1;\nelse /* c */ if (b) x = 2;\nendtask\n",
       "task t;\n"
       "  if (a) x = 1;\n"
       "  else\n"
       "    // c\n"
       "    if (b) begin\n"
       "      x = 2;\n"
       "    end else x = 3;\n"
       "  if (a) x = 1;\n"
       "  else // c\n"
       "    if (b) x = 2;\n"
       "    else x = 3;\n"
       "  if (a) x = 1;\n"
       "  else /* c */ if (b) x = 2;\n"
       "endtask\n"},
      {"assertion actions after a comment", "task t;\nassert (a) // c\nx = 1; else // d\n$error(\"e\");\nendtask\n",
       "task t;\n"
       "  assert (a) // c\n"
       "    x = 1;\n"
       "  else // d\n"
       "    $error(\"e\");\n"
       "endtask\n"},
      // A semicolon stays on the line of what it ends.
      {"a semicolon after end, join_none and a macro used as a statement",
       "task t;\nfork x = 1; join_none;\nbegin x = 2; end;\nif (c) `uvm_info(\"ID\", \"msg\", UVM_LOW);\n"
       "case (s) 1: `m(a); endcase\nendtask\n",
       "task t;\n"
       "  fork\n"
       "    x = 1;\n"
       "  join_none;\n"
       "  begin\n"
       "    x = 2;\n"
       "  end;\n"
       "  if (c) `uvm_info(\"ID\", \"msg\", UVM_LOW);\n"
       "  case (s)\n"
       "    1: `m(a);\n"
       "  endcase\n"
       "endtask\n"},
      {"an empty statement stays on its header's line past the width",
       "module m;\n  always_comb begin\n    case (t)\n      default: ;\n    endcase\n    if (trigger) ;\n  "
       "end\nendmodule\n",
       nullptr,
       {14}},
      {"an empty statement is glued to the parenthesis before it, not to a keyword or colon",
       "task t;\nif (x);\nif (y) ; else ;\nfor (i = 0; i < 2; i++) ;\nwhile (z) ;\ncase (s) 1: ; endcase\nendtask\n",
       "task t;\n"
       "  if (x) ;\n"
       "  if (y) ;\n"
       "  else ;\n"
       "  for (i = 0; i < 2; i++) ;\n"
       "  while (z) ;\n"
       "  case (s)\n"
       "    1: ;\n"
       "  endcase\n"
       "endtask\n"},
      {"event lists are spaced as any list: nothing inside the parentheses",
       "module m;\n  always @ ( posedge clk or negedge rst_n) x <= 1;\n  always @( * ) y = 1;\n"
       "  always @(posedge clk iff en ,negedge rst) z = 1;\nendmodule\n",
       "module m;\n"
       "  always @(posedge clk or negedge rst_n) x <= 1;\n"
       "  always @(*) y = 1;\n"
       "  always @(posedge clk iff en, negedge rst) z = 1;\n"
       "endmodule\n"},
      {"events written one per line stay so, each or where it was written",
       "module m;\n  always @( alpha\n         or beta) x = 1;\n  always @(alpha or\n beta, // c\n gamma) y = "
       "1;\nendmodule\n",
       "module m;\n"
       "  always @(alpha\n"
       "    or beta) x = 1;\n"
       "  always @(alpha or\n"
       "    beta, // c\n"
       "    gamma) y = 1;\n"
       "endmodule\n"},
      {"a long event list fills its lines after the parenthesis",
       "module m;\n  always @(alpha or beta or gamma or delta or epsilon) x = 1;\nendmodule\n",
       "module m;\n"
       "  always\n"
       "    @(alpha or beta or gamma or delta or epsilon)\n"
       "      x = 1;\n"
       "endmodule\n",
       {40}},
      {"a second semicolon stays on the line its author wrote it on, in the run of its statement",
       "task t;\nx = 1;;\nyy = 2; ;\nz = 3; /* c */ ;\nw = 4;\n;\nendtask\n",
       "task t;\n"
       "  x = 1;;\n"
       "  yy = 2;;\n"
       "  z = 3;/* c */ ;\n"
       "  w = 4;\n"
       "  ;\n"
       "endtask\n"},
      {"a semicolon after a header's stays; a list holding a stray one the parser kept as written is kept whole",
       "module a;;\n  int x;\nendmodule\nmodule b #(parameter int unsigned Ad;;W = 1) (input a,;\ninput "
       "b);\nendmodule\n",
       "module a;\n"
       "  ;\n"
       "  int x;\n"
       "endmodule\n"
       "module b #(\n"
       "  parameter int unsigned Ad; ; W = 1\n"
       ") (\n"
       "  input a, ;\n"
       "  input b\n"
       ");\n"
       "endmodule\n"},
      {"a macro call and its semicolon in a constraint block share a line",
       "class c;\nconstraint k {\n`MY_C(a);\n`MY_D(b, c)\n;\na < 4;;\n}\nendclass\n",
       "class c;\n"
       "  constraint k {\n"
       "    `MY_C(a) ;\n"
       "    `MY_D(b, c)\n"
       "    ;\n"
       "    a < 4;\n"
       "    ;\n"
       "  }\n"
       "endclass\n"},
      // A statement its author put on a line of its own after a header that
      // would have to break to keep it there stays below, the header whole.
      {"generate if-else whose statements were written below their headers",
       "module m;\n  if (CVA6Cfg.NOCType == config_pkg::NOC_TYPE_L15_BIG_ENDIAN)\n"
       "    assign l15_req_o.l15_data = swendian64(dcache_data.data);\n"
       "  else if (CVA6Cfg.NOCType == config_pkg::NOC_TYPE_L15_LITTLE_ENDIAN)\n"
       "    assign l15_req_o.l15_data = dcache_data.data;\n  else $fatal(1, \"Unsupported NOC type\");\nendmodule\n",
       nullptr},
      {"procedural statements written below their headers stay there only where joining does not fit",
       "task t;\nif (ready_in && valid_in)\nq = {data_a, data_b};\nif (a)\nq = {b, c};\n"
       "for (int i = 0; i < 4; i++)\n`CHECK(x[i], y[i], z);\nendtask\n",
       "task t;\n"
       "  if (ready_in && valid_in)\n"
       "    q = {data_a, data_b};\n"
       "  if (a)\n"
       "    q = {b, c};\n"
       "  for (int i = 0; i < 4; i++)\n"
       "    `CHECK(x[i], y[i], z);\n"
       "endtask\n",
       {40}},
      {"a statement kept below its header whose own lines then break stays below on the next pass",
       "module m;\n  always_ff @(negedge clk)\n    if (valid)\n      assert ((ready !== 1) || (reset === 1) || (index "
       "< size))"
       " else $error(\"bad index %x of %x\", index, size);\nendmodule\n",
       "module m;\n"
       "  always_ff @(negedge clk)\n"
       "    if (valid)\n"
       "      assert ((ready !== 1) ||\n"
       "              (reset === 1) ||\n"
       "              (index < size))\n"
       "        else $error(\"bad index %x of %x\", index, size);\n"
       "endmodule\n",
       {60}},
      // Width 40: where a construct joined onto one line breaks.
      {"an if with else its author started below a case label stays below it",
       "module m;\n  always_comb case (sel)\n    A_SEL:\n    if (en) x = 1;\n    else x = 0;\n"
       "    B_SEL: if (en) x = 2;\n    else x = 3;\n  endcase\nendmodule\n",
       "module m;\n"
       "  always_comb case (sel)\n"
       "    A_SEL:\n"
       "      if (en) x = 1;\n"
       "      else x = 0;\n"
       "    B_SEL: if (en) x = 2;\n"
       "    else x = 3;\n"
       "  endcase\n"
       "endmodule\n",
       {120}},
      {"a concatenation too long for its case label's line goes below it whole",
       "module m;\n  always_comb case (sel)\n    SELECT_A: value = {alpha_bits, beta_bits};\n"
       "    SELECT_B: value = {gamma};\n  endcase\nendmodule\n",
       "module m;\n"
       "  always_comb case (sel)\n"
       "    SELECT_A:\n"
       "      value = {alpha_bits, beta_bits};\n"
       "    SELECT_B: value = {gamma};\n"
       "  endcase\n"
       "endmodule\n",
       {40}},
      {"the labels of a case item fill their lines under the first",
       "module m;\n  always_comb case (sel)\n    STATE_IDLE, STATE_WAIT, STATE_BUSY, STATE_DONE: n = 1;\n  endcase\n"
       "endmodule\n",
       "module m;\n"
       "  always_comb case (sel)\n"
       "    STATE_IDLE, STATE_WAIT, STATE_BUSY, STATE_DONE:\n"
       "      n = 1;\n"
       "  endcase\n"
       "endmodule\n",
       {40}},
      {"labels written one per line stay so; labels written in rows fill",
       "module m;\n  always_comb case (sel)\n    IDLE,\n    WAIT,  // waits\n    BUSY: n = 1;\n    A, B,\n    C: n = "
       "2;\n"
       "  endcase\nendmodule\n",
       "module m;\n"
       "  always_comb case (sel)\n"
       "    IDLE,\n"
       "    WAIT, // waits\n"
       "    BUSY: n = 1;\n"
       "    A, B,\n"
       "    C: n = 2;\n"
       "  endcase\n"
       "endmodule\n",
       {80}},
      {"labels written in rows, too many for one line, keep their rows where each fits; else they fill",
       "module m;\n  always_comb case (sel)\n    STATE_IDLE, STATE_WAIT,\n    STATE_BUSY, STATE_DONE: n = 1;\n"
       "    STATE_A,\n    STATE_B, STATE_C, STATE_D, STATE_E, STATE_F: n = 2;\n  endcase\nendmodule\n",
       "module m;\n"
       "  always_comb case (sel)\n"
       "    STATE_IDLE, STATE_WAIT,\n"
       "    STATE_BUSY, STATE_DONE: n = 1;\n"
       "    STATE_A,\n"
       "    STATE_B, STATE_C, STATE_D, STATE_E, STATE_F:\n"
       "      n = 2;\n"
       "  endcase\n"
       "endmodule\n",
       {40}},
      {"a simple statement that does not fit after its header goes one level deeper",
       "module m;\n  always_comb if (condition_a) next_value = 1; // why\nendmodule\n",
       "module m;\n"
       "  always_comb if (condition_a)\n"
       "    next_value = 1; // why\n"
       "endmodule\n",
       {40}},
      {"a property that does not fit after its parenthesis starts the next line",
       "module m;\n  a_ok: assert property (@(posedge clk) req |-> ##1 gnt);\nendmodule\n",
       "module m;\n"
       "  a_ok:\n"
       "    assert property (@(posedge clk) req |-> ##1 gnt);\n"
       "endmodule\n",
       {40}},
      {"a property its author started on the next line stays there",
       "module m;\n  a_ok: assert property (\n  @(posedge clk) a);\nendmodule\n",
       "module m;\n"
       "  a_ok: assert property (\n"
       "    @(posedge clk) a);\n"
       "endmodule\n"},
      // Joined where they fit, the branches would take two shapes.
      {"where comments keep one statement of a chain below its header, the others written below stay there",
       "module m;\n  always_comb\n    if (a)\n      x = 1;\n    else if (b)\n      // why\n      x = 2;\n"
       "    else\n      x = 3;\n  always_comb\n    if (c)\n      y = 1;\n    else // why\n      y = 2;\n"
       "  always_comb\n    if (d)\n      z = 1;\n    else\n      z = 2;\nendmodule\n",
       nullptr},
      {"the closing parenthesis its author put on a line of its own stays there",
       "module m;\n  a_ok: assume property (\n    @(posedge clk) a |-> b\n  );\nendmodule\n", nullptr},
      {"comments before a property on its own line take the property's indentation",
       "module m;\n  assert property (/* c */ @(posedge clk) req |-> ##1 gnt);\n"
       "  assert property ( // why\n  @(posedge clk) a);\nendmodule\n",
       "module m;\n"
       "  assert property (/* c */ @(posedge clk) req |-> ##1 gnt);\n"
       "  assert property ( // why\n"
       "    @(posedge clk) a);\n"
       "endmodule\n",
       {44}},
      {"an else-statement written below else stays there when the then-statement goes below its header",
       "module m;\n  always_comb\n    if (some_long_condition_name_here)\n      x = 1;\n    else\n      x = 2;\n"
       "  always_comb\n    if (a)\n      x = 1;\n    else\n      x = 2;\nendmodule\n",
       nullptr,
       {40}},
      {"a call as an assertion's else action stays on the else line and breaks inside its parentheses",
       "module m;\n  always_comb begin\n    assert (a) else $error(\"Invalid address %x to %m\", w_addr_i, els_p, "
       "w_reset_i);\n  end\nendmodule\n",
       "module m;\n"
       "  always_comb begin\n"
       "    assert (a)\n"
       "      else\n"
       "        $error(\"Invalid address %x to %m\", w_addr_i, els_p,\n"
       "               w_reset_i);\n"
       "  end\n"
       "endmodule\n",
       {60}},
      // A trailing comment that fitted where it was written keeps the
      // author's break in the code before it; one already past the width
      // breaks nothing.
      {"a comment that fitted as written keeps the code's break where its author made it",
       "module m;\n  assign fp_exp = signed'(src_exp + src_subnormal - src_bias - shamt +\n"
       "                          src_offset); // compensate\n"
       "  assign fp_exp = signed'(src_exp + src_subnormal - src_bias - shamt + src_offset); // compensate\n"
       "endmodule\n",
       nullptr,
       {90}},
      {"a value its author started below its operator stays there when the statement does not fit",
       "module m;\n  assign split_access =\n      ((type_i == 2'b00) && (offset != 2'b00)) || // word\n"
       "      ((type_i == 2'b01) && (offset == 2'b11)); // half\n  assign short_one =\n      a | b;\nendmodule\n",
       "module m;\n"
       "  assign split_access =\n"
       "    ((type_i == 2'b00) && (offset != 2'b00)) || // word\n"
       "    ((type_i == 2'b01) && (offset == 2'b11));   // half\n"
       "  assign short_one    =\n"
       "    a | b;\n"
       "endmodule\n",
       {80}},
      {"an operator whose value starts the next line stays where its name ends; the rows around it line up "
       "without it",
       "module m;\n  localparam int unsigned LastPartFractional =\n      StateWidth % PartWidth != 0 ? 1 : 0;\n"
       "  localparam int unsigned NumParts =\n      StateWidth / PartWidth + LastPartFractional;\n"
       "  localparam int unsigned W = 32;\n  localparam int unsigned Wide = 3;\nendmodule\n",
       "module m;\n"
       "  localparam int unsigned LastPartFractional =\n"
       "    StateWidth % PartWidth != 0 ? 1 : 0;\n"
       "  localparam int unsigned NumParts           =\n"
       "    StateWidth / PartWidth + LastPartFractional;\n"
       "  localparam int unsigned W    = 32;\n"
       "  localparam int unsigned Wide = 3;\n"
       "endmodule\n",
       {80}},
      {"... a pattern there with its items and closing brace under its own line",
       "module m;\n  localparam logic [7:0] COEFFS [3] =\n    '{ 8'h6,\n       8'hC,\n       8'h14 };\nendmodule\n",
       "module m;\n"
       "  localparam logic [7:0] COEFFS[3] =\n"
       "    '{8'h6,\n"
       "      8'hC,\n"
       "      8'h14};\n"
       "endmodule\n",
       {30}},
      // After a header the label stands at no depth: the assertion goes one
      // level in from the header, its `else` there too.
      {"an assertion that does not fit after its label starts the next line",
       "module m;\n  initial a_long_label: assert (some_condition_value) else $fatal(1, \"why\");\nendmodule\n",
       "module m;\n"
       "  initial a_long_label:\n"
       "    assert (some_condition_value)\n"
       "      else $fatal(1, \"why\");\n"
       "endmodule\n",
       {40}},
      {"after a header, an assertion that fits after its label keeps its else one level in",
       "module m;\n  initial lbl: assert (some_condition_value) else $fatal(1, \"why\");\nendmodule\n",
       "module m;\n"
       "  initial lbl: assert (some_condition_value)\n"
       "    else $fatal(1, \"why\");\n"
       "endmodule\n",
       {48}},
      {"a label that starts its line keeps the assertion under it",
       "module m;\n  initial begin\n    a_long_label: assert (some_condition_value);\n  end\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    a_long_label:\n"
       "      assert (some_condition_value);\n"
       "  end\n"
       "endmodule\n",
       {40}},
      {"a gap widened to line up nothing makes no table by hand: past the padding limit nothing lines up",
       "module m;\n  always_comb begin\n    qt_result_double_denorm_for_round[56:0] = {a, b};\n    lst_frac =  c;\n"
       "  end\nendmodule\n",
       "module m;\n"
       "  always_comb begin\n"
       "    qt_result_double_denorm_for_round[56:0] = {a, b};\n"
       "    lst_frac = c;\n"
       "  end\n"
       "endmodule\n",
       {120}},
      {"comment lines at the column of end stay there; at the body's, or left of end, they stay in the body",
       "module m;\n  always_comb begin\n    if (a) begin\n      x = 1;\n    // the other case\n    end else begin\n"
       "      x = 2;\n// old: x = 3;\n    end\n    if (b) begin\n      y = 1;\n      // still this case\n    end\n"
       "  end\nendmodule\n",
       "module m;\n"
       "  always_comb begin\n"
       "    if (a) begin\n"
       "      x = 1;\n"
       "      // the other case\n"
       "    end else begin\n"
       "      x = 2;\n"
       "      // old: x = 3;\n"
       "    end\n"
       "    if (b) begin\n"
       "      y = 1;\n"
       "      // still this case\n"
       "    end\n"
       "  end\n"
       "endmodule\n",
       {120}},
  };
  // The array converts to a span whose length is deduced from its initializer. Adding or removing
  // a case needs no count kept in step anywhere else, and an empty list would give an empty span
  // rather than fail to compile.
  return cases;
}

}  // namespace golden

// One test runs golden::expect over every case from statements(). The cases therefore share a
// single test name, and each case's description is what tells them apart.
TEST(LayoutStmt, Golden) { golden::expect(golden::statements()); }

// Shapes a rule does not expect are printed exactly as written.
TEST(LayoutStmt, UnexpectedShapesAsWritten) {
  using K = vemra_syntax::SyntaxKind;
  // Each shape is a tree the parser would not build, written as a nested list of node kinds and
  // tokens, with the token text given after "=". A WHITESPACE token carries one space per
  // underscore, so "=__" is two spaces. The SyntaxKind names the node whose printed text is
  // checked, and the last string is that text exactly as the tokens spell it. For example, L_PAREN
  // SEMICOLON WHITESPACE=__ SEMICOLON SEMICOLON R_PAREN prints "(;  ;;)", keeping the two spaces.
  // The assertion with no whitespace after ASSERT_KW prints "assert(a)else": no space is added
  // where a normal layout would put one.
  const golden::Shape cases[] = {
      {"a case item whose only child before the statement is a colon",
       "(SOURCE_FILE (CASE_ITEM COLON WHITESPACE=__ (EXPR_STMT (NAME_REF IDENT=x) SEMICOLON)))", K::CASE_ITEM, ":  x;"},
      {"a for header with three semicolons",
       "(SOURCE_FILE (FOR_STMT FOR_KW WHITESPACE=_ (PAREN_EXPR L_PAREN SEMICOLON WHITESPACE=__ SEMICOLON SEMICOLON "
       "R_PAREN) (EXPR_STMT SEMICOLON)))",
       K::PAREN_EXPR, "(;  ;;)"},
      {"a for header with another token between its parentheses",
       "(SOURCE_FILE (FOR_STMT FOR_KW WHITESPACE=_ (PAREN_EXPR L_PAREN SEMICOLON COLON WHITESPACE=__ SEMICOLON "
       "R_PAREN) (EXPR_STMT SEMICOLON)))",
       K::PAREN_EXPR, "(;:  ;)"},
      {"an if without its condition",
       "(SOURCE_FILE (IF_STMT IF_KW WHITESPACE=__ (EXPR_STMT (NAME_REF IDENT=x) SEMICOLON)))", K::IF_STMT, "if  x;"},
      {"an assertion with two else parts",
       "(SOURCE_FILE (IMMEDIATE_ASSERTION ASSERT_KW (PAREN_EXPR L_PAREN (NAME_REF IDENT=a) R_PAREN) ELSE_KW "
       "WHITESPACE=_ (EXPR_STMT SEMICOLON) ELSE_KW WHITESPACE=__ (EXPR_STMT SEMICOLON)))",
       K::IMMEDIATE_ASSERTION, "assert(a)else ;else  ;"},
  };
  // Checks every shape above in one call. None of these trees has the form that the for, if,
  // case-item or assertion layout expects: a missing condition, a third semicolon, a colon between
  // the semicolons, or a second else part. Each one passes only if its node prints its tokens and
  // whitespace unchanged.
  golden::expect(cases);
}
