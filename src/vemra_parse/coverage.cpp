// Covergroups. Until the coverage grammar lands, none is taken.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse::coverage {

using K = SyntaxKind;

bool covergroup(Parser& p, Marker m, const Snapshot& s, Bound) { return p.fail(std::move(m), s); }

bool item(Parser& p, Bound bound) {
  uint32_t before = p.pos();
  verbatim::verbatim(p, false, bound);
  return p.pos() != before;
}

void block(Parser& p, Bound) {
  Marker m = p.start();
  uint32_t end = p.past_group(0, K::L_BRACE, K::R_BRACE);
  for (uint32_t i = 0; i < end; ++i) p.bump();
  p.complete(std::move(m), K::BINS_BLOCK);
}

void trans_set(Parser& p) {
  Marker m = p.start();
  uint32_t end = p.past_group(0, K::L_PAREN, K::R_PAREN);
  for (uint32_t i = 0; i < end; ++i) p.bump();
  p.complete(std::move(m), K::TRANS_SET);
}

}  // namespace vemra_parse::coverage
