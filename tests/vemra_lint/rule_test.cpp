// The rule table's invariants, and setting levels by rule and group name.
#include <cctype>
#include <set>

#include <gtest/gtest.h>

#include "vemra_lint/config.hpp"
#include "vemra_lint/rule.hpp"

namespace vemra_lint {
namespace {

using config::Config;
using config::Level;
using rule::RULES;

TEST(RuleTable, NamesAreUniqueLowerCaseHyphenatedWords) {
  std::set<std::string_view> seen;
  for (const rule::Rule& r : RULES) {
    EXPECT_TRUE(seen.insert(r.name).second) << r.name;
    EXPECT_FALSE(rule::group_named(r.name).has_value()) << r.name;
    bool word_start = true;
    for (char c : r.name) {
      if (c == '-') {
        EXPECT_FALSE(word_start) << r.name;
        word_start = true;
        continue;
      }
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) << r.name;
      word_start = false;
    }
    EXPECT_FALSE(word_start) << r.name;
    EXPECT_FALSE(r.description.empty()) << r.name;
    EXPECT_EQ(r.description.find('\n'), std::string_view::npos) << r.name;
  }
}

TEST(RuleTable, CheckFunctionsMatchTheirKind) {
  for (const rule::Rule& r : RULES) {
    if (r.check.kind == rule::CheckKind::Syntax) {
      EXPECT_NE(r.check.syntax, nullptr) << r.name;
      EXPECT_EQ(r.check.design, nullptr) << r.name;
      for (auto k : r.visits) EXPECT_NE(k, vemra_syntax::SyntaxKind::LAST) << r.name;
    } else {
      EXPECT_NE(r.check.design, nullptr) << r.name;
      EXPECT_TRUE(r.visits.empty()) << r.name;
    }
  }
  EXPECT_EQ(RULES[0].name, "always-comb-blocking");
  EXPECT_EQ(RULES[0].group, rule::Group::Correctness);
}

// Indices whose level differs from `base` after the calls.
std::vector<size_t> changed(const Config& c, Level base) {
  std::vector<size_t> out;
  for (size_t i = 0; i < c.levels.size(); ++i)
    if (c.levels[i] != base) out.push_back(i);
  return out;
}

std::vector<size_t> between(size_t a, size_t b) {
  std::vector<size_t> out;
  for (size_t i = a; i <= b; ++i) out.push_back(i);
  return out;
}

TEST(ConfigSet, ByGroupOrRule) {
  Config c{std::vector<Level>(rule::RULE_COUNT, Level::Warn)};
  EXPECT_FALSE(c.set("quorvel", Level::Deny));
  EXPECT_EQ(changed(c, Level::Warn), between(12, 39));

  Config d{std::vector<Level>(rule::RULE_COUNT, Level::Warn)};
  EXPECT_FALSE(d.set("forbid-reg", Level::Allow));
  EXPECT_EQ(changed(d, Level::Warn), std::vector<size_t>{19});
}

TEST(ConfigSet, UnknownNamesChangeNothing) {
  struct Row {
    std::string_view name;
    std::string_view message;
  };
  const Row rows[] = {
      {"Forbid-Reg", "no lint rule or group is called `Forbid-Reg`"},
      {"", "no lint rule or group is called ``"},
      {" forbid-reg", "no lint rule or group is called ` forbid-reg`"},
      {"Quorvel", "no lint rule or group is called `Quorvel`"},
  };
  for (const Row& r : rows) {
    Config c{std::vector<Level>(rule::RULE_COUNT, Level::Warn)};
    auto e = c.set(r.name, Level::Deny);
    ASSERT_TRUE(e.has_value()) << r.name;
    EXPECT_EQ(e->to_string(), r.message);
    EXPECT_TRUE(changed(c, Level::Warn).empty()) << r.name;
  }
}

TEST(ConfigSet, ShortLevelListsTouchOnlyWhatTheyHold) {
  Config empty;
  EXPECT_FALSE(empty.set("correctness", Level::Deny));
  EXPECT_TRUE(empty.set("forbid-reg", Level::Deny).has_value());

  Config short_list{std::vector<Level>(5, Level::Allow)};
  EXPECT_TRUE(short_list.set("forbid-reg", Level::Deny).has_value());
  EXPECT_FALSE(short_list.set("suspicious", Level::Deny));
  EXPECT_EQ(changed(short_list, Level::Allow), std::vector<size_t>{4});
}

}  // namespace
}  // namespace vemra_lint
