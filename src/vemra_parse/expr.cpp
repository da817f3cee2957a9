// Expressions: the operator layer (binding powers, prefix operators) and the
// operands beneath it (primaries, postfix chains, tagged expressions and
// argument lists).
#include <array>

#include "vemra_parse/grammar.hpp"
#include "vemra_parse/preprocessor.hpp"
#include "vemra_parse/verbatim.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::expr {

using K = SyntaxKind;
using vemra_syntax::kind::raw;

namespace {

struct Power {
  uint8_t left = 0;  // 0: not an infix operator (every real left power is above 0)
  uint8_t right = 0;
};

// One flat entry per kind, so looking up the operator after an operand is a
// single array access.
constexpr std::array<Power, raw(K::LAST)> POWERS = [] {
  std::array<Power, raw(K::LAST)> t{};
  for (const vemra_syntax::facts::InfixRow& r : vemra_syntax::facts::INFIX_OPERATORS)
    t[raw(r.op)] = Power{r.left, r.right};
  return t;
}();

using vemra_syntax::facts::is_name;

Completed single(Parser& p, K kind) {
  Marker m = p.start();
  p.bump();
  return p.complete(std::move(m), kind);
}

}  // namespace

bool is_member_name(K k) {
  return k == K::IDENT || k == K::ESCAPED_IDENT || k == K::SYSTEM_IDENT || k == K::ONE_STEP_KW ||
         vemra_syntax::kind::is_keyword(k);
}

std::optional<std::pair<uint8_t, uint8_t>> binding(SyntaxKind k) {
  Power pw = POWERS[raw(k)];
  if (pw.left == 0) return std::nullopt;
  return std::pair{pw.left, pw.right};
}

std::optional<Completed> binary(Parser& p, uint8_t min) {
  std::optional<Completed> lhs = unary(p);
  if (!lhs) return std::nullopt;
  for (;;) {
    // Past the retry budget an operator is not tried: a malformed chain
    // could otherwise parse its tail again for every operator before it.
    if (p.retries_spent()) break;
    K k = p.current();
    // Inside a covergroup the bins item takes `matches` itself.
    if (k == K::MATCHES_KW && p.context.tag == ParseContext::Tag::CoverageItem) break;
    // `*)` closes an attribute instance.
    if (k == K::STAR && p.nth(1) == K::R_PAREN) break;
    Power pw = POWERS[raw(k)];
    if (pw.left == 0 || pw.left < min) break;
    Snapshot s = p.snapshot();
    Marker m = p.precede(*lhs);
    p.bump();
    switch (k) {
      case K::QUESTION:
        attributes(p);
        binary(p, 0);
        // Without `:` and its last operand the expression is malformed: it
        // ends before the `?`, like any operator without its operand.
        if (!p.eat(K::COLON) || !binary(p, 4)) {
          p.fail(std::move(m), s);
          return lhs;
        }
        lhs = p.complete(std::move(m), K::TERNARY_EXPR);
        continue;
      case K::INSIDE_KW:
      case K::DIST_KW:
        // A macro usage may stand for the braced list.
        if (!(p.at(K::TICK_IDENT) && p.source.macro_call() && preprocessor::any(p))) range_list(p, k == K::DIST_KW);
        lhs = p.complete(std::move(m), k == K::INSIDE_KW ? K::INSIDE_EXPR : K::DIST_EXPR);
        continue;
      default: break;
    }
    std::optional<Completed> rhs;
    if (k == K::MATCHES_KW) {
      bool saved = p.pattern;
      p.pattern = true;
      rhs = binary(p, pw.right);
      p.pattern = saved;
    } else {
      attributes(p);
      rhs = binary(p, pw.right);
    }
    if (!rhs) {
      // The operator and what follows are left to the caller.
      p.fail(std::move(m), s);
      break;
    }
    lhs = p.complete(std::move(m), K::BIN_EXPR);
  }
  return lhs;
}

std::optional<Completed> unary(Parser& p) {
  if (p.open() >= verbatim::MAX_OPEN) return verbatim::too_deep_operand(p);
  K k = p.current();
  if (vemra_syntax::facts::is_unary_operator(k)) {
    Snapshot s = p.snapshot();
    Marker m = p.start();
    p.bump();
    attributes(p);
    if (unary(p)) return p.complete(std::move(m), K::UNARY_EXPR);
    p.fail(std::move(m), s);
    return std::nullopt;
  }
  if (k == K::TAGGED_KW) return tagged(p);
  std::optional<Completed> operand = primary(p);
  if (!operand) return std::nullopt;
  return postfixes(p, *operand, std::nullopt);
}

std::optional<Completed> primary(Parser& p) {
  K k = p.current();
  switch (k) {
    case K::IDENT:
    case K::ESCAPED_IDENT:
    case K::SYSTEM_IDENT:
    case K::DOLLAR:
    case K::DEFAULT_KW:
    case K::LOCAL_KW:
    case K::NULL_KW:
    case K::SUPER_KW:
    case K::THIS_KW: return single(p, K::NAME_REF);
    case K::TICK_IDENT: {
      const bool usage = p.source.macro_call().has_value();
      Marker m = p.start();
      if (!preprocessor::any(p)) {
        p.abandon(std::move(m));
        return std::nullopt;
      }
      // A usage right before a based value is the number's size, as in `W'd0.
      if (usage && (p.at(K::BASED_LITERAL) || p.at(K::INT_BASE))) return based(p, std::move(m));
      return p.complete(std::move(m), K::NAME_REF);
    }
    case K::NEW_KW: {
      K next = p.nth(1);
      if (!is_name(next) && next != K::SUPER_KW && next != K::THIS_KW) return single(p, K::NAME_REF);
      Marker m = p.start();
      p.bump();
      unary(p);
      return p.complete(std::move(m), K::COPY_EXPR);
    }
    default: break;
  }
  // The casting type of a cast such as int'(x).
  if ((vemra_syntax::kind::is_keyword(k) || k == K::ONE_STEP_KW) && p.nth(1) == K::APOSTROPHE)
    return single(p, K::NAME_REF);
  switch (k) {
    case K::INT_LITERAL:
    case K::BASED_LITERAL:
    case K::INT_BASE: return number(p);
    case K::UNBASED_UNSIZED_LITERAL:
    case K::REAL_LITERAL:
    case K::TIME_LITERAL:
    case K::ONE_STEP_KW:
    case K::STRING_LITERAL: return single(p, K::LITERAL_EXPR);
    case K::L_PAREN: return paren(p);
    case K::L_BRACE: return braced(p);
    case K::APOSTROPHE_L_BRACE: return assignment_pattern(p);
    case K::DOT: {
      K next = p.nth(1);
      if (!p.pattern || (!is_name(next) && next != K::STAR)) return std::nullopt;
      Marker m = p.start();
      p.bump();
      p.bump();
      return p.complete(std::move(m), K::BIND_PATTERN);
    }
    case K::BINSOF_KW: return binsof(p);
    case K::TYPE_KW:
      if (p.nth(1) != K::L_PAREN) return std::nullopt;
      return decl::data_type(p);
    default: return std::nullopt;
  }
}

Completed postfixes(Parser& p, Completed o, Bound bound) {
  for (;;) {
    if (bound && p.pos() == *bound) return o;
    K k = p.current();
    K next = p.nth(1);
    switch (k) {
      case K::L_PAREN: {
        Marker m = p.precede(o);
        arguments(p);
        o = p.complete(std::move(m), K::CALL_EXPR);
        break;
      }
      case K::L_BRACK: {
        if (is_repetition(p, 0)) return o;  // the property grammar's
        Marker m = p.precede(o);
        p.bump();
        binary(p, 0);
        if (p.at(K::COLON) || p.at(K::PLUS_COLON) || p.at(K::MINUS_COLON)) {
          p.bump();
          binary(p, 0);
        }
        p.eat(K::R_BRACK);
        o = p.complete(std::move(m), K::INDEX_EXPR);
        break;
      }
      case K::APOSTROPHE_L_BRACE: {
        Marker m = p.precede(o);
        pattern_body(p);
        o = p.complete(std::move(m), K::ASSIGNMENT_PATTERN);
        break;
      }
      case K::APOSTROPHE: {
        if (next != K::L_PAREN) return o;
        Marker m = p.precede(o);
        p.bump();
        paren(p);
        o = p.complete(std::move(m), K::CAST_EXPR);
        break;
      }
      case K::DOT: {
        if (next == K::STAR) return o;
        Marker m = p.precede(o);
        p.bump();
        if (!(p.at(K::TICK_IDENT) && preprocessor::any(p)) && is_member_name(p.current())) p.bump();
        o = p.complete(std::move(m), K::FIELD_EXPR);
        break;
      }
      case K::COLON_COLON: {
        Marker m = p.precede(o);
        p.bump();
        if (is_member_name(p.current())) p.bump();
        o = p.complete(std::move(m), K::SCOPE_EXPR);
        break;
      }
      case K::HASH: {
        if (next != K::L_PAREN) return o;  // a delay after the operand
        Marker m = p.precede(o);
        p.bump();
        arguments(p);
        o = p.complete(std::move(m), K::CALL_EXPR);
        break;
      }
      case K::PLUS_PLUS:
      case K::MINUS_MINUS: {
        Marker m = p.precede(o);
        p.bump();
        o = p.complete(std::move(m), K::POSTFIX_EXPR);
        break;
      }
      case K::WITH_KW: {
        if (next != K::L_PAREN && next != K::L_BRACK && next != K::L_BRACE) return o;
        Marker m = p.precede(o);
        with_clause(p);
        o = p.complete(std::move(m), K::CALL_EXPR);
        break;
      }
      default: return o;
    }
  }
}

bool is_repetition(const Parser& p, uint32_t offset) {
  if (p.nth(offset) != K::L_BRACK) return false;
  K k = p.nth(offset + 1);
  return k == K::STAR || k == K::MINUS_GT || k == K::EQ || (k == K::PLUS && p.nth(offset + 2) == K::R_BRACK);
}

Completed paren(Parser& p) {
  Marker m = p.start();
  p.bump();
  std::optional<Completed> e = binary(p, 0);
  if (e && vemra_syntax::facts::is_assignment_operator(p.current())) {
    Marker a = p.precede(*e);
    p.bump();
    binary(p, 0);
    p.complete(std::move(a), K::ASSIGNMENT);
  }
  // Minimum, typical and maximum values.
  while (p.eat(K::COLON)) binary(p, 0);
  p.eat(K::R_PAREN);
  return p.complete(std::move(m), K::PAREN_EXPR);
}

Completed tagged(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (is_name(p.current())) {
    p.bump();
    if (std::optional<Completed> operand = primary(p)) postfixes(p, *operand, std::nullopt);
  }
  return p.complete(std::move(m), K::TAGGED_EXPR);
}

Completed arguments(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (p.at(K::R_PAREN)) argument(p);  // `()` holds one empty argument
  item::elements(p, ParseContext{ParseContext::Tag::ListElement, false});
  return p.complete(std::move(m), K::ARG_LIST);
}

namespace {

// An expression, or a data type where no expression begins.
void expression_or_type(Parser& p) {
  if (!binary(p, 0)) decl::data_type(p);
}

}  // namespace

Completed argument(Parser& p) {
  Marker m = p.start();
  attributes(p);
  if (p.eat(K::DOT)) {
    if (is_member_name(p.current())) {
      p.bump();
    } else if (p.eat(K::STAR)) {
      return p.complete(std::move(m), K::ARG);
    }
    if (p.at(K::L_PAREN)) {
      // The named value: no assignment and no colons, unlike `paren`.
      Marker v = p.start();
      p.bump();
      expression_or_type(p);
      p.eat(K::R_PAREN);
      p.complete(std::move(v), K::PAREN_EXPR);
    }
  } else if (p.at(K::AT)) {
    // A clocking event, as in $past(a, 1, en, @(posedge clk)).
    stmt::event_control(p);
  } else {
    expression_or_type(p);
  }
  return p.complete(std::move(m), K::ARG);
}

}  // namespace vemra_parse::expr
