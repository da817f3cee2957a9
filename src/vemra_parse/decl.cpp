// Declarations and data types. Until the declaration grammar lands, no
// declaration is taken and a data type is a single name.
#include "vemra_parse/grammar.hpp"

namespace vemra_parse::decl {

using K = SyntaxKind;

bool declaration_at(Parser& p, Marker m) {
  p.abandon(std::move(m));
  return false;
}

std::optional<Completed> declarator(Parser&, bool) { return std::nullopt; }

void declarators(Parser& p, bool type) {
  while (declarator(p, type) && p.eat(K::COMMA)) {
  }
}

bool at_declarator_only(const Parser&) { return false; }

bool semicolon(Parser& p) { return p.eat(K::SEMICOLON); }

std::optional<Completed> data_type(Parser& p) { return named_type(p); }

std::optional<Completed> named_type(Parser& p) {
  if (!p.at(K::IDENT) && !p.at(K::ESCAPED_IDENT)) return std::nullopt;
  Marker m = p.start();
  p.bump();
  return p.complete(std::move(m), K::TYPE_REF);
}

void dimension(Parser& p) {
  Marker m = p.start();
  uint32_t end = p.past_group(0, K::L_BRACK, K::R_BRACK);
  for (uint32_t i = 0; i < end; ++i) p.bump();
  p.complete(std::move(m), K::DIMENSION);
}

}  // namespace vemra_parse::decl
