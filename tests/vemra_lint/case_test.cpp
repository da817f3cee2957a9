// The case rules: items written twice, and `case` without `default`.
#include <random>

#include "rows.hpp"

namespace vemra_lint {
namespace {

// A `case` in an always_comb process of module t; `inside` after the
// selector when given.
std::string in_case(std::string_view head, std::string_view items, std::string_view inside = "") {
  // The result reads module t, then always_comb begin, then head followed by " (s)" and inside,
  // then the items as given, then endcase. In the rows, the « » marks enclose each span expected
  // to be reported, and a row without them expects no report.
  return "module t;\n  always_comb begin\n    " + std::string(head) + " (s)" + std::string(inside) + "\n" +
         std::string(items) + "    endcase\n  end\nendmodule\n";
}

// An item is reported when an earlier item with the same value can be compiled along with it. The
// same value in the `ifdef and `else branches is not reported; two in one branch, or one inside a
// branch and one outside it, are.
TEST(CaseRules, DuplicateCaseItem) {
  const std::string ifdef_apart = in_case("case",
                                          "`ifdef A\n      1: a = 1;\n`else\n      1: a = 2;\n`endif // A\n"
                                          "      default: a = 0;\n");
  const std::string ifdef_same = in_case("case",
                                         "`ifdef A\n      1: a = 1;\n      \u00ab1\u00bb: a = 2;\n`endif // A\n"
                                         "      default: a = 0;\n");
  const std::string ifdef_and_outside = in_case("case",
                                                "`ifdef A\n      1: a = 1;\n`endif // A\n      \u00ab1\u00bb: a = 2;\n"
                                                "      default: a = 0;\n");
  // The first three 2s sit in branches that exclude one another, so only the fourth, outside every
  // branch, is reported.
  const std::string nested = in_case("case",
                                     "`ifdef A\n`ifdef B\n      2: a = 1;\n`else\n      2: a = 2;\n`endif // B\n"
                                     "`else\n      2: a = 3;\n`endif // A\n      \u00ab2\u00bb: a = 4;\n"
                                     "      default: a = 0;\n");
  // Blanks and comments do not count, so a+b repeats. 2'b01 against 2'b0_1, and strings that
  // differ in their blanks, are not reported.
  const std::string spelling = in_case("case",
                                       "      a+b: x = 1;\n      \u00aba + /* same */ b\u00bb: x = 2;\n"
                                       "      2'b01: x = 3;\n      2'b0_1: x = 4;\n      \"p q\": x = 5;\n"
                                       "      \"p  q\": x = 6;\n      default: x = 0;\n");
  // Each repeat is reported, the third X as well as the second, and so is a value repeated inside
  // one item.
  const std::string thrice = in_case("case",
                                     "      X: a = 1;\n      \u00abX\u00bb: a = 2;\n      \u00abX\u00bb: a = 3;\n"
                                     "      1, \u00ab1\u00bb: a = 4;\n      default: a = 0;\n");
  // Repeated randcase items are not reported. Ranges of case inside compare as a whole, ignoring
  // blanks: [4:7] against [4:15] or 7 gives nothing, [ 4 : 7 ] and [4+/-1] repeat, and [4 +%- 1]
  // does not.
  fixture::expect_rows({
      {"duplicate-case-item",
       in_case("case", "      0: a = 1;\n      1: a = 2;\n      \u00ab0\u00bb: a = 3;\n      default: a = 0;\n")},
      {"duplicate-case-item", spelling},
      {"duplicate-case-item", thrice},
      {"duplicate-case-item", ifdef_apart},
      {"duplicate-case-item", ifdef_same},
      {"duplicate-case-item", ifdef_and_outside},
      {"duplicate-case-item", nested},
      {"duplicate-case-item",
       "module t;\n  initial begin\n    randcase\n      1: a = 1;\n      1: a = 2;\n"
       "    endcase\n  end\nendmodule\n"},
      // Items beside a macro usage are still compared.
      {"duplicate-case-item", in_case("case", "      `ITEMS\n      3: a = 1;\n      \u00ab3\u00bb: a = 2;\n")},
      // A range of `case inside` is one item as a whole: a range sharing a
      // bound, or a value inside it, is another item; the same range,
      // however spaced, is not.
      {"duplicate-case-item", in_case("case",
                                      "      [4:7]: a = 1;\n      [4:15], 4: a = 2;\n      [0:3], 7: a = 3;\n"
                                      "      default: a = 0;\n",
                                      " inside")},
      {"duplicate-case-item", in_case("case",
                                      "      [4:7], [$:3]: a = 1;\n      \u00ab[ 4 : 7 ]\u00bb: a = 2;\n"
                                      "      [4 +/- 1]: a = 3;\n      \u00ab[4+/-1]\u00bb, [4 +%- 1]: a = 4;\n"
                                      "      \u00ab[$ : 3]\u00bb: a = 5;\n      default: a = 0;\n",
                                      " inside")},
  });
}

// Items in `ifdef, `elsif and `else branches nested inside one `case`,
// generated; each item must be reported against the first earlier item it
// is not exclusive with, as looking at every earlier item finds it.
TEST(CaseRules, DuplicateCaseItemAgreesWithEveryEarlierItem) {
  // A fixed seed gives the same 200 texts on every run, so a failure printed with its text can be
  // reproduced.
  std::mt19937 random(31);
  for (int round = 0; round < 200; ++round) {
    std::string items;
    // start and end are the byte offsets of the item's one-letter key in the final text.
    struct Written {
      uint32_t start, end;
      std::vector<int> branches;  // the branches around it, outermost first
      char key;
    };
    std::vector<Written> written;
    // A region is one `ifdef ... `endif group. Its arms are branches, numbered in the order they
    // are written.
    std::vector<std::pair<int, int>> branch_region;  // per branch: its region
    int regions = 0;
    std::vector<int> around;
    std::string head = "module t;\n  always_comb begin\n    case (s)\n";
    // Each call writes one to four entries. Below depth 3, about one entry in three becomes a
    // group of one to three arms: the first arm is `ifdef A, a last arm is `else half the time,
    // and the rest are `elsif B. Each arm's number stays on around while its body is written.
    auto add = [&](auto& self, int depth) -> void {
      const int n = static_cast<int>(random() % 4) + 1;
      for (int i = 0; i < n; ++i) {
        if (depth < 3 && random() % 3 == 0) {
          const int region = regions++;
          const int arms = static_cast<int>(random() % 3) + 1;
          for (int a = 0; a < arms; ++a) {
            items += a == 0 ? "`ifdef A\n" : (a + 1 == arms && random() % 2 ? "`else\n" : "`elsif B\n");
            branch_region.push_back({static_cast<int>(branch_region.size()), region});
            around.push_back(static_cast<int>(branch_region.size() - 1));
            self(self, depth + 1);
            around.pop_back();
          }
          items += "`endif\n";
        } else {
          const char key = static_cast<char>('a' + random() % 3);
          // head comes first in the final text and each item starts with six blanks, so this is
          // the key's offset there.
          const uint32_t at = static_cast<uint32_t>(head.size() + items.size() + 6);
          items += std::string("      ") + key + ": x = 1;\n";
          written.push_back({at, at + 1, around, key});
        }
      }
    };
    add(add, 0);
    const std::string text = head + items + "      default: x = 0;\n    endcase\n  end\nendmodule\n";

    // Two items exclude each other when they sit in different arms of one group. An item under arm
    // 0 and one under arm 1 of region 0 are exclusive; items of separate groups, or of one arm,
    // are not.
    auto exclusive = [&](const Written& a, const Written& b) {
      for (int x : a.branches)
        for (int y : b.branches)
          if (x != y && branch_region[x].second == branch_region[y].second) return true;
      return false;
    };
    // The break keeps only the first earlier match, since each item is reported once.
    std::vector<std::string> want;
    for (size_t i = 0; i < written.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (written[j].key == written[i].key && !exclusive(written[j], written[i])) {
          want.push_back(std::to_string(written[i].start) + " after " + std::to_string(written[j].start));
          break;
        }
    // The first label marks the earlier item; a finding without labels shows "?" and so fails the
    // comparison.
    std::vector<std::string> got;
    for (const auto& d : lint(fixture::tree(text), fixture::only({"duplicate-case-item"})))
      got.push_back(std::to_string(d.span.start) + " after " +
                    (d.labels.empty() ? std::string("?") : std::to_string(d.labels[0].span.start)));
    EXPECT_EQ(got, want) << text;
  }
}

// Marked rows report the keyword. A default, a unique or unique0 case, a randcase, a macro usage
// that may hold more items, or a default in an `ifdef branch leaves nothing to report.
TEST(CaseRules, CaseMissingDefault) {
  const std::string items = "      0: a = 1;\n      1: a = 2;\n";
  fixture::expect_rows({
      {"case-missing-default", in_case("\u00abcase\u00bb", items)},
      {"case-missing-default", in_case("priority \u00abcase\u00bb", items)},
      {"case-missing-default", in_case("\u00abcasez\u00bb", items)},
      {"case-missing-default", in_case("\u00abcasex\u00bb", items)},
      {"case-missing-default", in_case("case", items + "      default: a = 0;\n")},
      {"case-missing-default", in_case("unique case", items)},
      {"case-missing-default", in_case("unique0 case", items)},
      {"case-missing-default",
       "module t;\n  initial begin\n    randcase\n      1: a = 1;\n    endcase\n  end\nendmodule\n"},
      // A macro usage may hold the missing items; a default in any branch
      // counts.
      {"case-missing-default", in_case("case", items + "      `MORE_ITEMS\n")},
      {"case-missing-default", in_case("case", items + "`ifdef A\n      `MORE_ITEMS\n`endif // A\n")},
      {"case-missing-default", in_case("case", items + "`ifdef A\n      default: a = 0;\n`endif // A\n")},
  });
}

// The message quotes the later item as written, and a label on the earlier one gives its
// start..end byte span.
TEST(CaseRules, Wording) {
  const std::string twice = in_case("case", "      a+b: x = 1;\n      a + /* c */ b: x = 2;\n      default: x = 0;\n");
  const size_t first = twice.find("a+b");
  const std::string ranges =
      in_case("case", "      [4:7]: x = 1;\n      [4 : 7]: x = 2;\n      default: x = 0;\n", " inside");
  // [4:7] is five bytes long and a+b three, which gives each label's end.
  const size_t range = ranges.find("[4:7]");
  fixture::expect_said({
      {"duplicate-case-item",
       ranges,
       "`[4 : 7]` is already an item of this `case`",
       "never matched here",
       {},
       {std::to_string(range) + ".." + std::to_string(range + 5) + " matched here first"}},
      {"duplicate-case-item",
       twice,
       "`a + /* c */ b` is already an item of this `case`",
       "never matched here",
       {},
       {std::to_string(first) + ".." + std::to_string(first + 3) + " matched here first"}},
      {"case-missing-default",
       in_case("casez", "      0: a = 1;\n"),
       "`case` without a `default` item",
       "add `default:`, or make it `unique case` if no other value occurs",
       {"a value no item matches leaves what the `case` assigns unchanged, which in combinational logic is a latch"}},
  });
}

}  // namespace
}  // namespace vemra_lint
