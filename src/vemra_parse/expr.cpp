// Expressions. Until the expression grammar lands, attributes and argument
// lists are taken as flat groups.
#include "vemra_parse/grammar.hpp"

namespace vemra_parse::expr {

using K = SyntaxKind;

std::optional<std::pair<uint8_t, uint8_t>> binding_power(SyntaxKind) { return std::nullopt; }

void attribute(Parser& p) {
  Marker m = p.start();
  p.bump();  // (
  p.bump();  // *
  while (!p.at_end() && !p.at(K::EOF_) && !(p.at(K::STAR) && p.nth(1) == K::R_PAREN)) p.bump();
  p.bump();
  p.bump();
  p.complete(std::move(m), K::ATTRIBUTES);
}

void arguments(Parser& p) {
  Marker m = p.start();
  uint32_t end = p.past_group(0, K::L_PAREN, K::R_PAREN);
  for (uint32_t i = 0; i < end; ++i) p.bump();
  p.complete(std::move(m), K::ARG_LIST);
}

}  // namespace vemra_parse::expr
