// Lists: no staircase, one comma style per list.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using fixtures::Case;

TEST(Staircase, Table) {
  static const Case cases[] = {
      {"the next entry glued after a broken entry's parenthesis",
       "module m;\nassign y = {a == 1 & b,\n  a == 7 &\n  (c |\n   d),\n  a == 8 & b};\nendmodule\n",
       "module m;\n  assign y = {a == 1 & b, a == 7 &\n              (c |\n               d), a == 8 & "
       "b};\nendmodule\n",
       {4}},
      {"entries filled on lines of their own",
       "module m;\ninitial foo(aaaa, bbbb,\n  cccc);\nendmodule\n",
       "module m;\n  initial foo(aaaa, bbbb,\n              cccc);\nendmodule\n",
       {}},
      {"a broken entry, the next on a line of its own",
       "module m;\nassign y = {a |\n  b,\n  c};\nendmodule\n",
       "module m;\n  assign y = {a |\n              b,\n              c};\nendmodule\n",
       {}},
      {"a string that spans lines is one atom",
       "module m;\ninitial $display(\"a \\\n b\",\n  x);\nendmodule\n",
       "module m;\n  initial $display(\"a \\\n b\", x);\nendmodule\n",
       {}},
      {"the author's own staircase",
       "module m;\nassign y = {a |\n  b, c};\nendmodule\n",
       "module m;\n  assign y = {a |\n              b, c};\nendmodule\n",
       {}},
  };
  fixtures::expect(vemra_fmtcheck::Property::Staircase, cases);
}

TEST(CommaStyle, Table) {
  static const Case cases[] = {
      {"a comma-first port list come out half comma-last",
       "module m\n( input a\n, input b\n, input c\n);\nendmodule\n",
       "module m (\n  input a,\n  input b\n  , input c\n);\nendmodule\n",
       {4}},
      {"every comma leading its line",
       "module m\n( input a\n, input b\n);\nendmodule\n",
       "module m\n  ( input a\n  , input b\n  );\nendmodule\n",
       {}},
      {"commas mid-line are neutral",
       "module m;\nassign x = {a, b,\n  c};\nendmodule\n",
       "module m;\n  assign x = {a, b,\n              c};\nendmodule\n",
       {}},
      {"a comma followed by a trailing comment ends its line",
       "module m;\nassign x = {a, // a\n  b\n  , c};\nendmodule\n",
       nullptr,
       {}},
      {"lists inside a list have their own style",
       "module m;\nassign x = {{a,\n  b}\n  , c};\nendmodule\n",
       nullptr,
       {}},
      {"the author's list mixed both already, left so",
       "module m (\n  input a,\n  input b\n  , input c\n);\nendmodule\n",
       nullptr,
       {}},
      {"commas inside a conditional region belong to the list around it",
       "module m\n( input a\n`ifdef X\n, input b\n`endif\n, input c\n, input d\n);\nendmodule\n",
       "module m (\n  input a\n`ifdef X\n  , input b\n`endif\n  , input c,\n  input d\n);\nendmodule\n",
       {6}},
  };
  fixtures::expect(vemra_fmtcheck::Property::CommaStyle, cases);
}

}  // namespace
