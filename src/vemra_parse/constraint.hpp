// Constraint blocks and their items.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::constraint {

void item(Parser& p, Bound bound);

}  // namespace vemra_parse::constraint
