// The case rules: items written twice, and `case` without `default`.
#include "rows.hpp"

namespace vemra_lint {
namespace {

// A `case` in an always_comb process of module t.
std::string in_case(std::string_view head, std::string_view items) {
  return "module t;\n  always_comb begin\n    " + std::string(head) + " (s)\n" + std::string(items) +
         "    endcase\n  end\nendmodule\n";
}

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
  const std::string nested = in_case("case",
                                     "`ifdef A\n`ifdef B\n      2: a = 1;\n`else\n      2: a = 2;\n`endif // B\n"
                                     "`else\n      2: a = 3;\n`endif // A\n      \u00ab2\u00bb: a = 4;\n"
                                     "      default: a = 0;\n");
  const std::string spelling = in_case("case",
                                       "      a+b: x = 1;\n      \u00aba + /* same */ b\u00bb: x = 2;\n"
                                       "      2'b01: x = 3;\n      2'b0_1: x = 4;\n      \"p q\": x = 5;\n"
                                       "      \"p  q\": x = 6;\n      default: x = 0;\n");
  const std::string thrice = in_case("case",
                                     "      X: a = 1;\n      \u00abX\u00bb: a = 2;\n      \u00abX\u00bb: a = 3;\n"
                                     "      1, \u00ab1\u00bb: a = 4;\n      default: a = 0;\n");
  fixture::expect_rows({
      {"duplicate-case-item",
       in_case("case", "      0: a = 1;\n      1: a = 2;\n      \u00ab0\u00bb: a = 3;\n      default: a = 0;\n")},
      {"duplicate-case-item", spelling},
      {"duplicate-case-item", thrice},
      {"duplicate-case-item", ifdef_apart},
      {"duplicate-case-item", ifdef_same},
      {"duplicate-case-item", ifdef_and_outside},
      {"duplicate-case-item", nested},
      {"duplicate-case-item", "module t;\n  initial begin\n    randcase\n      1: a = 1;\n      1: a = 2;\n"
                              "    endcase\n  end\nendmodule\n"},
      // Items beside a macro usage are still compared.
      {"duplicate-case-item", in_case("case", "      `ITEMS\n      3: a = 1;\n      \u00ab3\u00bb: a = 2;\n")},
  });
}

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
      {"case-missing-default", "module t;\n  initial begin\n    randcase\n      1: a = 1;\n    endcase\n  end\nendmodule\n"},
      // A macro usage may hold the missing items; a default in any branch
      // counts.
      {"case-missing-default", in_case("case", items + "      `MORE_ITEMS\n")},
      {"case-missing-default", in_case("case", items + "`ifdef A\n      `MORE_ITEMS\n`endif // A\n")},
      {"case-missing-default", in_case("case", items + "`ifdef A\n      default: a = 0;\n`endif // A\n")},
  });
}

TEST(CaseRules, Wording) {
  const std::string twice = in_case("case", "      a+b: x = 1;\n      a + /* c */ b: x = 2;\n      default: x = 0;\n");
  const size_t first = twice.find("a+b");
  fixture::expect_said({
      {"duplicate-case-item", twice, "`a + /* c */ b` is already an item of this `case`", "never matched here", {},
       {std::to_string(first) + ".." + std::to_string(first + 3) + " matched here first"}},
      {"case-missing-default", in_case("casez", "      0: a = 1;\n"), "`case` without a `default` item",
       "add `default:`, or make it `unique case` if no other value occurs",
       {"a value no item matches leaves what the `case` assigns unchanged, which in combinational logic is a latch"}},
  });
}

}  // namespace
}  // namespace vemra_lint
