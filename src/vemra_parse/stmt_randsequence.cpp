// Random sequences: productions made of rules, production items, weights,
// code blocks and the `if`, `repeat` and `case` production forms.
#include "vemra_parse/grammar.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::stmt {

using K = SyntaxKind;

namespace {

using vemra_syntax::facts::is_name;

// A production call: a name, with its arguments when a `(` follows.
void call(Parser& p) {
  // Only a name starts a call, so a missing production name consumes nothing and leaves the token
  // to the caller's loop.
  if (is_name(p.current())) expr::unary(p);
}

Completed production_if(Parser& p) {
  Marker m = p.start();
  p.bump();
  condition(p);
  call(p);
  if (p.eat(K::ELSE_KW)) call(p);
  return p.complete(std::move(m), K::PRODUCTION_IF);
}

Completed production_repeat(Parser& p) {
  Marker m = p.start();
  p.bump();
  condition(p);
  call(p);
  return p.complete(std::move(m), K::PRODUCTION_REPEAT);
}

Completed production_case(Parser& p) {
  Marker m = p.start();
  p.bump();
  condition(p);
  // Items are read up to `endcase`, the end of input or the bound; the position check below ends
  // the loop when an item consumed nothing, which would otherwise repeat forever.
  while (!p.at_end() && !p.at(K::EOF_) && !p.at(K::ENDCASE_KW)) {
    uint32_t before = p.pos();
    Marker item = p.start();
    if (!p.eat(K::DEFAULT_KW)) {
      while (expr::binary(p, 0) && p.eat(K::COMMA)) {
      }
    }
    p.eat(K::COLON);
    call(p);
    p.eat(K::SEMICOLON);
    p.complete(std::move(item), K::PRODUCTION_CASE_ITEM);
    if (p.pos() == before) break;
  }
  // A missing `endcase` is tolerated here and the node still completes, unlike `randsequence`,
  // which fails without `endsequence`.
  p.eat(K::ENDCASE_KW);
  return p.complete(std::move(m), K::PRODUCTION_CASE);
}

void rule(Parser& p, Bound bound) {
  Marker m = p.start();
  // A `rand join`, with its optional parenthesised expression, comes before the rule's items.
  if (p.at(K::RAND_KW) && p.nth(1) == K::JOIN_KW) {
    p.bump();
    p.bump();
    condition(p);
  }
  while (!p.at_end() && !p.at(K::EOF_)) {
    uint32_t before = p.pos();
    K k = p.current();
    if (is_name(k)) {
      expr::unary(p);
    } else if (k == K::L_BRACE) {
      production_block(p, bound);
    } else if (k == K::CASE_KW) {
      production_case(p);
    } else if (k == K::IF_KW) {
      production_if(p);
    } else if (k == K::REPEAT_KW) {
      production_repeat(p);
    } else if (k == K::COLON_EQ) {
      p.bump();
      expr::unary(p);
      if (p.at(K::L_BRACE)) production_block(p, bound);
      break;
    } else {
      break;
    }
    if (p.pos() == before) break;
  }
  p.complete(std::move(m), K::PRODUCTION_RULE);
}

void production(Parser& p, Bound bound) {
  Marker m = p.start();
  // A name followed by `:` or `(` has no result type in front of it.
  if (!(is_name(p.current()) && (p.nth(1) == K::COLON || p.nth(1) == K::L_PAREN))) decl::data_type(p);
  if (is_name(p.current())) p.bump();
  if (p.at(K::L_PAREN)) item::port_list(p);
  p.eat(K::COLON);
  for (;;) {
    rule(p, bound);
    // `|` starts another alternative rule; the closing `;` is optional.
    if (p.eat(K::PIPE)) continue;
    p.eat(K::SEMICOLON);
    break;
  }
  p.complete(std::move(m), K::PRODUCTION);
}

}  // namespace

std::optional<Completed> randsequence(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  p.bump();
  condition(p);
  while (!p.stopped(bound) && !p.at(K::ENDSEQUENCE_KW)) {
    uint32_t before = p.pos();
    production(p, bound);
    if (p.pos() == before) break;
  }
  // Without `endsequence`, the marker is given up and the parser is rolled back to the snapshot,
  // so nothing of the attempt survives.
  if (!p.eat(K::ENDSEQUENCE_KW)) {
    p.fail(std::move(m), s);
    return std::nullopt;
  }
  return p.complete(std::move(m), K::RANDSEQUENCE_STMT);
}

Completed production_block(Parser& p, Bound bound) {
  Marker m = p.start();
  p.bump();
  // The block ends at `}` or the bound; a missing `}` is tolerated.
  while (!p.stopped(bound) && !p.at(K::R_BRACE)) {
    uint32_t before = p.pos();
    any(p, bound);
    if (p.pos() == before) break;
  }
  p.eat(K::R_BRACE);
  return p.complete(std::move(m), K::PRODUCTION_BLOCK);
}

}  // namespace vemra_parse::stmt
