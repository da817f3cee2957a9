// Operands with inner structure: integer literals the lexer split into
// several tokens, concatenations, replications, streams and assignment
// patterns.
#include "vemra_parse/diagnostics.hpp"
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/preprocessor.hpp"

namespace vemra_parse::expr {

using K = SyntaxKind;

namespace {

// `?` is a digit too; the lexer only joins it to digits it touches.
bool is_digits(K k) { return k == K::IDENT || k == K::INT_LITERAL || k == K::REAL_LITERAL || k == K::QUESTION; }

// The current grammar token touches the one before it (no trivia or
// separator between them), so both are pieces of one run of digits.
bool touches_previous(const Parser& p) {
  uint32_t g = p.pos();
  return g > 0 && p.source.touching(g - 1);
}

bool is_type_key(K k) {
  switch (k) {
    case K::BIT_KW:
    case K::BYTE_KW:
    case K::INT_KW:
    case K::INTEGER_KW:
    case K::LOGIC_KW:
    case K::LONGINT_KW:
    case K::REAL_KW:
    case K::REALTIME_KW:
    case K::REG_KW:
    case K::SHORTINT_KW:
    case K::SHORTREAL_KW:
    case K::TIME_KW: return true;
    default: return false;
  }
}

}  // namespace

Completed number(Parser& p) {
  Marker m = p.start();
  p.eat(K::INT_LITERAL);
  return based(p, std::move(m));
}

Completed based(Parser& p, Marker m) {
  if (p.at(K::BASED_LITERAL)) {
    p.bump();
  } else if (p.at(K::INT_BASE)) {
    std::optional<vemra_text::span::Span> base = p.source.current_span();
    p.bump();
    K k = p.current();
    if (is_digits(k)) {
      p.bump();
      // Hex digits the lexer cut into a number and letters come back together.
      while (is_digits(p.current()) && touches_previous(p)) p.bump();
    } else if (k == K::TICK_IDENT) {
      preprocessor::any(p);
    } else if (base) {
      p.report(diagnostics::base_without_digits(*base));
    }
  }
  return p.complete(std::move(m), K::LITERAL_EXPR);
}

Completed braced(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (p.at(K::LT_LT) || p.at(K::GT_GT)) {
    p.bump();
    if (!p.at(K::L_BRACE) && !binary(p, 0)) decl::data_type(p);
    if (p.at(K::L_BRACE)) braced(p);
    p.eat(K::R_BRACE);
    return p.complete(std::move(m), K::STREAM_EXPR);
  }
  bool first = binary(p, 0).has_value();
  if (first && p.at(K::L_BRACE)) {
    braced(p);
    p.eat(K::R_BRACE);
    return p.complete(std::move(m), K::REPLICATION_EXPR);
  }
  while (p.eat(K::COMMA)) {
    if (!binary(p, 0)) break;
  }
  p.eat(K::R_BRACE);
  return p.complete(std::move(m), K::CONCAT_EXPR);
}

Completed assignment_pattern(Parser& p) {
  Marker m = p.start();
  pattern_body(p);
  return p.complete(std::move(m), K::ASSIGNMENT_PATTERN);
}

void pattern_body(Parser& p) {
  p.bump();
  while (!p.at(K::R_BRACE) && !p.at(K::EOF_) && !p.at_end()) {
    Marker item = p.start();
    std::optional<Completed> key;
    if (is_type_key(p.current()) && p.nth(1) == K::COLON) {
      Marker n = p.start();
      p.bump();
      key = p.complete(std::move(n), K::NAME_REF);
    } else {
      key = binary(p, 0);
    }
    if (p.eat(K::COLON)) {
      binary(p, 0);
    } else if (key && p.at(K::L_BRACE)) {
      // A replication written straight inside the pattern, as in '{4{8'h0}}.
      Marker r = p.precede(*key);
      braced(p);
      p.complete(std::move(r), K::REPLICATION_EXPR);
    }
    p.complete(std::move(item), K::PATTERN_ITEM);
    if (!p.eat(K::COMMA)) break;
  }
  p.eat(K::R_BRACE);
}

}  // namespace vemra_parse::expr
