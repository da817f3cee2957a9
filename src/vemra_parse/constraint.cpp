// Constraint blocks. Until the constraint grammar lands, items are verbatim.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse::constraint {

using K = SyntaxKind;

Completed block(Parser& p, Bound) {
  Marker m = p.start();
  uint32_t end = p.past_group(0, K::L_BRACE, K::R_BRACE);
  for (uint32_t i = 0; i < end; ++i) p.bump();
  return p.complete(std::move(m), K::CONSTRAINT_BLOCK);
}

void item(Parser& p, Bound bound) { verbatim::verbatim(p, false, bound); }

bool terminated(Parser& p, Marker m, const Snapshot& s) {
  if (!p.eat(K::SEMICOLON)) return p.fail(std::move(m), s);
  p.complete(std::move(m), K::CONSTRAINT_EXPR);
  return true;
}

}  // namespace vemra_parse::constraint
