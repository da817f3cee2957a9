// Items and design units: what may stand at the top of a file, in a design
// unit, class or generate region; the body loop and the end-keyword close.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::item {

void item(Parser& p, Bound bound);
bool shell(Parser& p, Marker m, const Snapshot& s, SyntaxKind node, Bound bound);
bool class_(Parser& p, Marker m, const Snapshot& s, Bound bound);
void body(Parser& p, SyntaxKind end, ParseContext::Tag context, Bound bound);
bool close(Parser& p, Marker m, const Snapshot& s, SyntaxKind end, SyntaxKind node);
// The name rule: a name token, or a macro usage standing for it.
void name(Parser& p);

}  // namespace vemra_parse::item
