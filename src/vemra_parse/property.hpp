// Properties, sequences, assertions, property and sequence declarations,
// default disable and clocking blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::property {

// One property or sequence expression whose infix operators all have a left
// power of at least `min`; true when an operand was parsed.
bool property(Parser& p, uint8_t min);
Completed paren(Parser& p);   // on L_PAREN: PROPERTY_PAREN
void range(Parser& p);        // the optional bracketed range of a prefix operator
void cycle_delay(Parser& p);  // on HASH_HASH: CYCLE_DELAY
Completed repetitions(Parser& p, Completed operand);
bool is_concurrent(const Parser& p, uint32_t offset);
bool assertion(Parser& p, Marker m, const Snapshot& s, Bound bound);
void property_spec(Parser& p);  // one PROPERTY_SPEC
bool declaration_of(Parser& p, Marker m, const Snapshot& s);
bool default_disable(Parser& p, Marker m, const Snapshot& s);
bool clocking(Parser& p, Marker m, const Snapshot& s, Bound bound);

}  // namespace vemra_parse::property
