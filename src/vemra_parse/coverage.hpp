// Covergroups: coverpoints, crosses, bins and transitions.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::coverage {

void item(Parser& p, Bound bound);
bool covergroup(Parser& p, Marker m, const Snapshot& s, Bound bound);

}  // namespace vemra_parse::coverage
