// The rule table's invariants, and setting levels by rule and group name.
#include <cctype>
#include <set>

#include <gtest/gtest.h>

#include "support/levels.hpp"
#include "vemra_lint/config.hpp"
#include "vemra_lint/rule.hpp"

namespace vemra_lint {
namespace {

using config::Config;
using config::Level;
using rule::RULES;

// `word_start` is true where a hyphen may not come next, so a leading, doubled or trailing hyphen
// fails. For "forbid-reg", `f` clears it, `-` finds it false and sets it, `r` clears it again, and
// the name ends with it false.
TEST(RuleTable, NamesAreUniqueLowerCaseHyphenatedWords) {
  std::set<std::string_view> seen;
  for (const rule::Rule& r : RULES) {
    EXPECT_TRUE(seen.insert(r.name).second) << r.name;
    // A rule may not share a group's name, because `set` takes either kind of name.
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

// A syntax rule must have only a syntax check, and every kind it visits must differ from `LAST`.
// Any other rule must have a design check and list no visited kinds.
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
}

// `group_named` must return each group's position in `GROUPS`, so the table's order has to match
// the `Group` values. No group name may also be a rule name.
TEST(RuleTable, GroupsAreNamedOnceAndFoundByTheirNames) {
  std::set<std::string_view> seen;
  for (size_t g = 0; g < rule::GROUP_COUNT; ++g) {
    const std::string_view n = rule::GROUPS[g].name;
    EXPECT_TRUE(seen.insert(n).second) << n;
    EXPECT_EQ(rule::group_named(n), std::optional(static_cast<rule::Group>(g))) << n;
    EXPECT_FALSE(rule::rule_named(n).has_value()) << n;
  }
}

// Lookup is exact and yields the table index. Empty, trailing-space, wrong-case, prefix and group
// names all fail.
TEST(RuleTable, RulesAreFoundByTheirNamesOnly) {
  for (size_t i = 0; i < RULES.size(); ++i) EXPECT_EQ(rule::rule_named(RULES[i].name), std::optional(i));
  for (std::string_view other : {"", "forbid-reg ", "Forbid-Reg", "forbid", "quorvel"})
    EXPECT_FALSE(rule::rule_named(other).has_value()) << other;
}

// The names of the rules whose level differs from `base` after the calls.
std::set<std::string_view> changed(const Config& c, Level base) {
  std::set<std::string_view> out;
  // Entry i of `levels` is taken as the level of `RULES[i]`.
  for (size_t i = 0; i < c.levels.size(); ++i)
    if (c.levels[i] != base) out.insert(RULES[i].name);
  return out;
}

std::set<std::string_view> in_group(std::string_view group) {
  std::set<std::string_view> out;
  for (const rule::Rule& r : RULES)
    if (rule::name(r.group) == group) out.insert(r.name);
  return out;
}

TEST(ConfigSet, ByGroupOrRule) {
  // A group name reaches every rule of the group and no other.
  for (const rule::GroupRow& g : rule::GROUPS) {
    Config c = vemra_test::every_rule_at(Level::Warn);
    // `set` returns an error only on failure, so an empty result means the name was accepted.
    EXPECT_FALSE(c.set(g.name, Level::Deny));
    EXPECT_EQ(changed(c, Level::Warn), in_group(g.name)) << g.name;
  }
  // These checks make sure the loop above compared real groups, not empty ones.
  EXPECT_TRUE(in_group("quorvel").contains("forbid-reg"));
  EXPECT_FALSE(in_group("quorvel").contains("always-comb"));

  Config d = vemra_test::every_rule_at(Level::Warn);
  EXPECT_FALSE(d.set("forbid-reg", Level::Allow));
  EXPECT_EQ(changed(d, Level::Warn), std::set<std::string_view>{"forbid-reg"});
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
    Config c = vemra_test::every_rule_at(Level::Warn);
    // The error quotes the name just as given, even an empty one or one with a leading space, and
    // the levels stay as they were.
    auto e = c.set(r.name, Level::Deny);
    ASSERT_TRUE(e.has_value()) << r.name;
    EXPECT_EQ(e->to_string(), r.message);
    EXPECT_TRUE(changed(c, Level::Warn).empty()) << r.name;
  }
}

TEST(ConfigSet, ShortLevelListsTouchOnlyWhatTheyHold) {
  // A default `Config` holds no levels, so a group name succeeds while changing nothing. A rule
  // name past the end of the list is an error.
  Config empty;
  EXPECT_FALSE(empty.set("correctness", Level::Deny));
  EXPECT_TRUE(empty.set("forbid-reg", Level::Deny).has_value());

  // A list that ends at always-comb (suspicious), before forbid-reg: the
  // group reaches only the rows the list holds.
  const size_t end = rule::index_of("always-comb") + 1;
  // The list must stop before `forbid-reg`. Setting `suspicious` then changes only the Suspicious
  // rules among the first `end` entries.
  ASSERT_LT(end, rule::index_of("forbid-reg"));
  Config short_list{std::vector<Level>(end, Level::Allow)};
  EXPECT_TRUE(short_list.set("forbid-reg", Level::Deny).has_value());
  EXPECT_FALSE(short_list.set("suspicious", Level::Deny));
  std::set<std::string_view> held;
  for (size_t i = 0; i < end; ++i)
    if (RULES[i].group == rule::Group::Suspicious) held.insert(RULES[i].name);
  EXPECT_TRUE(held.contains("always-comb"));
  EXPECT_EQ(changed(short_list, Level::Allow), held);
}

// What the passes ask of a file's levels: a rule's level, whether it runs,
// whether any rule of a pass runs. A row the list does not hold, or the
// table does not have, is allowed.
TEST(ConfigAsk, WhatRuns) {
  // The rows cover five cases: defaults; an empty list; a list ending just before
  // `multiple-drivers` that still holds a syntax rule at Deny; only that design rule on; and a
  // list with one entry more than the table.
  const size_t drivers = rule::index_of("multiple-drivers"), reg = rule::index_of("forbid-reg");
  ASSERT_EQ(RULES[drivers].check.kind, rule::CheckKind::Design);
  Config one_design = vemra_test::every_rule_at(Level::Allow);
  one_design.levels[drivers] = Level::Warn;
  Config longer = vemra_test::every_rule_at(Level::Deny);
  longer.levels.push_back(Level::Deny);
  struct Row {
    const char* name;
    Config config;
    Level drivers, reg;
    bool syntax, design;
  } rows[] = {
      {"defaults", Config::defaults(), Level::Deny, Level::Warn, true, true},
      {"empty", Config{}, Level::Allow, Level::Allow, false, false},
      {"ends before the first design rule", Config{std::vector<Level>(drivers, Level::Deny)}, Level::Allow,
       Level::Allow, true, false},
      {"one design rule", one_design, Level::Warn, Level::Allow, false, true},
      {"longer than the table", longer, Level::Deny, Level::Deny, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.config.level(drivers), r.drivers);
    EXPECT_EQ(r.config.level(reg), r.reg);
    EXPECT_EQ(r.config.enabled(drivers), r.drivers != Level::Allow);
    EXPECT_EQ(r.config.enabled(reg), r.reg != Level::Allow);
    // The index one past the table reads as Allow for every row, even `longer`, whose list does
    // hold an entry there.
    EXPECT_EQ(r.config.level(RULES.size()), Level::Allow);
    EXPECT_FALSE(r.config.enabled(RULES.size()));
    EXPECT_EQ(r.config.any(rule::CheckKind::Syntax), r.syntax);
    EXPECT_EQ(r.config.any(rule::CheckKind::Design), r.design);
  }
}

}  // namespace
}  // namespace vemra_lint
