// Preprocessor rules: `endif comments and semicolons after UVM macro calls.
// TODO(issue 23): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::preproc {

void endif_comment(rule::Cx&) {}
void uvm_macro_semicolon(rule::Cx&) {}

}  // namespace vemra_lint::rules::preproc
