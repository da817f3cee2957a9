// Subroutines and class constraints. Until their grammar lands, none is taken.
#include "vemra_parse/grammar.hpp"

namespace vemra_parse::item {

bool at_subroutine(const Parser&) { return false; }
bool subroutine(Parser& p, Marker m, const Snapshot& s, Bound) { return p.fail(std::move(m), s); }
bool at_constraint(const Parser&) { return false; }
bool constraint(Parser& p, Marker m, const Snapshot& s, Bound) { return p.fail(std::move(m), s); }

}  // namespace vemra_parse::item
