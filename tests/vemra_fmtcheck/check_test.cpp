// The entry: property names, tokens that differ, the fixpoint, and the
// order of the reports.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"

namespace {

using fixtures::Case;
using vemra_fmtcheck::Property;

// Walks every index below PROPERTIES. Each name must be non-empty, use only lowercase letters and
// hyphens, and parse back to the same property. An unknown name parses to nullopt.
TEST(Names, EachNamesOnePropertyBack) {
  for (size_t i = 0; i < vemra_fmtcheck::PROPERTIES; ++i) {
    const auto p = static_cast<Property>(i);
    const std::string_view n = vemra_fmtcheck::name(p);
    EXPECT_FALSE(n.empty());
    EXPECT_EQ(n.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos) << n;
    EXPECT_EQ(vemra_fmtcheck::property(n), p) << n;
  }
  EXPECT_EQ(vemra_fmtcheck::property("no-such-property"), std::nullopt);
}

TEST(Tokens, Table) {
  static const Case cases[] = {
      {"the same tokens, respaced", "module m;wire a;endmodule\n", "module m;\n  wire a;\nendmodule\n", {}},
      {"a token changed", "module m;\nwire a;\nendmodule\n", "module m;\nwire b;\nendmodule\n", {2}},
      {"a comment lost", "module m; // c\nendmodule\n", "module m;\nendmodule\n", {2}},
      {"a token added at the end", "module m;\nendmodule\n", "module m;\nendmodule\n;\n", {3}},
      {"the later lines of a block comment move with it",
       "module m;\n    /* a\n       b */\nendmodule\n",
       "module m;\n  /* a\n     b */\nendmodule\n",
       {}},
  };
  fixtures::expect(Property::Tokens, cases);
}

TEST(Fixpoint, Table) {
  static const Case cases[] = {
      {"the formatter's own output", "module m;\n  wire a;\nendmodule\n", nullptr, {}},
      {"an output a second pass re-indents", "module m;\nwire a;\nendmodule\n", nullptr, {2}},
      {"an output a second pass re-indents at indent 4",
       "module m;\n  wire a;\nendmodule\n",
       nullptr,
       {2},
       {100, 4, 12}},
  };
  fixtures::expect(Property::Fixpoint, cases);
}

TEST(Check, ReportsInLineOrderAndChecksOnlyFixpointWhenTokensDiffer) {
  const std::string in = "module m;\nwire b;\nendmodule\n";
  const std::string out = "module m;\nwire a;\n    wire c;\nendmodule\n";
  const std::vector<vemra_fmtcheck::Violation> found = vemra_fmtcheck::check(in, out, {});
  ASSERT_EQ(found.size(), 2u);
  // One line, in the order of the properties; the misplaced third line is
  // no nesting report, since nothing maps back to the input.
  EXPECT_EQ(found[0].property, Property::Tokens);
  EXPECT_EQ(found[0].line, 2u);
  EXPECT_EQ(found[1].property, Property::Fixpoint);
  EXPECT_EQ(found[1].line, 2u);
}

}  // namespace
