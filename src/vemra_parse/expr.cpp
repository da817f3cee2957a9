// Expressions. Until the expression grammar lands, operands are single
// names or literals and groups are taken flat.
#include "vemra_parse/grammar.hpp"

namespace vemra_parse::expr {

using K = SyntaxKind;

namespace {

// A node of `kind` over the group that opens at the position.
Completed group(Parser& p, K open, K close, K kind) {
  Marker m = p.start();
  uint32_t end = p.past_group(0, open, close);
  for (uint32_t i = 0; i < end; ++i) p.bump();
  return p.complete(std::move(m), kind);
}

}  // namespace

std::optional<std::pair<uint8_t, uint8_t>> binding(SyntaxKind) { return std::nullopt; }

std::optional<Completed> binary(Parser& p, uint8_t) { return unary(p); }

std::optional<Completed> unary(Parser& p) { return primary(p); }

std::optional<Completed> primary(Parser& p) {
  switch (p.current()) {
    case K::IDENT:
    case K::ESCAPED_IDENT:
    case K::SYSTEM_IDENT: {
      Marker m = p.start();
      p.bump();
      return p.complete(std::move(m), K::NAME_REF);
    }
    case K::INT_LITERAL:
    case K::BASED_LITERAL:
    case K::INT_BASE: return number(p);
    case K::REAL_LITERAL:
    case K::TIME_LITERAL:
    case K::STRING_LITERAL:
    case K::UNBASED_UNSIZED_LITERAL: {
      Marker m = p.start();
      p.bump();
      return p.complete(std::move(m), K::LITERAL_EXPR);
    }
    case K::L_PAREN: return paren(p);
    case K::L_BRACE: return braced(p);
    case K::APOSTROPHE_L_BRACE: return assignment_pattern(p);
    default: return std::nullopt;
  }
}

Completed postfixes(Parser&, Completed operand, Bound) { return operand; }

bool is_repetition(const Parser& p, uint32_t offset) {
  if (p.nth(offset) != K::L_BRACK) return false;
  K k = p.nth(offset + 1);
  return k == K::STAR || k == K::MINUS_GT || k == K::EQ ||
         (k == K::PLUS && p.nth(offset + 2) == K::R_BRACK);
}

Completed paren(Parser& p) { return group(p, K::L_PAREN, K::R_PAREN, K::PAREN_EXPR); }

Completed tagged(Parser& p) {
  Marker m = p.start();
  p.bump();
  return p.complete(std::move(m), K::TAGGED_EXPR);
}

Completed arguments(Parser& p) { return group(p, K::L_PAREN, K::R_PAREN, K::ARG_LIST); }

Completed argument(Parser& p) {
  Marker m = p.start();
  binary(p, 0);
  return p.complete(std::move(m), K::ARG);
}

Completed number(Parser& p) {
  Marker m = p.start();
  p.bump();
  return p.complete(std::move(m), K::LITERAL_EXPR);
}

Completed braced(Parser& p) { return group(p, K::L_BRACE, K::R_BRACE, K::CONCAT_EXPR); }

Completed assignment_pattern(Parser& p) {
  Marker m = p.start();
  pattern_body(p);
  return p.complete(std::move(m), K::ASSIGNMENT_PATTERN);
}

void pattern_body(Parser& p) {
  int depth = 0;
  while (!p.at_end() && !p.at(K::EOF_)) {
    K k = p.current();
    if (k == K::APOSTROPHE_L_BRACE || k == K::L_BRACE) ++depth;
    p.bump();
    if (k == K::R_BRACE && --depth == 0) break;
  }
}

void attribute(Parser& p) {
  Marker m = p.start();
  p.bump();  // (
  p.bump();  // *
  while (!p.at_end() && !p.at(K::EOF_) && !(p.at(K::STAR) && p.nth(1) == K::R_PAREN)) p.bump();
  p.bump();
  p.bump();
  p.complete(std::move(m), K::ATTRIBUTES);
}

void attributes(Parser& p) {
  while (p.at(K::L_PAREN) && p.nth(1) == K::STAR) attribute(p);
}

void range_list(Parser& p, bool) {
  if (p.at(K::L_BRACE)) group(p, K::L_BRACE, K::R_BRACE, K::RANGE_LIST);
}

void value_range(Parser& p) {
  uint32_t end = p.past_group(0, K::L_BRACK, K::R_BRACK);
  for (uint32_t i = 0; i < end; ++i) p.bump();
}

std::optional<Completed> delay_value(Parser& p) { return primary(p); }

Completed with_clause(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (p.at(K::L_PAREN)) paren(p);
  return p.complete(std::move(m), K::WITH_CLAUSE);
}

Completed binsof(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (p.at(K::L_PAREN)) paren(p);
  return p.complete(std::move(m), K::BINSOF_EXPR);
}

}  // namespace vemra_parse::expr
