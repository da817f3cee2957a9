// Data types and dimensions: built-in and named types, enums, structs and
// unions, type references and one bracketed dimension.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/preprocessor.hpp"
#include "vemra_parse/verbatim.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::decl {

using K = SyntaxKind;

namespace {

using vemra_syntax::facts::is_name;

// Keywords that name a built-in type, apart from `enum`, `struct` and
// `union`: what may stand as a type's name.
bool is_type_keyword(K k) {
  if (vemra_syntax::facts::is_net_type(k)) return true;
  switch (k) {
    case K::BIT_KW:
    case K::BYTE_KW:
    case K::CHANDLE_KW:
    case K::EVENT_KW:
    case K::INT_KW:
    case K::INTEGER_KW:
    case K::LOGIC_KW:
    case K::LONGINT_KW:
    case K::REAL_KW:
    case K::REALTIME_KW:
    case K::REG_KW:
    case K::SHORTINT_KW:
    case K::SHORTREAL_KW:
    case K::STRING_KW:
    case K::TIME_KW:
    case K::UNTYPED_KW:
    case K::VOID_KW: return true;
    default: return false;
  }
}

// What `type(` takes as a data type rather than an expression.
bool begins_type_operand(K k) { return is_type_keyword(k) || k == K::ENUM_KW || k == K::STRUCT_KW || k == K::UNION_KW; }

// The index types of associative arrays that a dimension takes as a type:
// the data types `type(` takes, but not the net types.
bool is_index_type(K k) { return begins_type_operand(k) && !vemra_syntax::facts::is_net_type(k); }

// A macro usage between a type and the name it declares stands for part of
// the type, as `W in logic `W data; with `W a packed dimension.
bool macro_in_type(Parser& p) {
  if (!p.at(K::TICK_IDENT)) return false;
  std::optional<uint32_t> len = p.source.macro_call();
  if (!len || p.pos() + *len >= p.source.len() || !is_name(p.nth(*len))) return false;
  return preprocessor::any(p);
}

void dimensions(Parser& p) {
  while (p.at(K::L_BRACK) || macro_in_type(p)) {
    if (p.at(K::L_BRACK)) dimension(p);
  }
}

// `::` and a name, as often as they come; true when one was taken.
bool scope_chain(Parser& p) {
  bool any = false;
  while (p.eat(K::COLON_COLON)) {
    any = true;
    if (is_name(p.current())) p.bump();
  }
  return any;
}

Completed enum_type(Parser& p) {
  Marker m = p.start();
  p.bump();
  if (!p.at(K::L_BRACE)) named_type(p);
  if (p.eat(K::L_BRACE)) {
    while (!p.at(K::EOF_) && !p.at(K::R_BRACE) && !p.at_end()) {
      Marker v = p.start();
      // A macro usage may stand for several variants, commas included.
      bool macro = p.at(K::TICK_IDENT) && preprocessor::any(p);
      if (!macro && is_name(p.current())) p.bump();
      dimensions(p);
      if (p.eat(K::EQ)) expr::binary(p, 0);
      p.complete(std::move(v), K::ENUM_VARIANT);
      if (!p.eat(K::COMMA) && !macro) break;
    }
    p.eat(K::R_BRACE);
  }
  dimensions(p);
  return p.complete(std::move(m), K::ENUM_TYPE);
}

Completed struct_type(Parser& p) {
  Marker m = p.start();
  K kind = p.at(K::UNION_KW) ? K::UNION_TYPE : K::STRUCT_TYPE;
  p.bump();
  while (p.at(K::PACKED_KW) || p.at(K::SIGNED_KW) || p.at(K::UNSIGNED_KW) || p.at(K::TAGGED_KW)) p.bump();
  if (p.eat(K::L_BRACE)) {
    while (!p.at(K::EOF_) && !p.at(K::R_BRACE) && !p.at_end()) {
      Marker member = p.start();
      expr::attributes(p);
      while (p.at(K::RAND_KW) || p.at(K::RANDC_KW) || p.at(K::CONST_KW)) p.bump();
      if (!data_type(p)) {
        // What was taken stays in the struct node; the member list ends.
        p.abandon(std::move(member));
        break;
      }
      declarators(p, Init::Expression);
      p.eat(K::SEMICOLON);
      p.complete(std::move(member), K::STRUCT_MEMBER);
    }
    p.eat(K::R_BRACE);
  }
  dimensions(p);
  return p.complete(std::move(m), kind);
}

Completed type_reference(Parser& p) {
  Marker m = p.start();
  p.bump();
  p.bump();
  if (begins_type_operand(p.current())) data_type(p);
  else expr::binary(p, 0);
  p.eat(K::R_PAREN);
  return p.complete(std::move(m), K::TYPE_REFERENCE);
}

}  // namespace

std::optional<Completed> data_type(Parser& p) {
  if (p.open() >= verbatim::MAX_OPEN) return verbatim::too_deep_operand(p);
  switch (p.current()) {
    case K::ENUM_KW: return enum_type(p);
    case K::STRUCT_KW:
    case K::UNION_KW: return struct_type(p);
    case K::TYPE_KW:
      if (p.nth(1) == K::L_PAREN) return type_reference(p);
      break;
    default: break;
  }
  return named_type(p);
}

std::optional<Completed> named_type(Parser& p) {
  K k = p.current();
  if (k == K::L_BRACK || k == K::SIGNED_KW || k == K::UNSIGNED_KW) {
    // An implicit type: signing and packed dimensions only.
    Marker m = p.start();
    if (k != K::L_BRACK) p.bump();
    dimensions(p);
    return p.complete(std::move(m), K::TYPE_REF);
  }
  // `$unit::t` names a type of the compilation unit.
  const bool unit = k == K::SYSTEM_IDENT && p.nth(1) == K::COLON_COLON;
  if (!is_name(k) && !unit && k != K::TICK_IDENT && k != K::VIRTUAL_KW && !is_type_keyword(k)) return std::nullopt;
  Marker m = p.start();
  if (p.eat(K::VIRTUAL_KW)) p.eat(K::INTERFACE_KW);
  if (!p.at(K::TICK_IDENT)) {
    p.bump();
  } else if (!preprocessor::any(p) && k == K::TICK_IDENT) {
    // Every backtick token has a shape, so this does not happen; should one
    // lack it, no type is taken rather than an empty one.
    p.abandon(std::move(m));
    return std::nullopt;
  }
  scope_chain(p);
  if (p.at(K::SIGNED_KW) || p.at(K::UNSIGNED_KW)) p.bump();
  // Parameter values, and the scope they may open: `cls #(8)::item_t`.
  while (p.at(K::HASH) && p.nth(1) == K::L_PAREN) {
    p.bump();
    expr::arguments(p);
    if (!scope_chain(p)) break;
  }
  if (p.at(K::DOT) && is_name(p.nth(1))) {
    p.bump();
    p.bump();
  }
  dimensions(p);
  return p.complete(std::move(m), K::TYPE_REF);
}

void dimension(Parser& p) {
  Marker m = p.start();
  p.bump();
  K k = p.current();
  if (k == K::STAR) {
    p.bump();
  } else if (is_index_type(k)) {
    data_type(p);
  } else if (k != K::R_BRACK) {
    expr::binary(p, 0);
    if (p.eat(K::COLON)) expr::binary(p, 0);
  }
  if (!p.at(K::R_BRACK) && !p.at(K::EOF_) && !p.at_end()) {
    // Stray tokens stay inside the dimension, so its bracket still closes it.
    Marker rest = p.start();
    int depth = 0;
    for (;;) {
      K t = p.current();
      if (t == K::EOF_ || p.at_end() || (t == K::R_BRACK && depth == 0)) break;
      if (t == K::L_BRACK) ++depth;
      if (t == K::R_BRACK) --depth;
      p.bump();
    }
    p.complete(std::move(rest), K::VERBATIM);
  }
  p.eat(K::R_BRACK);
  p.complete(std::move(m), K::DIMENSION);
}

}  // namespace vemra_parse::decl
