// Item declarations: port and parameter lists, list elements, imports,
// instantiations, binds, modports and time units.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::item {

// One element of the current list context and its separating comma.
void element(Parser& p, Bound bound);
// Sets the whole context and parses elements up to the closing `)`, which it
// takes; opens no node of its own.
void elements(Parser& p, ParseContext context);
void param_port_list(Parser& p);  // on `#` `(`
void port_list(Parser& p);        // on `(`
bool port_decl(Parser& p, Marker m, const Snapshot& s);
bool at_package_import(const Parser& p);
bool import_decl(Parser& p, Marker m, const Snapshot& s);
bool bind(Parser& p, Marker m, const Snapshot& s);
bool modport_decl(Parser& p, Marker m, const Snapshot& s);
bool timeunit_decl(Parser& p, Marker m, const Snapshot& s);
bool at_instantiation(const Parser& p);
bool instantiation(Parser& p, Marker m, const Snapshot& s);

}  // namespace vemra_parse::item
