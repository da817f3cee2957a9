// Declarations shared by items and statements: data and net declarations,
// parameters, typedefs, nettypes, lets, and the declarator. Whether tokens
// form a declaration is decided from their shape alone, before anything is
// recorded, so a declined attempt leaves no trace.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/preprocessor.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::decl {

using K = SyntaxKind;

namespace {

using vemra_syntax::facts::is_name;
using vemra_syntax::facts::is_net_type;

bool is_strength(K k) {
  switch (k) {
    case K::SUPPLY0_KW:
    case K::SUPPLY1_KW:
    case K::STRONG0_KW:
    case K::STRONG1_KW:
    case K::PULL0_KW:
    case K::PULL1_KW:
    case K::WEAK0_KW:
    case K::WEAK1_KW:
    case K::HIGHZ0_KW:
    case K::HIGHZ1_KW: return true;
    default: return false;
  }
}

bool is_charge(K k) { return k == K::SMALL_KW || k == K::MEDIUM_KW || k == K::LARGE_KW; }

bool is_qualifier(K k) {
  switch (k) {
    case K::AUTOMATIC_KW:
    case K::CONST_KW:
    case K::GENVAR_KW:
    case K::LOCAL_KW:
    case K::PROTECTED_KW:
    case K::RAND_KW:
    case K::RANDC_KW:
    case K::STATIC_KW:
    case K::VAR_KW: return true;
    default: return false;
  }
}

// Kinds that can only begin a data declaration.
bool begins_declaration(K k) {
  if (is_net_type(k)) return true;
  switch (k) {
    case K::BIT_KW:
    case K::BYTE_KW:
    case K::CHANDLE_KW:
    case K::CONST_KW:
    case K::ENUM_KW:
    case K::EVENT_KW:
    case K::GENVAR_KW:
    case K::INT_KW:
    case K::INTEGER_KW:
    case K::LOGIC_KW:
    case K::LONGINT_KW:
    case K::RAND_KW:
    case K::RANDC_KW:
    case K::REAL_KW:
    case K::REALTIME_KW:
    case K::REG_KW:
    case K::SHORTINT_KW:
    case K::SHORTREAL_KW:
    case K::STRING_KW:
    case K::STRUCT_KW:
    case K::TIME_KW:
    case K::UNION_KW:
    case K::UNTYPED_KW:
    case K::VAR_KW:
    case K::VOID_KW: return true;
    default: return false;
  }
}

// Offset just past the bracketed groups that start at `i`.
uint32_t past_brackets(const Parser& p, uint32_t i) {
  while (p.nth(i) == K::L_BRACK) i = p.past_group(i, K::L_BRACK, K::R_BRACK);
  return i;
}

// A type name, its parameter values and packed dimensions, then a declared
// name that no `(` follows: `foo bar;`, `pkg::t x;`, `c #(8) y;`, `t [3:0] v;`.
bool at_named_declaration(const Parser& p) {
  uint32_t i = 0;
  for (;;) {
    ++i;  // past the identifier
    if (p.nth(i) == K::HASH) {
      if (p.nth(i + 1) != K::L_PAREN) return false;
      i = p.past_group(i + 1, K::L_PAREN, K::R_PAREN);
    }
    if (p.nth(i) != K::COLON_COLON) break;
    if (!is_name(p.nth(i + 1))) return false;
    ++i;
  }
  i = past_brackets(p, i);
  return is_name(p.nth(i)) && p.nth(i + 1) != K::L_PAREN;
}

bool at_data_declaration(const Parser& p) {
  K k = p.current(), k1 = p.nth(1);
  if (k1 == K::APOSTROPHE) return false;  // a cast such as int'(x)
  if (begins_declaration(k)) return true;
  switch (k) {
    case K::AUTOMATIC_KW:
    case K::LOCAL_KW:
    case K::PROTECTED_KW:
    case K::STATIC_KW: return k1 != K::COLON_COLON && k1 != K::FUNCTION_KW && k1 != K::TASK_KW;
    case K::VIRTUAL_KW: return k1 == K::IDENT || k1 == K::INTERFACE_KW;
    case K::IDENT:
    case K::ESCAPED_IDENT: return at_named_declaration(p);
    case K::SYSTEM_IDENT: return k1 == K::COLON_COLON && at_named_declaration(p);  // `$unit::t x;`
    default: return false;
  }
}

// Declarators separated by commas, into the open node.
void declarator_list(Parser& p, Init init) {
  while (declarator(p, init) && p.eat(K::COMMA)) {
  }
}

// Completes the declaration; true when its `;` was taken.
bool finish(Parser& p, Marker m, K kind) {
  bool closed = semicolon(p);
  p.complete(std::move(m), kind);
  return closed;
}

bool let_decl(Parser& p, Marker m) {
  p.bump();
  if (is_name(p.current())) p.bump();
  if (p.at(K::L_PAREN)) item::port_list(p);
  if (p.eat(K::EQ)) expr::binary(p, 0);
  return finish(p, std::move(m), K::LET_DECL);
}

bool param_decl(Parser& p, Marker m) {
  p.bump();
  bool type = p.eat(K::TYPE_KW);
  if (!type && !at_declarator_only(p)) data_type(p);
  declarator_list(p, type ? Init::Type : Init::Parameter);
  return finish(p, std::move(m), K::PARAM_DECL);
}

bool nettype_decl(Parser& p, Marker m) {
  p.bump();
  data_type(p);
  declarator(p, Init::Expression);
  if (p.eat(K::WITH_KW)) expr::binary(p, 0);
  return finish(p, std::move(m), K::NETTYPE_DECL);
}

bool typedef_decl(Parser& p, Marker m) {
  p.bump();
  K k = p.current();
  uint32_t name = 0;  // offset of the name of a forward typedef
  if (k == K::CLASS_KW || k == K::ENUM_KW || k == K::STRUCT_KW || k == K::UNION_KW) name = 1;
  else if (k == K::INTERFACE_KW && p.nth(1) == K::CLASS_KW) name = 2;
  if (name != 0 && is_name(p.nth(name)) && p.nth(name + 1) == K::SEMICOLON) {
    p.eat(K::INTERFACE_KW);
    p.bump();
  } else {
    data_type(p);
  }
  declarator(p, Init::Expression);
  return finish(p, std::move(m), K::TYPEDEF);
}

bool data_decl(Parser& p, Marker m) {
  bool net = false;
  for (;;) {
    K k = p.current();
    if (is_qualifier(k)) {
      p.bump();
      continue;
    }
    if (is_net_type(k)) {
      p.bump();
      strength(p, true);
      if (p.at(K::VECTORED_KW) || p.at(K::SCALARED_KW)) p.bump();
      net = true;
    }
    break;
  }
  if (!at_declarator_only(p)) data_type(p);
  // Only a net takes a delay; `logic #2 x;` is no declaration.
  if (net && p.at(K::HASH)) stmt::delay_control(p);
  declarator_list(p, Init::Expression);
  return finish(p, std::move(m), K::VAR_DECL);
}

}  // namespace

void strength(Parser& p, bool charge) {
  if (!p.at(K::L_PAREN)) return;
  const K first = p.nth(1);
  if (charge && is_charge(first)) {
    Marker m = p.start();
    p.bump();
    p.bump();
    p.eat(K::R_PAREN);
    p.complete(std::move(m), K::DRIVE_STRENGTH);
    return;
  }
  if (!is_strength(first)) return;
  Marker m = p.start();
  p.bump();
  p.bump();
  if (p.eat(K::COMMA) && is_strength(p.current())) p.bump();
  p.eat(K::R_PAREN);
  p.complete(std::move(m), K::DRIVE_STRENGTH);
}

bool declaration_at(Parser& p, Marker m) {
  switch (p.current()) {
    case K::LET_KW: return let_decl(p, std::move(m));
    case K::LOCALPARAM_KW:
    case K::PARAMETER_KW:
    case K::SPECPARAM_KW: return param_decl(p, std::move(m));
    case K::NETTYPE_KW: return nettype_decl(p, std::move(m));
    case K::TYPEDEF_KW: return typedef_decl(p, std::move(m));
    default: break;
  }
  if (!at_data_declaration(p)) {
    p.abandon(std::move(m));
    return false;
  }
  return data_decl(p, std::move(m));
}

std::optional<Completed> declarator(Parser& p, Init init) {
  Marker m = p.start();
  if (p.at(K::TICK_IDENT)) {
    if (!preprocessor::any(p)) {
      p.abandon(std::move(m));
      return std::nullopt;
    }
  } else if (is_name(p.current())) {
    p.bump();
  } else {
    p.abandon(std::move(m));
    return std::nullopt;
  }
  while (p.at(K::L_BRACK)) dimension(p);
  if (p.eat(K::EQ)) {
    if (init == Init::Type || (!expr::binary(p, 0) && init == Init::Parameter)) data_type(p);
  }
  return p.complete(std::move(m), K::DECLARATOR);
}

void declarators(Parser& p, Init init) { declarator_list(p, init); }

bool at_declarator_only(const Parser& p) {
  K k = p.current();
  if (k == K::TICK_IDENT) {
    // A usage that a name follows stands for the type, or for part of it.
    std::optional<uint32_t> len = p.source.macro_call();
    return !len || p.pos() + *len >= p.source.len() || !is_name(p.nth(*len));
  }
  if (!is_name(k)) return false;
  K k1 = p.nth(1);
  if (k1 == K::SEMICOLON || k1 == K::COMMA || k1 == K::EQ) return true;
  // A directive after the name: a conditional region that goes on with the
  // list, as in `input a `ifdef X , input b `endif`.
  if (k1 == K::TICK_IDENT) return p.source.directive(1) != nullptr;
  if (k1 != K::L_BRACK) return false;
  // Unpacked dimensions of a declared name, unless a name follows them: then
  // the identifier was a type with packed dimensions.
  uint32_t i = past_brackets(p, 1);
  K after = p.nth(i);
  if (after == K::TICK_IDENT) return p.source.directive(i) != nullptr;
  return after != K::IDENT && after != K::ESCAPED_IDENT;
}

bool semicolon(Parser& p) { return p.eat(K::SEMICOLON); }

}  // namespace vemra_parse::decl
