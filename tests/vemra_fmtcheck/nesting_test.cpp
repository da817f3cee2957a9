// Nesting: items, statements and closing keywords at depth × indent; text
// kept as written aside.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using fixtures::Case;

TEST(Nesting, Table) {
  // Some placements are allowed beside the depth rule. In a comma-first list the first entry
  // aligns where the others stand after their commas, at column 4 beside `  , input b`. A `begin`
  // kept off its header's line by a comment, an `if` after `else` and comments, and a statement
  // under a label may stand at their header's column. Items may nest one level under a `_begin`
  // macro only when its `_end` is present. Ports at column 4 under a comma-last header are
  // reported.
  static const Case cases[] = {
      {"a comment between always_comb and its if: the body lands at the if's column, end drops back",
       "module m;\nalways_comb\n// c\nif (a) begin\nx = 1;\nend\nendmodule\n",
       "module m;\n  always_comb\n    // c\n    if (a) begin\n    x = 1;\n  end\nendmodule\n",
       {5, 6}},
      {"the same nested as its depths give",
       "module m;\nalways_comb\n// c\nif (a) begin\nx = 1;\nend\nendmodule\n",
       "module m;\n  always_comb\n    // c\n    if (a) begin\n      x = 1;\n    end\nendmodule\n",
       {}},
      {"an else dropped back from its if",
       "module m;\nalways_ff @(posedge c)\n// c\nif (r) x <= 0;\nelse x <= 1;\nendmodule\n",
       "module m;\n  always_ff @(posedge c)\n    // c\n    if (r) x <= 0;\n  else x <= 1;\nendmodule\n",
       {5}},
      {"a misplaced block is reported once, what it holds judged from where it stands",
       "module m;\ninitial begin\nif (a)\nbegin\nx = 1;\ny = 2;\nend\nend\nendmodule\n",
       "module m;\n  initial begin\n    if (a)\n         begin\n           x = 1;\n           y = 2;\n         end\n  "
       "end\n"
       "endmodule\n",
       {4}},
      {"a list printed comma first: its first entry where the others stand after their commas",
       "module m (input a\n, input b);\ntypedef enum {A\n, B} e_t;\nendmodule\n",
       "module m (\n    input a\n  , input b\n);\n  typedef enum {\n      A\n    , B\n  } e_t;\nendmodule\n",
       {}},
      {"but not in a list whose commas end their lines",
       "module m (input a,\ninput b);\nendmodule\n",
       "module m (\n    input a,\n  input b\n);\nendmodule\n",
       {2}},
      {"with indent 4", "module m;\nwire a;\nendmodule\n", "module m;\n  wire a;\nendmodule\n", {2}, {100, 4, 12}},
      {"a begin kept off its header's line by a comment may stand at the header's column",
       "module m;\nalways_comb\nif (a) // c\nbegin\nx = 1;\nend\nendmodule\n",
       "module m;\n  always_comb\n    if (a) // c\n    begin\n      x = 1;\n    end\nendmodule\n",
       {}},
      {"the if of an else chain with comments between may stand at the else's column",
       "module m;\ninitial\nif (a) x = 1;\nelse\n// c\nif (b) x = 2;\nendmodule\n",
       "module m;\n  initial\n    if (a) x = 1;\n    else\n    // c\n    if (b) x = 2;\nendmodule\n",
       {}},
      {"a statement below its label may stand at the label's column",
       "module m;\ninitial begin\nlbl:\nassert (a);\nend\nendmodule\n",
       "module m;\n  initial begin\n    lbl:\n    assert (a);\n  end\nendmodule\n",
       {}},
      {"fork begin shares one level, end join closes it",
       "task t;\nfork begin\nx = 1;\nend join\nendtask\n",
       "task t;\n  fork begin\n    x = 1;\n  end join\nendtask\n",
       {}},
      {"items between a _begin and its _end macro may stand one level deeper",
       "class c;\n`x_utils_begin(c)\n`x_field_int(a)\n`x_utils_end\nendclass\n",
       "class c;\n  `x_utils_begin(c)\n    `x_field_int(a)\n  `x_utils_end\nendclass\n",
       {}},
      {"without its _end they stay at the body's depth",
       "class c;\n`x_utils_begin(c)\n`x_field_int(a)\nendclass\n",
       "class c;\n  `x_utils_begin(c)\n    `x_field_int(a)\nendclass\n",
       {3}},
      {"an assertion's else below it, one level deeper",
       "module m;\ninitial assert (a) else $error(\"a\");\nendmodule\n",
       "module m;\n  initial\n    assert (a)\n      else $error(\"a\");\nendmodule\n",
       {}},
      {"the ports of a module one level deeper than its header",
       "module m (\ninput a,\noutput b\n);\nendmodule\n",
       "module m (\n    input  a,\n    output b\n);\nendmodule\n",
       {2, 3}},
      {"ports written comma first start no line: not judged",
       "module m\n( input a\n, output b\n);\nendmodule\n",
       "module m\n  ( input a\n  , output b\n  );\nendmodule\n",
       {}},
      {"directives stand at column 0",
       "module m;\n`ifdef A\nwire a;\n`endif\nendmodule\n",
       "module m;\n`ifdef A\n  wire a;\n`endif\nendmodule\n",
       {}},
      {"text the parser did not cover keeps its lines",
       "module m;\ninitial begin\n    x = (1 +\n          ;\nend\nendmodule\n",
       "module m;\n  initial begin\n    x = (1 +\n          ;\n  end\nendmodule\n",
       {}},
      {"an item fenced off with vemra_fmt_skip keeps its lines",
       "module m;\n(* vemra_fmt_skip *) always_comb begin\n        x = 1;\n   end\nendmodule\n",
       "module m;\n  (* vemra_fmt_skip *) always_comb begin\n        x = 1;\n   end\nendmodule\n",
       {}},
      {"a node kept as written moves its later lines with its first token",
       "module m;\n   generate\n       if (A) begin\n         wire a;\n       end\n     endgenerate\nendmodule\n",
       "module m;\n  generate\n      if (A) begin\n        wire a;\n      end\n    endgenerate\nendmodule\n",
       {}},
      {"lines that all move by one amount, but not with their first token, were laid out: reported",
       "module m;\ninitial begin\n  if (a)\n    // c\n    if (b) begin\n      x = 1;\n    end\nend\nendmodule\n",
       "module m;\n  initial begin\n    if (a)\n      // c\n      if (b) begin\n      x = 1;\n    end\n  end\n"
       "endmodule\n",
       {6, 7}},
  };
  // Lines kept as written are judged by how they move. In the generate case every line shifts left
  // by one column along with its first token, from 3 to 2 for `generate` and from 9 to 8 for `wire
  // a;`, so none is reported. Directives at column 0 and text the parser did not cover are not
  // judged.
  fixtures::expect(vemra_fmtcheck::Property::Nesting, cases);
}

}  // namespace
