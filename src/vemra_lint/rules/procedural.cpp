// Procedural rules: always blocks, their assignments, and disable statements.
// TODO(issue 23): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::procedural {

void always_comb_blocking(rule::Cx&) {}
void always_ff_non_blocking(rule::Cx&) {}
void always_comb(rule::Cx&) {}
void disable_statement(rule::Cx&) {}

}  // namespace vemra_lint::rules::procedural
