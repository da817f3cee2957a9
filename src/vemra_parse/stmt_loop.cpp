// Loops (`for`, `while`, `repeat`, `forever`, `do ... while`, `foreach`) and
// the delay, event and repeat controls.
#include "vemra_parse/grammar.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::stmt {

using K = SyntaxKind;

namespace {

using vemra_syntax::facts::is_name;

// Assignments or operands separated by `,` (a `for` initialisation or step).
void assignments(Parser& p) {
  while (assignment(p) && p.eat(K::COMMA)) {
  }
}

// `int i = 0, j = 0` is one VAR_DECL; `int i = 0, int j = 0` is two. A
// further declarator of the same declaration must look like `, name =` or
// `, name [`, otherwise the comma starts a declaration with a type of its own.
void for_declarations(Parser& p) {
  for (;;) {
    uint32_t before = p.pos();
    Marker v = p.start();
    p.eat(K::VAR_KW);
    if (!p.eat(K::GENVAR_KW)) decl::data_type(p);
    bool ok = decl::declarator(p, decl::Init::Expression).has_value();
    while (ok && p.at(K::COMMA) && is_name(p.nth(1)) && (p.nth(2) == K::EQ || p.nth(2) == K::L_BRACK)) {
      p.bump();
      ok = decl::declarator(p, decl::Init::Expression).has_value();
    }
    // No type and no declarator: nothing here declares anything.
    if (p.pos() == before) {
      p.abandon(std::move(v));
      return;
    }
    p.complete(std::move(v), K::VAR_DECL);
    if (!p.eat(K::COMMA)) return;
  }
}

void for_header(Parser& p) {
  Unclosed open = opening(p);
  Marker h = p.start();
  p.bump();
  if (!p.at(K::SEMICOLON)) {
    if (!p.at(K::GENVAR_KW) && decl::at_declarator_only(p)) assignments(p);
    else for_declarations(p);
  }
  p.eat(K::SEMICOLON);
  expr::binary(p, 0);
  p.eat(K::SEMICOLON);
  assignments(p);
  close(p, std::move(h), K::PAREN_EXPR, open);
}

// The loop variables of a foreach header: `[` names and commas `]`.
void loop_variables(Parser& p) {
  p.bump();
  while (is_name(p.current()) || p.at(K::COMMA)) p.bump();
  p.eat(K::R_BRACK);
}

void foreach_header(Parser& p) {
  Unclosed open = opening(p);
  Marker h = p.start();
  p.bump();
  // Only the last bracket group right before `)` holds the loop variables:
  // in `a[i][j]`, `a[i]` is the array.
  for (uint32_t i = 0;;) {
    K k = p.nth(i);
    if (k == K::L_PAREN) {
      i = p.past_group(i, K::L_PAREN, K::R_PAREN);
      continue;
    }
    if (k == K::R_PAREN || k == K::SEMICOLON || k == K::EOF_) {
      expr::binary(p, 0);
      break;
    }
    if (k == K::L_BRACK) {
      uint32_t after = p.past_group(i, K::L_BRACK, K::R_BRACK);
      if (p.nth(after) == K::R_PAREN) {
        uint32_t b = p.pos() + i;
        if (std::optional<Completed> array = expr::primary(p)) expr::postfixes(p, *array, Bound{b});
        if (p.pos() == b) loop_variables(p);
        break;
      }
      i = after;
      continue;
    }
    ++i;
  }
  close(p, std::move(h), K::FOREACH_HEADER, open);
}

}  // namespace

Completed for_stmt(Parser& p, Marker m, Bound bound) {
  p.bump();
  if (p.at(K::L_PAREN)) for_header(p);
  any(p, bound);
  return p.complete(std::move(m), K::FOR_STMT);
}

Completed while_stmt(Parser& p, Marker m, Bound bound) {
  p.bump();
  condition(p);
  any(p, bound);
  return p.complete(std::move(m), K::WHILE_STMT);
}

Completed repeat_stmt(Parser& p, Marker m, Bound bound) {
  p.bump();
  condition(p);
  any(p, bound);
  return p.complete(std::move(m), K::REPEAT_STMT);
}

Completed forever_stmt(Parser& p, Marker m, Bound bound) {
  p.bump();
  any(p, bound);
  return p.complete(std::move(m), K::FOREVER_STMT);
}

std::optional<Completed> do_while(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  p.bump();
  any(p, bound);
  if (p.eat(K::WHILE_KW)) {
    condition(p);
    if (decl::semicolon(p)) return p.complete(std::move(m), K::DO_WHILE_STMT);
  }
  p.fail(std::move(m), s);
  return std::nullopt;
}

Completed foreach_stmt(Parser& p, Marker m, Bound bound) {
  p.bump();
  if (p.at(K::L_PAREN)) foreach_header(p);
  any(p, bound);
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

void delay_or_event_control(Parser& p) {
  if (timing_control(p) || !p.at(K::REPEAT_KW) || p.nth(1) != K::L_PAREN) return;
  Marker m = p.start();
  p.bump();
  condition(p);
  if (p.at(K::AT)) event_control(p);
  p.complete(std::move(m), K::REPEAT_CONTROL);
}

Completed delay_control(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (p.at(K::L_PAREN)) {
    // Minimum, typical and maximum values joined by `:`; rise, fall and
    // turn-off delays separated by `,`.
    Unclosed open = opening(p);
    Marker g = p.start();
    p.bump();
    do {
      expr::binary(p, 0);
      while (p.eat(K::COLON)) expr::binary(p, 0);
    } while (p.eat(K::COMMA));
    close(p, std::move(g), K::PAREN_EXPR, open);
  } else if (!expr::delay_value(p)) {
    p.bump();
  }
  return p.complete(std::move(m), K::DELAY_CONTROL);
}

Completed event_control(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (p.at(K::L_PAREN)) {
    Unclosed open = opening(p);
    Marker g = p.start();
    p.bump();
    if (p.at(K::STAR) && p.nth(1) == K::R_PAREN) {
      p.bump();
    } else {
      for (;;) {
        if (p.at(K::EDGE_KW) || p.at(K::POSEDGE_KW) || p.at(K::NEGEDGE_KW)) p.bump();
        if (!expr::binary(p, 0)) break;
        if (p.eat(K::IFF_KW)) expr::binary(p, 0);
        if (!p.eat(K::COMMA) && !p.eat(K::OR_KW)) break;
      }
    }
    close(p, std::move(g), K::PAREN_EXPR, open);
  } else if (!p.eat(K::STAR)) {
    expr::binary(p, 0);
  }
  return p.complete(std::move(m), K::EVENT_CONTROL);
}

}  // namespace vemra_parse::stmt
