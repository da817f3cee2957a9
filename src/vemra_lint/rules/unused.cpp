// Unused-declaration rules: imports, parameters and signals nothing uses. They run over the
// analysed design.
// TODO(issue 25): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::unused {

void unused_import(rule::DesignCx&) {}
void unused_parameter(rule::DesignCx&) {}
void unused_signal(rule::DesignCx&) {}

}  // namespace vemra_lint::rules::unused
