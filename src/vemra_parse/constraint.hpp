// Constraint blocks and their items.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::constraint {

Completed block(Parser& p, Bound bound);  // on L_BRACE: CONSTRAINT_BLOCK
void item(Parser& p, Bound bound);
// The closing `;` of a constraint expression: completes CONSTRAINT_EXPR or
// abandons and rolls back.
bool terminated(Parser& p, Marker m, const Snapshot& s);

}  // namespace vemra_parse::constraint
