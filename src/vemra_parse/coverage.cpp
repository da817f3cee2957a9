// Covergroups. Until the coverage grammar lands, they are verbatim.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse::coverage {

void item(Parser& p, Bound bound) { verbatim::verbatim(p, false, bound); }

bool covergroup(Parser& p, Marker m, const Snapshot& s, Bound) { return p.fail(std::move(m), s); }

}  // namespace vemra_parse::coverage
