// Subroutines (functions, tasks, DPI imports and exports) and constraint
// declarations of classes.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::item {

bool at_subroutine(const Parser& p);
bool subroutine(Parser& p, Marker m, const Snapshot& s, Bound bound);
bool at_constraint(const Parser& p);
bool constraint(Parser& p, Marker m, const Snapshot& s, Bound bound);

}  // namespace vemra_parse::item
