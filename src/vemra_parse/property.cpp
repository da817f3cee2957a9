// Property and sequence expressions: a Pratt parser of their own over the
// expression grammar, with prefix forms, repetitions and cycle delays.
// Assertions, declarations and clocking blocks live in property_decl.cpp.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse::property {

using K = SyntaxKind;

namespace {

struct Power {
  uint8_t left;
  uint8_t right;
};

// Binding powers of the infix operators; none for every other kind.
std::optional<Power> binding(K k) {
  switch (k) {
    case K::PIPE_MINUS_GT:
    case K::PIPE_EQ_GT:
    case K::HASH_MINUS_HASH:
    case K::HASH_EQ_HASH: return Power{3, 2};
    case K::IMPLIES_KW:
    case K::UNTIL_KW:
    case K::S_UNTIL_KW:
    case K::UNTIL_WITH_KW:
    case K::S_UNTIL_WITH_KW: return Power{5, 4};
    case K::IFF_KW: return Power{7, 6};
    case K::OR_KW: return Power{8, 9};
    case K::AND_KW: return Power{10, 11};
    case K::INTERSECT_KW: return Power{14, 15};
    case K::WITHIN_KW: return Power{16, 17};
    case K::THROUGHOUT_KW: return Power{19, 18};
    case K::HASH_HASH: return Power{20, 21};
    default: return std::nullopt;
  }
}

// Operand minimum after `not`, `nexttime` and `s_nexttime`: tighter than the
// boolean and implication operators, looser than the sequence ones.
constexpr uint8_t NOT_OPERAND = 13;
// Operand minimum after a prefix `##` delay: no infix operator binds inside.
constexpr uint8_t DELAY_OPERAND = 21;

// Tokens that, at the top level of a parenthesised group, make it a property
// or sequence rather than an ordinary expression.
bool marks_property(K k) {
  switch (k) {
    case K::COMMA:
    case K::AT:
    case K::HASH_HASH:
    case K::HASH_MINUS_HASH:
    case K::HASH_EQ_HASH:
    case K::PIPE_MINUS_GT:
    case K::PIPE_EQ_GT:
    case K::ACCEPT_ON_KW:
    case K::ALWAYS_KW:
    case K::AND_KW:
    case K::EVENTUALLY_KW:
    case K::FIRST_MATCH_KW:
    case K::IFF_KW:
    case K::IMPLIES_KW:
    case K::INTERSECT_KW:
    case K::NEXTTIME_KW:
    case K::NOT_KW:
    case K::OR_KW:
    case K::REJECT_ON_KW:
    case K::S_ALWAYS_KW:
    case K::S_EVENTUALLY_KW:
    case K::S_NEXTTIME_KW:
    case K::S_UNTIL_KW:
    case K::S_UNTIL_WITH_KW:
    case K::STRONG_KW:
    case K::SYNC_ACCEPT_ON_KW:
    case K::SYNC_REJECT_ON_KW:
    case K::THROUGHOUT_KW:
    case K::UNTIL_KW:
    case K::UNTIL_WITH_KW:
    case K::WEAK_KW:
    case K::WITHIN_KW: return true;
    default: return false;
  }
}

// Whether the group opening at offset 0 holds a property rather than an
// expression; lookahead only. A group whose only content is another group is
// looked through, so `((a |-> b))` is a property too. One pass finds how many
// such wrappers there are, a second judges the innermost content, so deep
// nests of parentheses cost linear time.
bool at_property_paren(const Parser& p) {
  uint32_t close = p.past_group(0, K::L_PAREN, K::R_PAREN) - 1;
  uint32_t lead = 0;
  while (1 + lead < close && p.nth(1 + lead) == K::L_PAREN) ++lead;

  // Wrapper j opens at offset j and must close at offset close - j.
  uint32_t wrappers = lead;
  if (lead > 0) {
    uint32_t depth = lead, lowest = lead;
    for (uint32_t i = 1 + lead; i < close; ++i) {
      K k = p.nth(i);
      if (k == K::L_PAREN) {
        ++depth;
      } else if (k == K::R_PAREN && depth > 0) {
        if (depth <= lowest) {
          // Closes wrapper `depth` for the first time.
          lowest = depth - 1;
          if (i != close - depth && depth - 1 < wrappers) wrappers = depth - 1;
        }
        --depth;
      }
    }
    // Wrappers 1 to `lowest` never closed, so the outermost wraps nothing.
    if (lowest > 0) wrappers = 0;
  }

  uint32_t first = 1 + wrappers, end = close - wrappers;
  if (end < first + 1) return false;  // empty content: `()`
  uint32_t depth = 0;
  for (uint32_t i = first; i < end; ++i) {
    K k = p.nth(i);
    switch (k) {
      case K::L_PAREN:
      case K::L_BRACE:
      case K::APOSTROPHE_L_BRACE: ++depth; break;
      case K::R_PAREN:
      case K::R_BRACK:
      case K::R_BRACE:
        if (depth > 0) --depth;
        break;
      case K::L_BRACK:
        if (depth == 0 && expr::is_repetition(p, i)) return true;
        ++depth;
        break;
      default:
        if (depth == 0 && marks_property(k)) return true;
        break;
    }
  }
  return false;
}

// Whether a prefix form begins here (a parenthesis is judged separately).
bool at_prefix(const Parser& p) {
  switch (p.current()) {
    case K::AT:
    case K::HASH_HASH:
    case K::ACCEPT_ON_KW:
    case K::REJECT_ON_KW:
    case K::SYNC_ACCEPT_ON_KW:
    case K::SYNC_REJECT_ON_KW:
    case K::ALWAYS_KW:
    case K::EVENTUALLY_KW:
    case K::S_ALWAYS_KW:
    case K::S_EVENTUALLY_KW:
    case K::NEXTTIME_KW:
    case K::NOT_KW:
    case K::S_NEXTTIME_KW:
    case K::IF_KW: return true;
    case K::FIRST_MATCH_KW:
    case K::STRONG_KW:
    case K::WEAK_KW: return p.nth(1) == K::L_PAREN;
    default: return false;
  }
}

// One operand: a prefix form, a parenthesised property, or an expression,
// with its repetitions. None, with nothing recorded, when none begins here.
std::optional<Completed> operand(Parser& p) {
  if (p.at(K::L_PAREN) && at_property_paren(p)) return repetitions(p, paren(p));
  if (!at_prefix(p)) {
    std::optional<Completed> e = expr::binary(p, 0);
    if (!e) return std::nullopt;
    return repetitions(p, *e);
  }
  Snapshot s = p.snapshot();
  Marker m = p.start();
  K kind = K::PROPERTY_UNARY_EXPR;
  uint8_t min = 0;
  switch (p.current()) {
    case K::AT:
      stmt::event_control(p);
      kind = K::CLOCKED_PROPERTY;
      break;
    case K::HASH_HASH:
      cycle_delay(p);
      kind = K::SEQUENCE_DELAY;
      min = DELAY_OPERAND;
      break;
    case K::ACCEPT_ON_KW:
    case K::REJECT_ON_KW:
    case K::SYNC_ACCEPT_ON_KW:
    case K::SYNC_REJECT_ON_KW:
      p.bump();
      stmt::condition(p);
      break;
    case K::NEXTTIME_KW:
    case K::NOT_KW:
    case K::S_NEXTTIME_KW: min = NOT_OPERAND; [[fallthrough]];
    case K::ALWAYS_KW:
    case K::EVENTUALLY_KW:
    case K::S_ALWAYS_KW:
    case K::S_EVENTUALLY_KW:
      p.bump();
      range(p);
      break;
    case K::IF_KW:
      p.bump();
      stmt::condition(p);
      kind = K::PROPERTY_IF;
      break;
    default:  // first_match, strong, weak: the parenthesis is the whole operand
      p.bump();
      paren(p);
      return repetitions(p, p.complete(std::move(m), kind));
  }
  if (!property(p, min)) {
    // A prefix form without its operand is undone.
    p.fail(std::move(m), s);
    return std::nullopt;
  }
  if (kind == K::PROPERTY_IF && p.eat(K::ELSE_KW)) property(p, 0);
  return repetitions(p, p.complete(std::move(m), kind));
}

}  // namespace

bool property(Parser& p, uint8_t min) {
  std::optional<Completed> lhs = p.open() >= verbatim::MAX_OPEN ? verbatim::too_deep_operand(p) : operand(p);
  if (!lhs) return false;
  Completed current = *lhs;
  for (;;) {
    K k = p.current();
    std::optional<Power> power = binding(k);
    if (!power || power->left < min) return true;
    Snapshot s = p.snapshot();
    Marker m = p.precede(current);
    if (k == K::HASH_HASH) cycle_delay(p);
    else p.bump();
    if (!property(p, power->right)) {
      // The operator is left for the caller.
      p.fail(std::move(m), s);
      return true;
    }
    current = p.complete(std::move(m), k == K::HASH_HASH ? K::SEQUENCE_DELAY : K::PROPERTY_BIN_EXPR);
  }
}

Completed paren(Parser& p) {
  Marker m = p.start();
  p.bump();
  property(p, 0);
  while (p.eat(K::COMMA)) {
    if (!stmt::assignment(p)) break;
  }
  p.eat(K::R_PAREN);
  return p.complete(std::move(m), K::PROPERTY_PAREN);
}

void range(Parser& p) {
  if (!p.eat(K::L_BRACK)) return;
  expr::binary(p, 0);
  if (p.eat(K::COLON)) expr::binary(p, 0);
  p.eat(K::R_BRACK);
}

void cycle_delay(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (p.eat(K::L_BRACK)) {
    if ((p.at(K::STAR) || p.at(K::PLUS)) && p.nth(1) == K::R_BRACK) {
      p.bump();
    } else {
      expr::binary(p, 0);
      if (p.eat(K::COLON)) expr::binary(p, 0);
    }
    p.eat(K::R_BRACK);
  } else {
    expr::primary(p);
  }
  p.complete(std::move(m), K::CYCLE_DELAY);
}

Completed repetitions(Parser& p, Completed operand) {
  while (expr::is_repetition(p, 0)) {
    Marker m = p.precede(operand);
    p.bump();  // [
    p.bump();  // *, =, -> or +
    if (!p.at(K::R_BRACK)) {
      expr::binary(p, 0);
      if (p.eat(K::COLON)) expr::binary(p, 0);
    }
    p.eat(K::R_BRACK);
    operand = p.complete(std::move(m), K::REPETITION);
  }
  return operand;
}

bool is_concurrent(const Parser& p, uint32_t offset) {
  K k = p.nth(offset), next = p.nth(offset + 1);
  switch (k) {
    case K::ASSERT_KW:
    case K::ASSUME_KW:
    case K::COVER_KW:
    case K::RESTRICT_KW: return next == K::PROPERTY_KW || next == K::SEQUENCE_KW;
    case K::EXPECT_KW: return next == K::L_PAREN;
    default: return false;
  }
}

}  // namespace vemra_parse::property
