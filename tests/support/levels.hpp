// Lint levels for the linter's tests.
#pragma once

#include "vemra_lint/config.hpp"
#include "vemra_lint/rule.hpp"

namespace vemra_test {

// Every rule of the table at `level`.
inline vemra_lint::config::Config every_rule_at(vemra_lint::config::Level level) {
  return vemra_lint::config::Config{std::vector<vemra_lint::config::Level>(vemra_lint::rule::RULE_COUNT, level)};
}

}  // namespace vemra_test
