// Generate rules: generate block labels and begin blocks in modules and generate regions.
// TODO(issue 23): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::generate {

void generate_label(rule::Cx&) {}
void generate_label_prefix(rule::Cx&) {}
void module_begin_block(rule::Cx&) {}
void v2001_generate_begin(rule::Cx&) {}

}  // namespace vemra_lint::rules::generate
