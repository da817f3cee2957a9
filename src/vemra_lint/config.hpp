// The lint levels of one file: one Level per row of the rule table, in table
// order. Only the front end builds and changes a Config, before any rule
// runs; afterwards both passes only read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_text/diagnostic.hpp"

namespace vemra_lint::rule {
// Which pass runs a rule (rule.hpp).
enum class CheckKind : uint8_t;
}  // namespace vemra_lint::rule

namespace vemra_lint::config {

enum class Level : uint8_t { Allow, Warn, Deny };

// "allow", "warn", "deny".
std::string_view to_string(Level l);

// The severity of a finding of a rule at a level that runs it: a warning at
// warn, an error at deny.
vemra_text::diagnostic::Severity severity(Level l);

// A name that is neither a rule's nor a group's.
struct UnknownRule {
  std::string name;
  // "no lint rule or group is called `{}`"
  std::string to_string() const;
};

struct Config {
  // One entry per row of the rule table as the front end builds it; the
  // passes read only the entries the table has rows for, so a shorter
  // list leaves the rest off.
  std::vector<Level> levels;

  // Every rule at its group's default level, in table order: where a run's
  // levels start.
  static Config defaults();

  // The level of the rule at row `rule` of the table; allow for a row the
  // list or the table does not have.
  Level level(size_t rule) const;
  // Whether the rule at row `rule` runs: its level is not allow.
  bool enabled(size_t rule) const { return level(rule) != Level::Allow; }
  // Whether some rule run by the pass of `kind` is enabled.
  bool any(rule::CheckKind kind) const;

  // Gives `level` to every rule of the group of exactly that name, or to
  // the rule of exactly that name. Returns the error, having changed
  // nothing, when the name names neither.
  [[nodiscard]] std::optional<UnknownRule> set(std::string_view name, Level level);
};

}  // namespace vemra_lint::config
