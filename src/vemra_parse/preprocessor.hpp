// Preprocessor constructs in the tree: directives, macro usages and
// conditional regions become nodes where they are written, and the code in
// balanced region branches is parsed with the grammar of the context.
#pragma once

#include "vemra_parse/parser.hpp"

namespace vemra_parse::preprocessor {

// Parses the construct at the position, if there is one; says whether it
// took anything.
bool any(Parser& p);

// A macro usage starts here and the token after it continues it as an
// operand (an index, a member, an assignment or a binary operator).
bool continued(Parser& p);

}  // namespace vemra_parse::preprocessor
