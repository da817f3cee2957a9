// Constraint items. Until the constraint grammar lands, they are verbatim.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse::constraint {

void item(Parser& p, Bound bound) { verbatim::verbatim(p, false, bound); }

}  // namespace vemra_parse::constraint
