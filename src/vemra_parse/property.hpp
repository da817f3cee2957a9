// Properties, sequences, assertions, property and sequence declarations,
// default disable and clocking blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::property {

bool is_concurrent(const Parser& p, uint32_t offset);
bool clocking(Parser& p, Marker m, const Snapshot& s, Bound bound);
bool default_disable(Parser& p, Marker m, const Snapshot& s);
bool declaration_of(Parser& p, Marker m, const Snapshot& s);

}  // namespace vemra_parse::property
