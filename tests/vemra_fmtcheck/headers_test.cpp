// Broken headers: no statement on the last line of a condition that spans
// lines.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using fixtures::Case;

TEST(BrokenHeader, Table) {
  static const Case cases[] = {
      {"a statement glued to a broken if condition",
       "module m;\nalways_comb\n  if (a ==\n      b)\n    x = 1;\nendmodule\n",
       "module m;\n  always_comb\n    if (a ==\n        b) x = 1;\nendmodule\n",
       {4}},
      {"and to a broken loop header",
       "module m;\ninitial for (int i = 0;\n  i < N;\n  i++)\n  x = 1;\nendmodule\n",
       "module m;\n  initial\n    for (int i = 0;\n         i < N;\n         i++) x = 1;\nendmodule\n",
       {5}},
      {"an assertion's action",
       "module m;\ninitial assert (a ==\n  b)\n  else $error(\"x\");\nendmodule\n",
       "module m;\n  initial\n    assert (a ==\n            b) else $error(\"x\");\nendmodule\n",
       {4}},
      {"begin opens its block there",
       "module m;\nalways_comb\n  if (a ==\n      b) begin\n    x = 1;\n  end\nendmodule\n",
       nullptr,
       {}},
      {"so does an assertion's else begin",
       "module m;\ninitial assert (a ==\n  b) else begin\n  $error(\"x\");\nend\nendmodule\n",
       nullptr,
       {}},
      {"a statement that is only its semicolon", "module m;\ninitial assert (a ==\n  b);\nendmodule\n", nullptr, {}},
      {"a condition on one line", "module m;\nalways_comb if (a == b) x = 1;\nendmodule\n", nullptr, {}},
      {"the author's own", "module m;\nalways_comb\n  if (a ==\n      b) x = 1;\nendmodule\n", nullptr, {}},
  };
  fixtures::expect(vemra_fmtcheck::Property::BrokenHeader, cases);
}

}  // namespace
