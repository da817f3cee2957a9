// Expressions: operators and binding powers, primaries and postfixes,
// literals, patterns, ranges, delays and attributes.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::expr {

// Left and right binding powers of a binary operator.
std::optional<std::pair<uint8_t, uint8_t>> binding_power(SyntaxKind k);
void attribute(Parser& p);
void arguments(Parser& p);

}  // namespace vemra_parse::expr
