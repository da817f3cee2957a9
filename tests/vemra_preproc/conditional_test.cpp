#include "vemra_preproc/conditional.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

using namespace vemra_preproc::conditional;
using fixture::Src;

TEST(Conditional, Region) {
  struct Case {
    std::string src;
    std::string region;  // of the directive at token 0, searched to the end
  } cases[] = {
      {"`ifdef A\nx\n`endif\ny", "closed: Defined A{\nx\n}; range `ifdef A\nx\n`endif"},
      {"`ifndef A\na\n`elsif B\nb\n`else\nc\n`endif",
       "closed: NotDefined A{\na\n} | Defined B{\nb\n} | Always{\nc\n}; range "
       "`ifndef A\na\n`elsif B\nb\n`else\nc\n`endif"},
      // No name: the body starts at the end of the directive's line.
      {"`ifdef // c\nx\n`endif", "closed: Unnamed{\nx\n}; range `ifdef // c\nx\n`endif"},
      {"`ifndef\nx\n`elsif\ny\n`endif", "closed: Unnamed{\nx\n} | Unnamed{\ny\n}; range `ifndef\nx\n`elsif\ny\n`endif"},
      // A nested region lies inside the first body.
      {"`ifdef A\n`ifdef B\nb\n`else\n`endif\n`else\nc\n`endif",
       "closed: Defined A{\n`ifdef B\nb\n`else\n`endif\n} | Always{\nc\n}; range "
       "`ifdef A\n`ifdef B\nb\n`else\n`endif\n`else\nc\n`endif"},
      {"`ifdef A\nx", "open: Defined A{\nx}; range `ifdef A\nx"},
      {"`ifdef A\n`else\n`else\n`endif",
       "closed: Defined A{\n} | Always{\n} | Always{\n}; range `ifdef A\n`else\n`else\n`endif"},
      // A define's line is never searched; a usage's arguments are.
      {"`ifdef A\n`define X `endif\n`endif",
       "closed: Defined A{\n`define X `endif\n}; range `ifdef A\n`define X `endif\n`endif"},
      {"`ifdef A\n`F(`endif)\n`endif", "closed: Defined A{\n`F(}; range `ifdef A\n`F(`endif"},
      // The name is the directive's only operand: the rest of its line is body.
      {"`ifdef A B `endif", "closed: Defined A{ B }; range `ifdef A B `endif"},
  };
  for (const Case& c : cases) {
    Src t(c.src);
    Region r = region(t.in(), 0, t.in().count());
    EXPECT_EQ(fixture::describe(t.in(), r), c.region) << c.src;
    EXPECT_EQ(r.branches.front().directive.first, 0u);
  }
}

TEST(Conditional, RegionStopsAtLimit) {
  Src t("`ifdef A\nx\n`else\ny\n`endif\n");
  // The limit falls before the endif: the region stays open up to it.
  uint32_t limit = t.nth("y");
  Region r = region(t.in(), 0, limit);
  EXPECT_EQ(fixture::describe(t.in(), r), "open: Defined A{\nx\n} | Always{\n}; range `ifdef A\nx\n`else\n");
  // The limit right after the endif's token closes it there.
  Region closed = region(t.in(), 0, t.nth("`endif") + 1);
  EXPECT_TRUE(closed.closed);
  EXPECT_EQ(closed.range.end, t.nth("`endif") + 1);
}

// A region in a macro body: each directive ends with its line of the body,
// so a define on one line leaves the directives after it to the region.
TEST(Conditional, RegionInABody) {
  Src t("`ifdef A \\\n  `define C \\\n`endif \\\n`ifdef B");
  Region r = region(t.in(), 0, t.in().count(), vemra_preproc::directive::Breaks::Joined);
  EXPECT_EQ(fixture::describe(t.in(), r),
            "closed: Defined A{  `define C \\\n}; range `ifdef A \\\n  `define C \\\n`endif \\\n");
  // As written the define takes the rest of the text.
  EXPECT_FALSE(region(t.in(), 0, t.in().count()).closed);
}

TEST(Conditional, BranchDirectives) {
  Src t("`ifdef A // c\nx\n`elsif\ny\n`else z\n`endif");
  Region r = region(t.in(), 0, t.in().count());
  ASSERT_EQ(r.branches.size(), 3u);
  std::vector<std::string> dirs;
  for (const Branch& b : r.branches) dirs.push_back(fixture::str(t.in(), b.directive));
  EXPECT_EQ(dirs, (std::vector<std::string>{"`ifdef A", "`elsif", "`else"}));
}

TEST(Conditional, AllRegions) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string src;
    Lines regions;
  } cases[] = {
      {"x\n", {}},
      // Outer regions come before the regions nested in them.
      {"`ifdef A\n`ifdef B\nb\n`endif\n`else\nc\n`endif",
       {"closed: Defined A{\n`ifdef B\nb\n`endif\n} | Always{\nc\n}; range "
        "`ifdef A\n`ifdef B\nb\n`endif\n`else\nc\n`endif",
        "closed: Defined B{\nb\n}; range `ifdef B\nb\n`endif"}},
      // Stray closers are ignored.
      {"`endif\n`else\n`ifdef A\n`endif\n`endif", {"closed: Defined A{\n}; range `ifdef A\n`endif"}},
      // Regions left open run to the end, outer and inner alike.
      {"`ifdef A\na\n`ifndef B\nb",
       {"open: Defined A{\na\n`ifndef B\nb}; range `ifdef A\na\n`ifndef B\nb",
        "open: NotDefined B{\nb}; range `ifndef B\nb"}},
      {"`ifdef A\n`elsif B\n`endif\n`ifndef C\n`endif",
       {"closed: Defined A{\n} | Defined B{\n}; range `ifdef A\n`elsif B\n`endif",
        "closed: NotDefined C{\n}; range `ifndef C\n`endif"}},
  };
  for (const Case& c : cases) {
    Src t(c.src);
    Lines got;
    for (const Region& r : all_regions(t.in(), t.in().span(0, t.in().count())))
      got.push_back(fixture::describe(t.in(), r));
    EXPECT_EQ(got, c.regions) << c.src;
  }
}

TEST(Conditional, AllRegionsAgreesWithRegion) {
  Src t(
      "`ifdef A\n`ifndef B\n`elsif C\nx\n`else\n`ifdef "
      "D\n`endif\n`endif\n`else\n`endif\ntail\n`ifdef E\n");
  auto in = t.in();
  for (const Region& r : all_regions(in, in.span(0, in.count())))
    EXPECT_EQ(r, region(in, r.range.first, in.count())) << fixture::describe(in, r);
}

TEST(Conditional, AllRegionsWithinSpan) {
  Src t("`ifdef A\nx\n`endif\n");
  // A span that stops inside the region leaves it open at the span's end.
  auto in = t.in();
  auto rs = all_regions(in, in.span(0, t.nth("x") + 1));
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(fixture::describe(in, rs[0]), "open: Defined A{\nx}; range `ifdef A\nx");
}

TEST(ConditionalDeath, RegionAtNonDirective) {
  Src t("x `F `ifdef A\n`endif");
  EXPECT_EXIT(region(t.in(), 0, t.in().count()), testing::ExitedWithCode(101), "a region is introduced by a directive");
  EXPECT_EXIT(region(t.in(), 2, t.in().count()), testing::ExitedWithCode(101), "a region is introduced by a directive");
}
