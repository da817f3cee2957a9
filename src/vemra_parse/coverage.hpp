// Covergroups: coverpoints, crosses, bins and transitions.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::coverage {

bool covergroup(Parser& p, Marker m, const Snapshot& s, Bound bound);
// One coverage item; true when something was taken.
bool item(Parser& p, Bound bound);
void block(Parser& p, Bound bound);  // on L_BRACE: BINS_BLOCK
void trans_set(Parser& p);           // on L_PAREN: TRANS_SET

}  // namespace vemra_parse::coverage
