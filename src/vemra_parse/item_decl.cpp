// Item declarations: port and parameter lists and their elements, port
// declarations, instantiations, binds, package imports, modports and time
// units.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/preprocessor.hpp"
#include "vemra_parse/verbatim.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::item {

using K = SyntaxKind;
using Tag = ParseContext::Tag;

namespace {

using vemra_syntax::facts::is_name;

// A name that ends its list, or the conditional branch the element stands in
// (past a branch's end every lookahead sees EOF).
bool last_name(const Parser& p) { return is_name(p.current()) && (p.nth(1) == K::R_PAREN || p.nth(1) == K::EOF_); }

// `local` marks a sequence's or property's argument as a local variable.
bool is_direction(K k) {
  return k == K::INOUT_KW || k == K::INPUT_KW || k == K::OUTPUT_KW || k == K::REF_KW || k == K::CONST_KW ||
         k == K::VAR_KW || k == K::LOCAL_KW;
}

// Elements up to the closing `)`, which is taken. The caller has set the
// context and restores it.
void list_loop(Parser& p) {
  while (!p.at_end() && !p.at(K::EOF_) && !p.at(K::R_PAREN)) {
    uint32_t before = p.pos();
    element(p, std::nullopt);
    if (p.pos() == before) break;
  }
  p.eat(K::R_PAREN);
}

void param_element(Parser& p) {
  Marker m = p.start();
  if (p.at(K::PARAMETER_KW) || p.at(K::LOCALPARAM_KW)) p.bump();
  bool type = p.eat(K::TYPE_KW);
  if (!type && !last_name(p) && !decl::at_declarator_only(p)) decl::data_type(p);
  decl::declarator(p, type ? decl::Init::Type : decl::Init::Parameter);
  p.complete(std::move(m), K::PARAM_DECL);
}

// One port; false (nothing recorded) when no token a port begins with is
// there.
bool port_element(Parser& p) {
  Marker m = p.start();
  bool header = false;
  expr::attributes(p);
  while (is_direction(p.current())) {
    p.bump();
    header = true;
  }
  if (p.eat(K::DOT)) {
    // A named port, with or without a direction: `.a(x)`, `input .a(x)`.
    name(p);
    if (p.at(K::L_PAREN)) expr::arguments(p);
    p.complete(std::move(m), K::PORT);
    return true;
  }
  if (vemra_syntax::facts::is_net_type(p.current())) {
    p.bump();
    header = true;
  }
  K k = p.current();
  bool prototype = false;
  if (k == K::CLOCKING_KW) {
    p.bump();
    header = true;
  } else if (k == K::IMPORT_KW || k == K::EXPORT_KW) {
    // A modport's subroutine: its name, or its prototype.
    p.bump();
    header = true;
    if (p.at(K::TASK_KW) || p.at(K::FUNCTION_KW)) {
      prototype = true;
      bool task = p.at(K::TASK_KW);
      p.bump();
      if (!task && !(is_name(p.current()) && p.nth(1) == K::L_PAREN)) decl::data_type(p);
    }
  } else if (k == K::INTERFACE_KW) {
    // A generic interface port, with an optional modport.
    p.bump();
    header = true;
    if (p.eat(K::DOT)) {
      if (p.at(K::TICK_IDENT)) preprocessor::any(p);
      else if (is_name(p.current()) || p.at(K::NEW_KW)) p.bump();
    }
  } else if (last_name(p)) {
    // A bare last name.
  } else if (!decl::at_declarator_only(p)) {
    if (decl::data_type(p)) header = true;
  }
  bool named = decl::declarator(p, decl::Init::Expression).has_value();
  if (prototype && p.at(K::L_PAREN)) port_list(p);
  if (!named && !header) {
    p.abandon(std::move(m));
    return false;
  }
  p.complete(std::move(m), K::PORT);
  return true;
}

}  // namespace

namespace {

// In an argument list, a macro usage that stands for connections of its own:
// a named connection follows it, apart from it, with no comma between.
bool stands_for_connections(const Parser& p) {
  std::optional<uint32_t> len = p.source.macro_call();
  return len && p.nth(*len) == K::DOT && !p.source.touching(p.pos() + *len - 1);
}

}  // namespace

void element(Parser& p, Bound bound) {
  Tag tag = p.context.tag;
  bool separator = false;
  if (p.at(K::TICK_IDENT)) {
    // In an argument list a macro usage is left to the argument's expression.
    bool operand = tag == Tag::ListElement && p.source.macro_call() && !stands_for_connections(p);
    if (!operand && preprocessor::any(p)) separator = true;
  }
  // An empty element; in an argument list only the comma that opens a
  // conditional branch, which separates the branch from what precedes it.
  if (!separator && p.at(K::COMMA) && (tag != Tag::ListElement || bound)) separator = true;
  // Past the retry budget no element is tried any more: the rest of the
  // list is kept verbatim, as `any` keeps other constructs.
  if (!separator && p.retries_spent()) {
    verbatim::verbatim(p, true, bound);
  } else if (!separator) {
    Snapshot s = p.snapshot();
    bool parsed = true;
    switch (tag) {
      case Tag::ParamPortElement: param_element(p); break;
      case Tag::ListElement: expr::argument(p); break;
      default: parsed = port_element(p); break;
    }
    bool stands;
    // A conditional region may hold the comma that ends the element; in a
    // parameter list, a macro usage may supply the parameters after it, its
    // first comma included, and is the next element.
    if (p.at(K::COMMA) || p.at(K::R_PAREN) || (p.at(K::TICK_IDENT) && p.source.directive()) ||
        (tag == Tag::ParamPortElement && p.at(K::TICK_IDENT) && p.source.macro_call()))
      stands = parsed;
    else stands = parsed && bound && p.pos() >= *bound;
    if (!stands) {
      // One bad element must not swallow the rest of the list.
      p.rollback(s);
      verbatim::verbatim(p, true, bound);
    }
  }
  if (p.eat(K::COMMA) && tag == Tag::ListElement && p.at(K::R_PAREN))
    expr::argument(p);  // the empty argument after a trailing comma
}

void elements(Parser& p, ParseContext context) {
  ParseContext saved = p.context;
  p.context = context;
  list_loop(p);
  p.context = saved;
}

void param_port_list(Parser& p) {
  Marker m = p.start();
  p.bump();
  p.bump();
  ParseContext saved = p.context;
  p.context.tag = Tag::ParamPortElement;
  list_loop(p);
  p.context = saved;
  p.complete(std::move(m), K::PARAM_PORT_LIST);
}

void port_list(Parser& p) {
  Marker m = p.start();
  p.bump();
  ParseContext saved = p.context;
  p.context.tag = Tag::PortElement;
  list_loop(p);
  p.context = saved;
  p.complete(std::move(m), K::PORT_LIST);
}

bool port_decl(Parser& p, Marker m, const Snapshot& s) {
  p.bump();
  for (;;) {
    K k = p.current();
    if (k == K::CONST_KW || k == K::VAR_KW) {
      p.bump();
      continue;
    }
    if (vemra_syntax::facts::is_net_type(k)) p.bump();
    break;
  }
  if (!decl::at_declarator_only(p)) decl::data_type(p);
  decl::declarators(p, decl::Init::Expression);
  if (!decl::semicolon(p)) return p.fail(std::move(m), s);
  p.complete(std::move(m), K::PORT_DECL);
  return true;
}

bool at_instantiation(const Parser& p) {
  uint32_t i = 1;
  if (p.at(K::TICK_IDENT)) {
    // A macro usage standing for the name of what is instantiated.
    std::optional<uint32_t> len = p.source.macro_call();
    if (!len) return false;
    i = *len;
  } else if (!is_name(p.nth(0))) {
    return false;
  }
  if (p.nth(i) == K::HASH) {
    if (p.nth(i + 1) != K::L_PAREN) return false;
    i = p.past_group(i + 1, K::L_PAREN, K::R_PAREN);
  }
  if (!is_name(p.nth(i))) return false;
  ++i;
  while (p.nth(i) == K::L_BRACK) i = p.past_group(i, K::L_BRACK, K::R_BRACK);
  return p.nth(i) == K::L_PAREN;
}

bool instantiation(Parser& p, Marker m, const Snapshot& s) {
  Marker type = p.start();
  if (!p.at(K::TICK_IDENT) || !preprocessor::any(p)) p.bump();
  p.complete(std::move(type), K::TYPE_REF);
  if (p.at(K::HASH) && p.nth(1) == K::L_PAREN) {
    p.bump();
    expr::arguments(p);
  }
  for (;;) {
    Marker instance = p.start();
    name(p);
    while (p.at(K::L_BRACK)) decl::dimension(p);
    if (p.at(K::L_PAREN)) expr::arguments(p);
    p.complete(std::move(instance), K::INSTANCE);
    if (p.eat(K::COMMA)) continue;
    if (!decl::semicolon(p)) return p.fail(std::move(m), s);
    p.complete(std::move(m), K::INSTANTIATION);
    return true;
  }
}

bool bind(Parser& p, Marker m, const Snapshot& s) {
  p.bump();
  expr::unary(p);
  if (p.eat(K::COLON)) {
    while (expr::unary(p) && p.eat(K::COMMA)) {
    }
  }
  if (at_instantiation(p)) {
    Snapshot inner = p.snapshot();
    if (instantiation(p, p.start(), inner)) {
      p.complete(std::move(m), K::BIND_DIRECTIVE);
      return true;
    }
  }
  return p.fail(std::move(m), s);
}

bool at_package_import(const Parser& p) {
  K k = p.current();
  if (k != K::IMPORT_KW && k != K::EXPORT_KW) return false;
  K k1 = p.nth(1);
  return k1 == K::STAR || (is_name(k1) && p.nth(2) == K::COLON_COLON);
}

bool import_decl(Parser& p, Marker m, const Snapshot& s) {
  p.bump();
  for (;;) {
    uint32_t segments = 0;
    bool macro = false;
    for (;;) {
      K k = p.current();
      if (is_name(k) || k == K::STAR) {
        p.bump();
      } else if (k == K::TICK_IDENT && preprocessor::any(p)) {
        macro = true;
      } else {
        return p.fail(std::move(m), s);
      }
      ++segments;
      if (!p.eat(K::COLON_COLON)) break;
    }
    // `pkg::name`, unless a macro usage stands for part of it.
    if (segments != 2 && !macro) return p.fail(std::move(m), s);
    if (p.eat(K::COMMA)) continue;
    if (!decl::semicolon(p)) return p.fail(std::move(m), s);
    p.complete(std::move(m), K::IMPORT_DECL);
    return true;
  }
}

bool modport_decl(Parser& p, Marker m, const Snapshot& s) {
  p.bump();
  for (;;) {
    Marker modport = p.start();
    name(p);
    if (p.at(K::L_PAREN)) port_list(p);
    p.complete(std::move(modport), K::MODPORT);
    if (p.eat(K::COMMA)) continue;
    if (!decl::semicolon(p)) return p.fail(std::move(m), s);
    p.complete(std::move(m), K::MODPORT_DECL);
    return true;
  }
}

bool timeunit_decl(Parser& p, Marker m, const Snapshot& s) {
  p.bump();
  if (!expr::binary(p, 0) || !decl::semicolon(p)) return p.fail(std::move(m), s);
  p.complete(std::move(m), K::TIMEUNIT_DECL);
  return true;
}

}  // namespace vemra_parse::item
