// Statements. Until the statement grammar lands, statements are kept as
// verbatim runs; only the end label and the condition are parsed.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse::stmt {

using K = SyntaxKind;

void statement(Parser& p, Bound bound) { verbatim::verbatim(p, false, bound); }

std::optional<Completed> statement_at(Parser& p, Marker m, const Snapshot& s, Bound) {
  p.fail(std::move(m), s);
  return std::nullopt;
}

std::optional<Completed> expr_stmt(Parser& p, Marker m, const Snapshot& s) {
  p.fail(std::move(m), s);
  return std::nullopt;
}

std::optional<Completed> assignment(Parser&) { return std::nullopt; }

std::optional<Completed> terminated(Parser& p, Marker m, const Snapshot& s) {
  if (!p.eat(K::SEMICOLON)) {
    p.fail(std::move(m), s);
    return std::nullopt;
  }
  return p.complete(std::move(m), K::EVENT_TRIGGER);
}

void label(Parser& p) {
  K after = p.nth(1);
  if (p.at(K::COLON) && (after == K::IDENT || after == K::ESCAPED_IDENT || after == K::NEW_KW)) {
    p.bump();
    p.bump();
  }
}

Completed block(Parser& p, Marker m, Bound bound) {
  verbatim::verbatim(p, false, bound);
  return p.complete(std::move(m), K::BLOCK);
}

Completed if_stmt(Parser& p, Marker m, Bound bound) {
  verbatim::verbatim(p, false, bound);
  return p.complete(std::move(m), K::IF_STMT);
}

std::optional<Completed> case_stmt(Parser& p, Marker m, Bound, const Snapshot& s) {
  p.fail(std::move(m), s);
  return std::nullopt;
}

void case_item(Parser& p, Bound bound) { verbatim::verbatim(p, false, bound); }

void condition(Parser& p) {
  if (p.at(K::L_PAREN)) expr::paren(p);
}

Completed close(Parser& p, Marker m, SyntaxKind kind) {
  while (!p.at_end() && !p.at(K::EOF_) && !p.at(K::R_PAREN)) p.bump();
  p.eat(K::R_PAREN);
  return p.complete(std::move(m), kind);
}

bool is_immediate(const Parser&, uint32_t) { return false; }

Completed foreach_stmt(Parser& p, Marker m, Bound bound) {
  verbatim::verbatim(p, false, bound);
  return p.complete(std::move(m), K::FOREACH_STMT);
}

bool timing_control(Parser& p) {
  if (p.at(K::HASH) || p.at(K::HASH_HASH)) {
    delay_control(p);
    return true;
  }
  if (p.at(K::AT)) {
    event_control(p);
    return true;
  }
  return false;
}

void delay_or_event_control(Parser& p) { timing_control(p); }

Completed delay_control(Parser& p) {
  Marker m = p.start();
  p.bump();
  expr::delay_value(p);
  return p.complete(std::move(m), K::DELAY_CONTROL);
}

Completed event_control(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (p.at(K::L_PAREN)) expr::paren(p);
  return p.complete(std::move(m), K::EVENT_CONTROL);
}

Completed production_block(Parser& p, Bound) {
  Marker m = p.start();
  uint32_t end = p.past_group(0, K::L_BRACE, K::R_BRACE);
  for (uint32_t i = 0; i < end; ++i) p.bump();
  return p.complete(std::move(m), K::PRODUCTION_BLOCK);
}

}  // namespace vemra_parse::stmt
