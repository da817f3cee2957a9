// File rules: modules and packages named otherwise than their file, and subroutines without an
// explicit lifetime.
// TODO(issue 23): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::files {

void explicit_function_lifetime(rule::Cx&) {}
void explicit_task_lifetime(rule::Cx&) {}
void module_filename(rule::Cx&) {}
void package_filename(rule::Cx&) {}

}  // namespace vemra_lint::rules::files
