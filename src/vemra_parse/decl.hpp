// Declarations and data types.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::decl {

// Leaves the rollback to its caller: on failure the marker is abandoned only.
bool declaration_at(Parser& p, Marker m);
bool semicolon(Parser& p);
void data_type(Parser& p);

}  // namespace vemra_parse::decl
