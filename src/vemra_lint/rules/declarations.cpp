// Declaration rules: variables given a value where they are declared.
// TODO(issue 23): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::declarations {

void variable_initializer(rule::Cx&) {}

}  // namespace vemra_lint::rules::declarations
