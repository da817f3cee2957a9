// Item rules: modules per file, legacy generate regions and genvars, negative dimensions, parameter
// placement.
// TODO(issue 23): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::items {

void forbid_negative_array_dim(rule::Cx&) {}
void legacy_generate_region(rule::Cx&) {}
void legacy_genvar_declaration(rule::Cx&) {}
void one_module_per_file(rule::Cx&) {}
void proper_parameter_declaration(rule::Cx&) {}

}  // namespace vemra_lint::rules::items
