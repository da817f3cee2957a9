// Declarations and data types. Until the declaration grammar lands, no
// declaration is taken and a data type is a single name.
#include "vemra_parse/grammar.hpp"

namespace vemra_parse::decl {

using K = SyntaxKind;

bool declaration_at(Parser& p, Marker m) {
  p.abandon(std::move(m));
  return false;
}

bool semicolon(Parser& p) { return p.eat(K::SEMICOLON); }

void data_type(Parser& p) {
  if (!p.at(K::IDENT) && !p.at(K::ESCAPED_IDENT)) return;
  Marker m = p.start();
  p.bump();
  p.complete(std::move(m), K::TYPE_REF);
}

}  // namespace vemra_parse::decl
