/*
 * Maps lint levels to severities and names, and builds and edits the per-rule level list that both
 * lint passes read. The list is indexed by row of the rule table; every lookup and every edit
 * stops at the shorter of the list and the table, so a list of another length never reads out of
 * range.
 */
#include "vemra_lint/config.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vemra_lint/rule.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_lint::config {

vemra_text::diagnostic::Severity severity(Level l) {
  return l == Level::Deny ? vemra_text::diagnostic::Severity::Error : vemra_text::diagnostic::Severity::Warning;
}

std::string_view to_string(Level l) {
  switch (l) {
    case Level::Allow: return "allow";
    case Level::Warn: return "warn";
    case Level::Deny: return "deny";
  }
  // Reached only for a value outside the three enumerators, which falls back to allow.
  return "allow";
}

std::string UnknownRule::to_string() const {
  return fmt::format("no lint rule or group is called `{}`", vemra_text::utf8::shown(name));
}

Config Config::defaults() {
  Config c;
  c.levels.reserve(rule::RULE_COUNT);
  for (const rule::Rule& r : rule::RULES) c.levels.push_back(rule::default_level(r.group));
  return c;
}

Level Config::level(size_t rule) const {
  // Example: with 3 levels and a table of 5 rows, rows 3 and 4 give allow, so those rules do not
  // run.
  return rule < levels.size() && rule < rule::RULES.size() ? levels[rule] : Level::Allow;
}

bool Config::any(rule::CheckKind kind) const {
  for (size_t i = 0; i < rule::RULES.size(); ++i)
    if (rule::RULES[i].check.kind == kind && enabled(i)) return true;
  return false;
}

std::optional<UnknownRule> Config::set(std::string_view name, Level level) {
  std::optional<rule::Group> group = rule::group_named(name);
  // A known group counts as matched even when none of its rules lies within the list, so naming it
  // is never an error. A name that is both a group's and a rule's sets both.
  bool matched = group.has_value();
  const size_t n = std::min(levels.size(), rule::RULES.size());
  for (size_t i = 0; i < n; ++i) {
    if ((group && rule::RULES[i].group == *group) || rule::RULES[i].name == name) {
      levels[i] = level;
      matched = true;
    }
  }
  if (matched) return std::nullopt;
  return UnknownRule{std::string(name)};
}

}  // namespace vemra_lint::config
