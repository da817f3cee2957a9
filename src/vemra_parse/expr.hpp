// Expressions: operators and binding powers, primaries and postfixes,
// literals, patterns, ranges, delays and attributes.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::expr {

// Left and right binding powers of a binary operator; none for other kinds.
std::optional<std::pair<uint8_t, uint8_t>> binding(SyntaxKind k);
// One expression whose operators all have a left power of at least `min`.
std::optional<Completed> binary(Parser& p, uint8_t min);
// One operand with its prefix operators and postfix chain.
std::optional<Completed> unary(Parser& p);
// One primary; none (nothing consumed) when no primary begins here.
std::optional<Completed> primary(Parser& p);
// The postfix chain after `operand`; the outermost node, or the operand.
Completed postfixes(Parser& p, Completed operand, Bound bound);
// An identifier, a system name, any keyword or `1step`: what may follow `.`
// or `::` as a member, name an argument, or name an attribute.
bool is_member_name(SyntaxKind k);
// `[` then `*`, `->` or `=`, or `+` `]`, at the offset.
bool is_repetition(const Parser& p, uint32_t offset);
Completed paren(Parser& p);      // on L_PAREN: PAREN_EXPR
Completed tagged(Parser& p);     // on TAGGED_KW
Completed arguments(Parser& p);  // on L_PAREN: ARG_LIST
Completed argument(Parser& p);   // one ARG
Completed number(Parser& p);     // on INT_LITERAL, BASED_LITERAL, INT_BASE
// The based value of a number whose size is already in `m`; LITERAL_EXPR.
Completed based(Parser& p, Marker m);
Completed braced(Parser& p);              // on L_BRACE
Completed assignment_pattern(Parser& p);  // on APOSTROPHE_L_BRACE
void pattern_body(Parser& p);             // items of an open pattern node
void attribute(Parser& p);                // on `(` `*`
void attributes(Parser& p);               // every attribute instance here
void range_list(Parser& p, bool dist);    // a RANGE_LIST when L_BRACE follows
void value_range(Parser& p);              // on L_BRACK
std::optional<Completed> delay_value(Parser& p);
Completed with_clause(Parser& p);  // on WITH_KW
// On L_PAREN: a PAREN_EXPR of an expression, or of names separated by COMMA,
// as after `with` in randomize() with (a, b) {...} and after `wait_order`.
Completed names(Parser& p);
Completed binsof(Parser& p);  // on BINSOF_KW

}  // namespace vemra_parse::expr
