// Statements: procedural code, blocks, conditionals, case, loops, timing
// controls and random sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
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
// Where a construct that must be closed opened: its opener's span and the
// number of diagnostics reported before it.
struct Unclosed {
  std::optional<vemra_text::span::Span> span;
  uint32_t diagnostics = 0;
};
// Taken at the opener, before it is bumped.
Unclosed opening(const Parser& p);
// Reports unclosed-at-end-of-file for the opener when the parse stands at the
// true end of the input and nothing inside reported it already.
void unclosed_at_end(Parser& p, const Unclosed& open, std::string_view opener, std::string_view closer);
// Closes a parenthesised construct whose `(` is already in the marker; with
// `open`, a `(` left open by the end of the file is reported.
Completed close(Parser& p, Marker m, SyntaxKind kind, std::optional<Unclosed> open = std::nullopt);
// An immediate assertion starts at the given lookahead offset.
bool is_immediate(const Parser& p, uint32_t offset);
Completed foreach_stmt(Parser& p, Marker m, Bound bound);
bool timing_control(Parser& p);
void delay_or_event_control(Parser& p);
Completed delay_control(Parser& p);  // on HASH or HASH_HASH
Completed event_control(Parser& p);  // on AT
Completed production_block(Parser& p, Bound bound);

// The loop and random-sequence forms of `statement_at`, on the statement's
// marker. Only `do ... while` and `randsequence` can fail; they then abandon
// the marker and roll back to the snapshot.
Completed for_stmt(Parser& p, Marker m, Bound bound);
Completed while_stmt(Parser& p, Marker m, Bound bound);
Completed repeat_stmt(Parser& p, Marker m, Bound bound);
Completed forever_stmt(Parser& p, Marker m, Bound bound);
std::optional<Completed> do_while(Parser& p, Marker m, const Snapshot& s, Bound bound);
std::optional<Completed> randsequence(Parser& p, Marker m, const Snapshot& s, Bound bound);

}  // namespace vemra_parse::stmt
