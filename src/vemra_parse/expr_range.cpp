// Smaller constructs that several grammar modules share: attribute
// instances, braced range lists, value ranges, unparenthesised delay values,
// with-clauses and binsof expressions.
#include "vemra_parse/grammar.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::expr {

using K = SyntaxKind;

namespace {

// True on `*` directly followed by `)`, the pair that closes an attribute instance; binary stops
// before the same pair, so in (* w = 2 * 3 *) only the last `*` ends it.
bool at_attribute_end(const Parser& p) { return p.at(K::STAR) && p.nth(1) == K::R_PAREN; }

bool is_range_separator(K k) { return k == K::COLON || k == K::PLUS_SLASH_MINUS || k == K::PLUS_PERCENT_MINUS; }

bool is_select_separator(K k) { return k == K::COLON || k == K::PLUS_COLON || k == K::MINUS_COLON; }

using vemra_syntax::facts::is_name;

}  // namespace

// Expects `(` `*` at the cursor, and the two bumps take them. Each spec is an optional member name
// and an optional `= value`, so (* a, b = 1 *) gives two ATTRIBUTE_SPEC nodes inside one
// ATTRIBUTES node.
void attribute(Parser& p) {
  Marker m = p.start();
  p.bump();
  p.bump();
  for (;;) {
    if (at_attribute_end(p)) {
      p.bump();
      p.bump();
      break;
    }
    if (p.at(K::EOF_) || p.at_end()) break;
    Marker attribute_spec = p.start();
    if (is_member_name(p.current())) p.bump();
    if (p.eat(K::EQ)) binary(p, 0);
    p.complete(std::move(attribute_spec), K::ATTRIBUTE_SPEC);
    // A spec followed by neither `,` nor `*)` ends the instance without its closer, and the
    // ATTRIBUTES node is still completed.
    if (!p.eat(K::COMMA) && !at_attribute_end(p)) break;
  }
  p.complete(std::move(m), K::ATTRIBUTES);
}

void attributes(Parser& p) {
  while (p.at(K::L_PAREN) && p.nth(1) == K::STAR) attribute(p);
}

// With dist set, each item gets a DIST_ITEM holding an optional `:=` or `:/` weight, as in {[0:3]
// :/ 2, 5}. An item where no range or expression begins is abandoned and ends the list.
void range_list(Parser& p, bool dist) {
  if (!p.at(K::L_BRACE)) return;
  Marker m = p.start();
  p.bump();
  while (!p.at(K::R_BRACE) && !p.at(K::EOF_) && !p.at_end()) {
    std::optional<Marker> item;
    if (dist) item.emplace(p.start());
    if (p.at(K::L_BRACK)) {
      value_range(p);
    } else if (!binary(p, 0)) {
      if (item) p.abandon(std::move(*item));
      break;
    }
    if (item) {
      if (p.at(K::COLON_EQ) || p.at(K::COLON_SLASH)) {
        p.bump();
        binary(p, 0);
      }
      p.complete(std::move(*item), K::DIST_ITEM);
    }
    if (!p.eat(K::COMMA)) break;
  }
  p.eat(K::R_BRACE);
  p.complete(std::move(m), K::RANGE_LIST);
}

// Takes `[`, a bound, then an optional `:`, `+/-` or `+%-` with a second bound, and `]` if
// present. It makes no node of its own, so these tokens join the caller's node.
void value_range(Parser& p) {
  p.bump();
  binary(p, 0);
  if (is_range_separator(p.current())) {
    p.bump();
    binary(p, 0);
  }
  p.eat(K::R_BRACK);
}

// Literals, and a system name with no `.` after it, are a bare primary; names go on to the
// hierarchical loop below.
std::optional<Completed> delay_value(Parser& p) {
  switch (p.current()) {
    case K::INT_LITERAL:
    case K::BASED_LITERAL:
    case K::INT_BASE:
    case K::REAL_LITERAL:
    case K::TIME_LITERAL:
    case K::ONE_STEP_KW: return primary(p);
    case K::SYSTEM_IDENT:
      if (p.nth(1) != K::DOT) return primary(p);
      break;
    case K::IDENT:
    case K::ESCAPED_IDENT:
    case K::TICK_IDENT: break;
    default: return std::nullopt;
  }
  std::optional<Completed> o = primary(p);
  if (!o) return std::nullopt;
  // A hierarchical name only: operators, calls and a trailing select belong
  // to what follows the delay.
  for (;;) {
    K k = p.current();
    if ((k == K::COLON_COLON || k == K::DOT) && is_name(p.nth(1))) {
      Marker m = p.precede(*o);
      p.bump();
      p.bump();
      o = p.complete(std::move(m), k == K::DOT ? K::FIELD_EXPR : K::SCOPE_EXPR);
    } else if (k == K::L_BRACK && p.nth(p.past_group(0, K::L_BRACK, K::R_BRACK)) == K::DOT) {
      Marker m = p.precede(*o);
      p.bump();
      binary(p, 0);
      if (is_select_separator(p.current())) {
        p.bump();
        binary(p, 0);
      }
      p.eat(K::R_BRACK);
      o = p.complete(std::move(m), K::INDEX_EXPR);
    } else {
      return o;
    }
  }
}

Completed names(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (binary(p, 0)) {
    // Further names are taken only where a comma is followed by an identifier; any other comma
    // ends the list before `)`.
    while (p.at(K::COMMA) && (p.nth(1) == K::IDENT || p.nth(1) == K::ESCAPED_IDENT)) {
      p.bump();
      binary(p, 0);
    }
  }
  p.eat(K::R_PAREN);
  return p.complete(std::move(m), K::PAREN_EXPR);
}

// Each part is optional and is taken in this order: a names list, a constraint block, then a
// bracketed select.
Completed with_clause(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (p.at(K::L_PAREN)) names(p);
  if (p.at(K::L_BRACE)) constraint::block(p, std::nullopt);
  if (p.eat(K::L_BRACK)) {
    binary(p, 0);
    if (is_select_separator(p.current())) {
      p.bump();
      binary(p, 0);
    }
    p.eat(K::R_BRACK);
  }
  return p.complete(std::move(m), K::WITH_CLAUSE);
}

Completed binsof(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (p.eat(K::L_PAREN)) {
    binary(p, 0);
    p.eat(K::R_PAREN);
  }
  if (p.eat(K::INTERSECT_KW)) range_list(p, false);
  return p.complete(std::move(m), K::BINSOF_EXPR);
}

}  // namespace vemra_parse::expr
