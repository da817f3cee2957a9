// The grammar functions, by module. Each item-like construct receives the
// marker of its node (and usually the snapshot taken before it) and either
// completes the marker and returns true, or abandons it, rolls back to the
// snapshot and returns false, after which the caller keeps the input as
// VERBATIM.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse {

namespace item {
void item(Parser& p, Bound bound);
// One element of a port, parameter-port or argument list.
void element(Parser& p, Bound bound);
bool shell(Parser& p, Marker m, const Snapshot& s, SyntaxKind node, Bound bound);
bool class_(Parser& p, Marker m, const Snapshot& s, Bound bound);
void body(Parser& p, SyntaxKind end, ParseContext::Tag context, Bound bound);
bool close(Parser& p, Marker m, const Snapshot& s, SyntaxKind end, SyntaxKind node);
// The name rule: a name token, or a macro usage standing for it.
void name(Parser& p);

bool at_package_import(const Parser& p);
bool import_decl(Parser& p, Marker m, const Snapshot& s);
bool bind(Parser& p, Marker m, const Snapshot& s);
bool at_constraint(const Parser& p);
bool constraint(Parser& p, Marker m, const Snapshot& s, Bound bound);
bool port_decl(Parser& p, Marker m, const Snapshot& s);
bool modport_decl(Parser& p, Marker m, const Snapshot& s);
bool timeunit_decl(Parser& p, Marker m, const Snapshot& s);
bool at_subroutine(const Parser& p);
bool subroutine(Parser& p, Marker m, const Snapshot& s, Bound bound);
bool at_instantiation(const Parser& p);
bool instantiation(Parser& p, Marker m, const Snapshot& s);
void param_port_list(Parser& p);
void port_list(Parser& p);
}  // namespace item

namespace stmt {
void statement(Parser& p, Bound bound);
bool statement_at(Parser& p, Marker m, const Snapshot& s, Bound bound);
void case_item(Parser& p, Bound bound);
// An immediate assertion starts at the given lookahead offset.
bool is_immediate(const Parser& p, uint32_t offset);
// An end label: `:` and a name.
void label(Parser& p);
void timing_control(Parser& p);
bool assignment(Parser& p);
}  // namespace stmt

namespace decl {
// Leaves the rollback to its caller: on failure the marker is abandoned only.
bool declaration_at(Parser& p, Marker m);
bool semicolon(Parser& p);
void data_type(Parser& p);
}  // namespace decl

namespace expr {
// Left and right binding powers of a binary operator.
std::optional<std::pair<uint8_t, uint8_t>> binding_power(SyntaxKind k);
void attribute(Parser& p);
void arguments(Parser& p);
}  // namespace expr

namespace constraint {
void item(Parser& p, Bound bound);
}

namespace coverage {
void item(Parser& p, Bound bound);
bool covergroup(Parser& p, Marker m, const Snapshot& s, Bound bound);
}  // namespace coverage

namespace property {
bool is_concurrent(const Parser& p, uint32_t offset);
bool clocking(Parser& p, Marker m, const Snapshot& s, Bound bound);
bool default_disable(Parser& p, Marker m, const Snapshot& s);
bool declaration_of(Parser& p, Marker m, const Snapshot& s);
}  // namespace property

}  // namespace vemra_parse
