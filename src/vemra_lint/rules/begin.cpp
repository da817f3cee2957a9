// Begin rules: bodies written without begin.
// TODO(issue 23): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::begin {

void explicit_begin(rule::Cx&) {}

}  // namespace vemra_lint::rules::begin
