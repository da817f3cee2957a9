// Case rules: duplicate case items and case statements without a default.
// TODO(issue 23): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::case_ {

void duplicate_case_item(rule::Cx&) {}
void case_missing_default(rule::Cx&) {}

}  // namespace vemra_lint::rules::case_
