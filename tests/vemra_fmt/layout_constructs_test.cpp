// Layout of the less common units, types, loops, items and expressions:
// whole files in, formatted text out.
#include <gtest/gtest.h>

#include "golden.hpp"

namespace golden {

// Returns the table of less common constructs. No entry here carries Options, so each is formatted
// at the Case default and its expected text is written for those defaults; the idempotence and
// invariant tests still format each case twice at their own widths and steps. The generate case
// shows the step being replaced: its author indented four columns per level, and the expected text
// has two per level.
std::span<const Case> constructs() {
  // Static so the returned span stays valid; filled on the first call. Spacing inside headers is
  // collapsed to single blanks, so "repeat   ( 4 )   @(posedge clk);" comes out as "repeat (4)
  // @(posedge clk);".
  static const Case cases[] = {
      {"a program: header, indented body, end", "program   p ;\n  initial   x = 1;\nendprogram\n",
       "program p;\n"
       "  initial x = 1;\n"
       "endprogram\n"},
      {"a clocking block: its items one per line, one level in",
       "module m;\n  clocking   cb @(posedge clk);\n    default   input #1 output #2;\n    input   a, b;\n"
       "    output  c;\n  endclocking\nendmodule\n",
       "module m;\n"
       "  clocking cb @(posedge clk);\n"
       "    default input #1 output #2;\n"
       "    input a, b;\n"
       "    output c;\n"
       "  endclocking\n"
       "endmodule\n"},
      {"a generate region: its items one level in whatever step its author used; empty, one line each",
       "module m;\n    generate\n        // lanes\n        for (i = 0; i < N; i++) begin : g\n"
       "            assign a[i] = b[i];\n        end\n    endgenerate\n    generate   endgenerate\nendmodule\n",
       "module m;\n"
       "  generate\n"
       "    // lanes\n"
       "    for (i = 0; i < N; i++) begin : g\n"
       "      assign a[i] = b[i];\n"
       "    end\n"
       "  endgenerate\n"
       "  generate\n"
       "  endgenerate\n"
       "endmodule\n"},
      {"a property and a sequence: header, indented body, end",
       "module m;\n  property   p_req(a, b);\n    @(posedge clk) a |-> b;\n  endproperty\n  sequence   s_ab;\n"
       "    a ##1 b;\n  endsequence\nendmodule\n",
       "module m;\n"
       "  property p_req(a, b);\n"
       "    @(posedge clk) a |-> b;\n"
       "  endproperty\n"
       "  sequence s_ab;\n"
       "    a ##1 b;\n"
       "  endsequence\n"
       "endmodule\n"},
      {"struct and union members one per line, their names lined up",
       "module m;\n  typedef struct packed {logic [3:0] a; logic b;} s_t;\n"
       "  typedef union packed {logic [3:0] a; bit [3:0] b;} u_t;\nendmodule\n",
       "module m;\n"
       "  typedef struct packed {\n"
       "    logic [3:0] a;\n"
       "    logic       b;\n"
       "  } s_t;\n"
       "  typedef union packed {\n"
       "    logic [3:0] a;\n"
       "    bit [3:0]   b;\n"
       "  } u_t;\n"
       "endmodule\n"},
      {"while and repeat: keyword, header, body on one line",
       "module m;\n  initial begin\n    while   (busy)   wait_cycles = wait_cycles + 1;\n"
       "    repeat   ( 4 )   @(posedge clk);\n  end\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    while (busy) wait_cycles = wait_cycles + 1;\n"
       "    repeat (4) @(posedge clk);\n"
       "  end\n"
       "endmodule\n"},
      {"disable with single spaces", "module m;\n  initial begin : blk\n    disable   blk ;\n  end\nendmodule\n",
       "module m;\n"
       "  initial begin : blk\n"
       "    disable blk;\n"
       "  end\n"
       "endmodule\n"},
      {"a package scope glued, a tagged value and a copy spaced",
       "class c;\n  function void f();\n    y = pkg   ::   VALUE;\n    v = tagged   Valid   5;\n    b = new   a;\n"
       "  endfunction\nendclass\n",
       "class c;\n"
       "  function void f();\n"
       "    y = pkg::VALUE;\n"
       "    v = tagged Valid 5;\n"
       "    b = new a;\n"
       "  endfunction\n"
       "endclass\n"},
      {"a pattern that binds a name glued to its dot",
       "module m;\n  initial begin\n    case (v) matches\n      tagged Valid   . n : x = n;\n"
       "      tagged Invalid : x = 0;\n    endcase\n  end\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    case (v) matches\n"
       "      tagged Valid .n: x = n;\n"
       "      tagged Invalid: x = 0;\n"
       "    endcase\n"
       "  end\n"
       "endmodule\n"},
      {"time units and a default disable with single spaces",
       "module m;\n  timeunit   1ns ;\n  timeprecision   1ps;\n  default   disable   iff (rst);\nendmodule\n",
       "module m;\n"
       "  timeunit 1ns;\n"
       "  timeprecision 1ps;\n"
       "  default disable iff (rst);\n"
       "endmodule\n"},
      {"solve before with single spaces",
       "class c;\n  rand bit a, b;\n  constraint k {\n    solve   a   before   b;\n  }\nendclass\n",
       "class c;\n"
       "  rand bit a, b;\n"
       "  constraint k {\n"
       "    solve a before b;\n"
       "  }\n"
       "endclass\n"},
  };
  // The array becomes a span over all its entries, so added cases need no count kept in step.
  return cases;
}

}  // namespace golden

// Defined outside namespace golden, so the table function is named with its namespace; it runs the
// whole constructs() table through golden::expect as one test.
TEST(LayoutConstructs, Golden) { golden::expect(golden::constructs()); }
