// Properties, sequences, assertions and clocking blocks. Until that grammar
// lands, only the test for a concurrent assertion is real.
#include "vemra_parse/grammar.hpp"

namespace vemra_parse::property {

using K = SyntaxKind;

bool property(Parser& p, uint8_t min) { return expr::binary(p, min).has_value(); }

Completed paren(Parser& p) {
  Marker m = p.start();
  uint32_t end = p.past_group(0, K::L_PAREN, K::R_PAREN);
  for (uint32_t i = 0; i < end; ++i) p.bump();
  return p.complete(std::move(m), K::PROPERTY_PAREN);
}

void range(Parser& p) {
  if (!p.at(K::L_BRACK)) return;
  uint32_t end = p.past_group(0, K::L_BRACK, K::R_BRACK);
  for (uint32_t i = 0; i < end; ++i) p.bump();
}

void cycle_delay(Parser& p) {
  Marker m = p.start();
  p.bump();
  expr::primary(p);
  p.complete(std::move(m), K::CYCLE_DELAY);
}

Completed repetitions(Parser&, Completed operand) { return operand; }

bool is_concurrent(const Parser& p, uint32_t offset) {
  K k = p.nth(offset), next = p.nth(offset + 1);
  switch (k) {
    case K::ASSERT_KW: case K::ASSUME_KW: case K::COVER_KW: case K::RESTRICT_KW:
      return next == K::PROPERTY_KW || next == K::SEQUENCE_KW;
    case K::EXPECT_KW: return next == K::L_PAREN;
    default: return false;
  }
}

bool assertion(Parser& p, Marker m, const Snapshot& s, Bound) { return p.fail(std::move(m), s); }

void spec(Parser& p) {
  Marker m = p.start();
  property(p, 0);
  p.complete(std::move(m), K::PROPERTY_SPEC);
}

bool declaration_of(Parser& p, Marker m, const Snapshot& s) { return p.fail(std::move(m), s); }

bool default_disable(Parser& p, Marker m, const Snapshot& s) { return p.fail(std::move(m), s); }

bool clocking(Parser& p, Marker m, const Snapshot& s, Bound) { return p.fail(std::move(m), s); }

}  // namespace vemra_parse::property
