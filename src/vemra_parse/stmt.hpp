// Statements: procedural code, blocks, conditionals, case, loops, timing
// controls and random sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::stmt {

void statement(Parser& p, Bound bound);
bool statement_at(Parser& p, Marker m, const Snapshot& s, Bound bound);
void case_item(Parser& p, Bound bound);
// An immediate assertion starts at the given lookahead offset.
bool is_immediate(const Parser& p, uint32_t offset);
// An end label: `:` and a name.
void label(Parser& p);
void timing_control(Parser& p);
bool assignment(Parser& p);

}  // namespace vemra_parse::stmt
