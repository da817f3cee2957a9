// The rules by which the author's layout is read from where code stands,
// which the reader of runs and alignment share.
#include "vemra_fmt/reading.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using vemra_fmt::reading::GroupRow;
using vemra_fmt::reading::LONE;
using vemra_fmt::reading::Place;

// Each case gives each row's main column, whether the list was lined up by hand at all, and the
// sub-table number wanted for each row. As the cases show, rows of a block that share a column
// form a sub-table, and sub-tables are numbered in the order they appear. A row lined up with no
// other gets LONE, and when strict is false every row lands in table 1.
TEST(Reading, SubTables) {
  struct Case {
    const char* name;
    std::vector<uint64_t> mains;
    bool strict;
    std::vector<uint16_t> subs;
    std::vector<uint8_t> wide = {};  // none reached across padding, unless given
  };
  const Case cases[] = {
      {"no two rows share a column: one table", {4, 6, 9}, true, {1, 1, 1}},
      {"all rows at one column: one table", {4, 4, 4}, true, {1, 1, 1}},
      {"not lined up by hand: one table whatever the columns", {4, 4, 9}, false, {1, 1, 1}},
      {"blocks sharing columns numbered in order; a row alone is lone", {9, 9, 7, 4, 4}, true, {1, 1, LONE, 2, 2}},
      {"interleaved sub-tables are one table", {9, 4, 9, 4}, true, {1, 1, 1, 1}},
      {"two blocks one column apart, one padded to its column on every row, are one",
       {9, 9, 10, 10},
       true,
       {1, 1, 1, 1},
       {1, 1, 0, 1}},
      {"... each with a row unpadded, two", {9, 9, 10, 10}, true, {1, 1, 2, 2}, {1, 0, 0, 1}},
      {"... so is a row alone one column off", {10, 9, 9, 4, 4}, true, {1, 1, 1, 2, 2}, {0, 1, 1, 0, 0}},
      {"... not where no block is padded to its column", {10, 9, 9, 4, 4}, true, {LONE, 1, 1, 2, 2}},
      {"no rows", {}, true, {}},
  };
  for (const Case& c : cases) {
    // One output slot per row for sub_tables to fill; the empty case passes three empty vectors.
    std::vector<uint16_t> subs(c.mains.size());
    std::vector<uint8_t> wide = c.wide;
    // A case that gives no wide list gets all zeros, one per row, for example {0, 0, 0} for three
    // rows; a given list already has one entry per row.
    wide.resize(c.mains.size());
    vemra_fmt::reading::sub_tables(c.mains, wide, c.strict, subs);
    EXPECT_EQ(subs, c.subs) << c.name;
  }
}

// Rows are fed to a Column one at a time. As the cases show, a nullopt row lacks the column and
// neither joins nor parts its neighbours, while a row at another column or indentation ends the
// match. A true lined also needs at least one row that reached the place across a widened gap.
TEST(Reading, Column) {
  struct Case {
    const char* name;
    std::vector<std::optional<Place>> rows;
    bool lined;
  };
  const Case cases[] = {
      {"one column, one row reached across a widened gap", {Place{8, 2, false}, Place{8, 2, true}}, true},
      {"one column by chance", {Place{8, 2, false}, Place{8, 2, false}}, false},
      {"other indentation", {Place{8, 2, true}, Place{8, 4, true}}, false},
      {"a row without the column leaves its neighbours", {Place{8, 2, true}, std::nullopt, Place{8, 2, false}}, true},
      {"a row elsewhere parts them", {Place{8, 2, true}, Place{9, 2, true}, Place{8, 2, false}}, false},
  };
  for (const Case& c : cases) {
    vemra_fmt::reading::Column column;
    for (const std::optional<Place>& p : c.rows) column.add(p);
    EXPECT_EQ(column.lined(), c.lined) << c.name;
  }
}

TEST(Reading, GroupsLined) {
  using vemra_fmt::reading::MAIN;
  using vemra_fmt::reading::TYPE;
  // Every row sits at indentation 2. Its main place counts as reached across padding only when
  // wide has the MAIN bit, and wide is also stored whole on the row.
  auto row = [](uint64_t main, uint8_t wide, bool blank = false) {
    GroupRow r;
    r.main = Place{main, 2, (wide & MAIN) != 0};
    r.wide = wide;
    r.blank_before = blank;
    return r;
  };
  // Names apart, types in one column (`input  logic clk_i` over
  // `output axi_rsp_t rsp_o`).
  auto typed = [&](uint64_t main, uint64_t type, uint8_t wide, bool blank = false) {
    GroupRow r = row(main, wide, blank);
    r.type = type;
    return r;
  };
  // A default row with only apart set stands for an element between the rows, which ends a group.
  GroupRow apart;
  apart.apart = true;
  // This row has the same column and padding as its neighbours, so past_width alone sets it apart.
  GroupRow past = row(20, TYPE);
  past.past_width = true;
  struct Case {
    const char* name;
    std::vector<GroupRow> rows;
    bool lined;
  };
  // As the cases show, a true result needs a row with blank_before and at least one group in which
  // every row is padded. A row at another column, past the width or apart across the empty line
  // makes the result false.
  const Case cases[] = {
      {"no empty line", {row(20, TYPE), row(20, TYPE)}, false},
      {"a group all padded in one column, lined up with the next",
       {row(20, TYPE), row(20, TYPE), row(20, 0, true)},
       true},
      {"the group below padded", {row(20, 0), row(20, MAIN, true), row(20, MAIN)}, true},
      {"no group all padded: by chance", {row(20, TYPE), row(20, 0), row(20, 0, true), row(20, MAIN)}, false},
      {"the rows across the empty line apart", {row(20, TYPE), row(21, TYPE, true)}, false},
      {"a row past the width", {row(20, TYPE), past, row(20, TYPE, true)}, false},
      {"an element between parts the groups", {row(20, TYPE), apart, row(20, TYPE, true)}, false},
      {"types in one column, one group padded to it",
       {typed(17, 9, TYPE), typed(17, 9, TYPE), typed(21, 9, TYPE, true), typed(21, 9, 0)},
       true},
      {"types in one column only as their keywords are alike",
       {typed(17, 12, 0), typed(21, 12, 0, true), typed(21, 12, 0)},
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(vemra_fmt::reading::groups_lined(c.rows), c.lined) << c.name;
}

}  // namespace
