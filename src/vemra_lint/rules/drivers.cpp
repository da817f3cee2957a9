// Driver rules: signals driven twice and signals never driven. They run over the analysed design.
// TODO(issue 25): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::drivers {

void multiple_drivers(rule::DesignCx&) {}
void undriven_signal(rule::DesignCx&) {}

}  // namespace vemra_lint::rules::drivers
