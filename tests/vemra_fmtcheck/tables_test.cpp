// Author tables: a column lined up by hand comes out on one column, or
// unpadded throughout; never split over columns.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using fixtures::Case;

TEST(TableSplit, Table) {
  // Three cases start from the same input and differ only in the output, so the check judges how
  // the output lays the rows out. All comments on one column passes, and so does every comment
  // after a single blank. Two padded rows with an unpadded third do not pass. Tokens that meet at
  // one column by chance, an = left at a line's end and a directive's comment are not joined into
  // a column with the rows around them. Neither is a column reached through a tab in the input.
  static const Case cases[] = {
      {"a block lined up on = comes out in two columns",
       "module m;\nparameter bit A          = 1;\nparameter int unsigned B = 0;\nparameter bit CC         = 1;\n"
       "endmodule\n",
       "module m;\n  parameter bit          A  = 1;\n  parameter int unsigned B  = 0;\n  parameter bit CC = 1;\n"
       "endmodule\n",
       {4}},
      {"one column",
       "module m;\nwire a;    // a\nwire bb;   // b\nwire ccc;  // c\nendmodule\n",
       "module m;\n  wire a;   // a\n  wire bb;  // b\n  wire ccc; // c\nendmodule\n",
       {}},
      {"every row unpadded",
       "module m;\nwire a;    // a\nwire bb;   // b\nwire ccc;  // c\nendmodule\n",
       "module m;\n  wire a; // a\n  wire bb; // b\n  wire ccc; // c\nendmodule\n",
       {}},
      {"padded rows and an unpadded one",
       "module m;\nwire a;    // a\nwire bb;   // b\nwire ccc;  // c\nendmodule\n",
       "module m;\n  wire a;  // a\n  wire bb; // b\n  wire ccc; // c\nendmodule\n",
       {4}},
      {"rows no longer one after the other",
       "module m;\nwire a;    // a\nwire bb;   // b\nendmodule\n",
       "module m;\n  wire a;  // a\n\n  wire bb; // b\nendmodule\n",
       {}},
      {"tokens that meet at one column by chance play different parts",
       "module m;\ntypedef logic [3:0]     idx_t;\ntypedef logic [7:0]     cnt_t;\nlogic [3:0] aaaa, bbbb, idx_q;\n"
       "endmodule\n",
       "module m;\n  typedef logic [3:0]  idx_t;\n  typedef logic [7:0]  cnt_t;\n  logic [3:0] aaaa, bbbb, idx_q;\n"
       "endmodule\n",
       {}},
      {"the second name of one declaration and the first of the next play different parts",
       "module m;\nfield_t   wr_free,   rd_free;\nid_t                 rd_id;\nendmodule\n",
       "module m;\n  field_t wr_free, rd_free;\n  id_t    rd_id;\nendmodule\n",
       {}},
      {"two blanks before every comment line nothing up",
       "module m;\nwire aa;  // a\nwire bb;  // b\nwire c;  // c\nendmodule\n",
       "module m;\n  wire aa;  // a\n  wire bb; // b\n  wire c; // c\nendmodule\n",
       {}},
      {"a comment on a directive line keeps its own place",
       "module m;\n`ifdef A  // a\nwire a;   // b\nwire bbb; // c\n`endif\nendmodule\n",
       "module m;\n`ifdef A // a\n  wire a;   // b\n  wire bbb; // c\n`endif\nendmodule\n",
       {}},
      {"an operator left at the end of its line, its value below, stands apart from the column",
       "module m;\nassign a   = 1;\nassign bbb = 2;\nassign cc  = 3;\nendmodule\n",
       "module m;\n  assign a   = 1;\n  assign bbb =\n      2;\n  assign cc  = 3;\nendmodule\n",
       {}},
      {"... but not one with a value after it",
       "module m;\nassign a   = 1;\nassign bbb = 2;\nassign cc  = 3;\nendmodule\n",
       "module m;\n  assign a   = 1;\n  assign bbb = 2;\n  assign cc = 3;\nendmodule\n",
       {4}},
      {"a column behind a tab depends on the tab's width",
       "module m;\nwire a;\t  // a\nwire bb;  // b\nendmodule\n",
       "module m;\n  wire a;   // a\n  wire bb; // b\nendmodule\n",
       {}},
  };
  // Runs every case under the TableSplit property alone.
  fixtures::expect(vemra_fmtcheck::Property::TableSplit, cases);
}

}  // namespace
