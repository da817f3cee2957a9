// Type rules: enums without typedef, untyped parameters and arguments, range ordering.
// TODO(issue 24): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::types {

void explicit_function_task_parameter_type(rule::Cx&) {}
void explicit_parameter_storage_type(rule::Cx&) {}
void packed_dimensions_range_ordering(rule::Cx&) {}
void typedef_enums(rule::Cx&) {}
void unpacked_dimensions_range_ordering(rule::Cx&) {}

}  // namespace vemra_lint::rules::types
