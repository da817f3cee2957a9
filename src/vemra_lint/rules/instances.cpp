// Instance connection rules: positional and wildcard connections and overrides.
// TODO(issue 24): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::instances {

void forbid_wildcard_connection(rule::Cx&) {}
void module_parameter(rule::Cx&) {}
void module_port(rule::Cx&) {}

}  // namespace vemra_lint::rules::instances
