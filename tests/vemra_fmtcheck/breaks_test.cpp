// The input's white space: its line breaks kept.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using fixtures::Case;
using vemra_fmtcheck::Property;

TEST(NeverJoin, Table) {
  static const Case cases[] = {
      {"a list written one entry per line filled",
       "module m;\nassign a = {\n  x.q,\n  y.q,\n  z.q\n};\nendmodule\n",
       "module m;\n  assign a = {\n    x.q, y.q,\n    z.q\n  };\nendmodule\n",
       {3}},
      {"kept one entry per line",
       "module m;\nassign a = {\n  x.q,\n  y.q\n};\nendmodule\n",
       "module m;\n  assign a = {\n    x.q,\n    y.q\n  };\nendmodule\n",
       {}},
      {"entries hung after the bracket join the bracket's line and the closing one",
       "module m;\nassign a = {\n  x.q,\n  y.q\n};\nendmodule\n",
       "module m;\n  assign a = {x.q,\n              y.q};\nendmodule\n",
       {2, 3}},
      {"a list written comma first joined whole: one report a break",
       "module m;\nassign a =\n  { x\n  , y\n  };\nendmodule\n",
       "module m;\n  assign a = {x, y};\nendmodule\n",
       {2, 2, 2}},
      {"a statement joined to its header",
       "module m;\nalways_comb\n  x = 1;\nendmodule\n",
       "module m;\n  always_comb x = 1;\nendmodule\n",
       {2}},
      {"a comment joined to the code above it",
       "module m;\nwire a;\n// c\nendmodule\n",
       "module m;\n  wire a; // c\nendmodule\n",
       {2}},
      {"two comments joined",
       "module m;\n/* a */\n/* b */\nendmodule\n",
       "module m;\n  /* a */ /* b */\nendmodule\n",
       {2}},
      {"breaks added and blank lines dropped are no join",
       "module m; wire a;\n\n\nwire b; endmodule\n",
       "module m;\n  wire a;\n\n  wire b;\nendmodule\n",
       {}},
      {"a block comment holds its own line breaks",
       "module m;\n/* a\n   b */ wire a;\nendmodule\n",
       "module m;\n  /* a\n     b */ wire a;\nendmodule\n",
       {}},
  };
  fixtures::expect(Property::NeverJoin, cases);
}

TEST(NeverJoin, NamesTheTwoTokensAndCutsALongOne) {
  const std::vector<vemra_fmtcheck::Violation> found =
      vemra_fmtcheck::check("module m;\nwire a;\n// a comment longer than any name\nendmodule\n",
                            "module m;\n  wire a; // a comment longer than any name\nendmodule\n", {},
                            vemra_fmtcheck::Properties().set(static_cast<size_t>(Property::NeverJoin)));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, "`;` and `// a comment longer t...`, on two lines in the input, share this line");
}

}  // namespace
