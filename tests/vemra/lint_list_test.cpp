// `lint --list`: one line per row of the rule table, in table order, with
// the columns lined up whatever names the table holds.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "vemra/cmd/lint.hpp"
#include "vemra_lint/rule.hpp"

namespace {

using vemra_lint::rule::RULES;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(LintList, OneLinePerRuleInTableOrder) {
  const std::string text = vemra::cmd::lint::listing();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), RULES.size());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].substr(0, RULES[i].name.size() + 1), std::string(RULES[i].name) + " ") << lines[i];
}

TEST(LintList, ColumnsLineUp) {
  // Where the second, third and fourth columns start on every line: after
  // the name's padding, the group's and the level's.
  std::vector<std::vector<size_t>> starts;
  for (const std::string& line : lines_of(vemra::cmd::lint::listing())) {
    std::vector<size_t> at;
    for (size_t i = line.find("  "); i != std::string::npos && at.size() < 3; i = line.find("  ", i)) {
      i = line.find_first_not_of(' ', i);
      at.push_back(i);
    }
    starts.push_back(at);
  }
  for (const auto& at : starts) EXPECT_EQ(at, starts.front());
}

TEST(LintList, RowsAsPrinted) {
  // The longest name is followed directly by the two blanks; each group
  // shows its default level.
  const std::string_view rows[] = {
      "explicit-function-task-parameter-type  quorvel      warn   a function or task argument without a type",
      "always-comb-blocking                   correctness  deny   a non-blocking assignment in `always_comb`",
      "always-comb                            suspicious   warn   `always @*` where `always_comb` would say what it "
      "is",
      "endif-comment                          restriction  allow  an `` `endif `` without a comment naming the "
      "`` `ifdef ``'s macro",
  };
  const std::vector<std::string> lines = lines_of(vemra::cmd::lint::listing());
  for (std::string_view row : rows) {
    bool found = false;
    for (const std::string& line : lines) found = found || line == row;
    EXPECT_TRUE(found) << row;
  }
}

}  // namespace
