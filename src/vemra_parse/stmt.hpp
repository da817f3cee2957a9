// Statements: procedural code, blocks, conditionals, case, loops, timing
// controls and random sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::stmt {

// One statement, with the verbatim fallback.
void statement(Parser& p, Bound bound);
// A statement on the open marker; on failure the marker is abandoned and the
// parser rolled back to the snapshot.
std::optional<Completed> statement_at(Parser& p, Marker m, const Snapshot& s, Bound bound);
std::optional<Completed> expr_stmt(Parser& p, Marker m, const Snapshot& s);
// A left operand with an optional assignment.
std::optional<Completed> assignment(Parser& p);
std::optional<Completed> terminated(Parser& p, Marker m, const Snapshot& s);
// An end label: `:` and a name.
void label(Parser& p);
Completed block(Parser& p, Marker m, Bound bound);
Completed if_stmt(Parser& p, Marker m, Bound bound);
std::optional<Completed> case_stmt(Parser& p, Marker m, Bound bound, const Snapshot& s);
void case_item(Parser& p, Bound bound);
// A parenthesised expression as PAREN_EXPR when `(` follows; else nothing.
void condition(Parser& p);
// Closes a parenthesised construct whose `(` is already in the marker.
Completed close(Parser& p, Marker m, SyntaxKind kind);
// An immediate assertion starts at the given lookahead offset.
bool is_immediate(const Parser& p, uint32_t offset);
Completed foreach_stmt(Parser& p, Marker m, Bound bound);
bool timing_control(Parser& p);
void delay_or_event_control(Parser& p);
Completed delay_control(Parser& p);  // on HASH or HASH_HASH
Completed event_control(Parser& p);  // on AT
Completed production_block(Parser& p, Bound bound);

}  // namespace vemra_parse::stmt
