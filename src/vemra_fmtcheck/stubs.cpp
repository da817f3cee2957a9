#include "vemra_fmtcheck/checks.hpp"

namespace vemra_fmtcheck::checks {

// The layout properties come one by one; until then they find nothing.
void table_split(const Pair&) {}

}  // namespace vemra_fmtcheck::checks
