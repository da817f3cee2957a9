// Items and design units: what may stand at the top of a file, in the body of
// a design unit or class, or in a generate region.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/preprocessor.hpp"
#include "vemra_parse/verbatim.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::item {

using K = SyntaxKind;
using Tag = ParseContext::Tag;

namespace {

// Which routine dispatch calls for an item; None sends it on to the subroutine, instantiation and
// declaration checks.
enum class Construct : uint8_t {
  None,
  Statement,
  Procedural,
  ContinuousAssign,
  NetAlias,
  Class,
  Generate,
  Module,
  Interface,
  Package,
  Program,
  Bind,
  Clocking,
  Constraint,
  Covergroup,
  DefaultDisable,
  Import,
  PortDecl,
  Modport,
  PropertyDecl,
  Timeunit,
};

// Chosen from the first two tokens, or three for a label, and tried before the
// concurrent-assertion check and second_choice. A name is a Statement only when `name :` precedes
// an immediate or concurrent assertion or `begin`; otherwise None leaves it to declarations and
// instantiations.
Construct first_choice(const Parser& p) {
  K k = p.current(), k1 = p.nth(1);
  switch (k) {
    case K::IDENT:
    case K::ESCAPED_IDENT:
      if (k1 == K::COLON && (stmt::is_immediate(p, 2) || property::is_concurrent(p, 2) || p.nth(2) == K::BEGIN_KW))
        return Construct::Statement;
      return Construct::None;
    case K::ALWAYS_KW:
    case K::ALWAYS_COMB_KW:
    case K::ALWAYS_FF_KW:
    case K::ALWAYS_LATCH_KW:
    case K::INITIAL_KW:
    case K::FINAL_KW: return Construct::Procedural;
    case K::ASSERT_KW:
    case K::ASSUME_KW:
    // Only the immediate form is taken here; a concurrent assertion is picked up by the
    // is_concurrent check in item.
    case K::COVER_KW: return stmt::is_immediate(p, 0) ? Construct::Statement : Construct::None;
    case K::ASSIGN_KW: return Construct::ContinuousAssign;
    case K::ALIAS_KW: return Construct::NetAlias;
    case K::BEGIN_KW:
    case K::CASE_KW:
    case K::CASEX_KW:
    case K::CASEZ_KW:
    case K::FOR_KW:
    case K::IF_KW: return Construct::Statement;
    case K::CLASS_KW: return Construct::Class;
    case K::GENERATE_KW: return Construct::Generate;
    case K::INTERFACE_KW: return k1 == K::CLASS_KW ? Construct::Class : Construct::Interface;
    case K::MODULE_KW:
    case K::MACROMODULE_KW: return Construct::Module;
    case K::PACKAGE_KW: return Construct::Package;
    case K::PROGRAM_KW: return Construct::Program;
    case K::VIRTUAL_KW: return k1 == K::CLASS_KW ? Construct::Class : Construct::None;
    default: return Construct::None;
  }
}

// Consulted only when first_choice returns None and no concurrent assertion begins.
Construct second_choice(const Parser& p) {
  K k = p.current(), k1 = p.nth(1);
  switch (k) {
    case K::SYSTEM_IDENT:
    case K::SEMICOLON: return Construct::Statement;
    case K::BIND_KW: return Construct::Bind;
    case K::CLOCKING_KW: return Construct::Clocking;
    case K::CONSTRAINT_KW: return Construct::Constraint;
    case K::COVERGROUP_KW: return Construct::Covergroup;
    case K::DEFAULT_KW:
      if (k1 == K::CLOCKING_KW) return Construct::Clocking;
      if (k1 == K::DISABLE_KW) return Construct::DefaultDisable;
      return Construct::None;
    case K::EXPORT_KW:
    // Only the package import shape, `*` or `name ::`, is an Import; any other import or export
    // falls through to the later checks in dispatch.
    case K::IMPORT_KW: return at_package_import(p) ? Construct::Import : Construct::None;
    case K::EXTERN_KW:
    case K::PURE_KW:
    case K::STATIC_KW: return at_constraint(p) ? Construct::Constraint : Construct::None;
    case K::GLOBAL_KW: return k1 == K::CLOCKING_KW ? Construct::Clocking : Construct::None;
    case K::INOUT_KW:
    case K::INPUT_KW:
    case K::OUTPUT_KW:
    case K::REF_KW: return Construct::PortDecl;
    case K::MODPORT_KW: return Construct::Modport;
    case K::PROPERTY_KW:
    case K::SEQUENCE_KW: return Construct::PropertyDecl;
    case K::TIMEPRECISION_KW:
    case K::TIMEUNIT_KW: return Construct::Timeunit;
    default: return Construct::None;
  }
}

// Takes the keyword, then one construct through any under the Statement context, and restores the
// caller's context afterwards. It never fails, so it never rolls back.
bool procedural_block(Parser& p, Marker m, Bound bound) {
  p.bump();
  ParseContext saved = p.context;
  p.context.tag = Tag::Statement;
  any(p, bound);
  p.context = saved;
  p.complete(std::move(m), K::PROCEDURAL_BLOCK);
  return true;
}

// Strength and timing are optional, and assignments continue while commas separate them. Only a
// missing semicolon fails the whole construct.
bool continuous_assign(Parser& p, Marker m, const Snapshot& s) {
  p.bump();
  decl::strength(p, false);
  stmt::timing_control(p);
  while (stmt::assignment(p)) {
    if (!p.eat(K::COMMA)) break;
  }
  if (!decl::semicolon(p)) return p.fail(std::move(m), s);
  p.complete(std::move(m), K::CONTINUOUS_ASSIGN);
  return true;
}

// `alias a = b = c;`: two or more nets joined by `=`.
bool net_alias(Parser& p, Marker m, const Snapshot& s) {
  p.bump();
  if (!expr::binary(p, 0)) return p.fail(std::move(m), s);
  // Counts the operands after the first; zero means there was no `=`, so `alias a;` fails.
  uint32_t joined = 0;
  while (p.eat(K::EQ)) {
    if (!expr::binary(p, 0)) return p.fail(std::move(m), s);
    ++joined;
  }
  if (joined == 0 || !decl::semicolon(p)) return p.fail(std::move(m), s);
  p.complete(std::move(m), K::NET_ALIAS);
  return true;
}

// Fails, rolling back to s, when the body stops at the bound or cannot go on before `endgenerate`.
bool generate_region(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  p.bump();
  body(p, K::ENDGENERATE_KW, Tag::Item, bound);
  if (!p.eat(K::ENDGENERATE_KW)) return p.fail(std::move(m), s);
  p.complete(std::move(m), K::GENERATE_REGION);
  return true;
}

// A chosen Construct settles the item, and its routine's result is returned. With None the order
// is subroutine, instantiation, then declaration; when none of these takes the input, the cursor
// returns to s and false tells item to keep it verbatim.
bool dispatch(Parser& p, Construct c, Marker m, const Snapshot& s, Bound bound) {
  switch (c) {
    case Construct::Statement: return stmt::statement_at(p, std::move(m), s, bound).has_value();
    case Construct::Procedural: return procedural_block(p, std::move(m), bound);
    case Construct::ContinuousAssign: return continuous_assign(p, std::move(m), s);
    case Construct::NetAlias: return net_alias(p, std::move(m), s);
    case Construct::Class: return class_(p, std::move(m), s, bound);
    case Construct::Generate: return generate_region(p, std::move(m), s, bound);
    case Construct::Module: return shell(p, std::move(m), s, K::MODULE_DECL, bound);
    case Construct::Interface: return shell(p, std::move(m), s, K::INTERFACE_DECL, bound);
    case Construct::Package: return shell(p, std::move(m), s, K::PACKAGE_DECL, bound);
    case Construct::Program: return shell(p, std::move(m), s, K::PROGRAM_DECL, bound);
    case Construct::Bind: return bind(p, std::move(m), s);
    case Construct::Clocking: return property::clocking(p, std::move(m), s, bound);
    case Construct::Constraint: return constraint(p, std::move(m), s, bound);
    case Construct::Covergroup: return coverage::covergroup(p, std::move(m), s, bound);
    case Construct::DefaultDisable: return property::default_disable(p, std::move(m), s);
    case Construct::Import: return import_decl(p, std::move(m), s);
    case Construct::PortDecl: return port_decl(p, std::move(m), s);
    case Construct::Modport: return modport_decl(p, std::move(m), s);
    case Construct::PropertyDecl: return property::declaration_of(p, std::move(m), s);
    case Construct::Timeunit: return timeunit_decl(p, std::move(m), s);
    case Construct::None: break;
  }
  if (at_subroutine(p)) return subroutine(p, std::move(m), s, bound);
  if (at_instantiation(p)) return instantiation(p, std::move(m), s);
  if (decl::declaration_at(p, std::move(m))) return true;
  p.rollback(s);
  return false;
}

}  // namespace

// The depth check comes first. A macro usage is tried first as the type name of an instantiation,
// with its own snapshot, and then as a usage standing alone; normal parsing starts only when
// neither takes it.
void item(Parser& p, Bound bound) {
  if (verbatim::too_deep(p, bound)) return;
  if (p.at(K::TICK_IDENT)) {
    // A macro usage is an item of its own, unless it names what an
    // instantiation instantiates.
    if (at_instantiation(p)) {
      Snapshot s = p.snapshot();
      if (instantiation(p, p.start(), s)) return;
    }
    if (preprocessor::any(p)) return;
  }
  Snapshot s = p.snapshot();
  Marker m = p.start();
  // Attributes are taken inside the item's marker but before the choice, so (* full *) always_ff
  // ... is still chosen by `always_ff`.
  expr::attributes(p);
  Construct c = first_choice(p);
  // For example, first_choice gives None for `assert property (...)` because is_immediate fails,
  // and this check makes it a Statement.
  if (c == Construct::None && property::is_concurrent(p, 0)) c = Construct::Statement;
  if (c == Construct::None) c = second_choice(p);
  // A construct that fails has rolled back to s, so verbatim keeps the input from the item's first
  // token, attributes included.
  if (!dispatch(p, c, std::move(m), s, bound)) verbatim::verbatim(p, false, bound);
}

// Takes an identifier, an escaped identifier, `new` or a macro usage; on anything else nothing is
// consumed and the node lacks its name.
void name(Parser& p) {
  K k = p.current();
  if (k == K::IDENT || k == K::ESCAPED_IDENT || k == K::NEW_KW) p.bump();
  else if (k == K::TICK_IDENT) preprocessor::any(p);
}

// The header order is unit keyword, optional lifetime, name, package imports, `#(` parameters,
// ports, then `;` if present. The end keyword comes from the unit facts for node, and close
// requires it.
bool shell(Parser& p, Marker m, const Snapshot& s, SyntaxKind node, Bound bound) {
  p.bump();
  if (p.at(K::STATIC_KW) || p.at(K::AUTOMATIC_KW)) p.bump();
  name(p);
  while (at_package_import(p)) {
    Snapshot is = p.snapshot();
    // A failed import rolls back to its own snapshot and ends the loop, leaving those tokens to
    // the rest of the header.
    if (!import_decl(p, p.start(), is)) break;
  }
  if (p.at(K::HASH) && p.nth(1) == K::L_PAREN) param_port_list(p);
  if (p.at(K::L_PAREN)) port_list(p);
  p.eat(K::SEMICOLON);
  const SyntaxKind end = vemra_syntax::facts::unit(node)->end;
  body(p, end, Tag::Item, bound);
  return close(p, std::move(m), s, end, node);
}

// An optional `virtual` or `interface` is taken before the `class` keyword. After `extends` come a
// type, optional constructor arguments and further comma-separated types, and `implements` takes a
// type list.
bool class_(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  if (p.at(K::VIRTUAL_KW) || p.at(K::INTERFACE_KW)) p.bump();
  p.bump();
  if (p.at(K::STATIC_KW) || p.at(K::AUTOMATIC_KW)) p.bump();
  name(p);
  if (p.at(K::HASH) && p.nth(1) == K::L_PAREN) param_port_list(p);
  if (p.eat(K::EXTENDS_KW)) {
    decl::data_type(p);
    if (p.at(K::L_PAREN)) expr::arguments(p);
    while (p.eat(K::COMMA)) decl::data_type(p);
  }
  if (p.eat(K::IMPLEMENTS_KW)) {
    decl::data_type(p);
    while (p.eat(K::COMMA)) decl::data_type(p);
  }
  p.eat(K::SEMICOLON);
  body(p, K::ENDCLASS_KW, Tag::Item, bound);
  return close(p, std::move(m), s, K::ENDCLASS_KW, K::CLASS_DECL);
}

// Runs any until the end keyword, the bound or a stop. The position check ends the loop when any
// consumes nothing, which would otherwise repeat forever, and the context tag holds only for the
// body.
void body(Parser& p, SyntaxKind end, ParseContext::Tag context, Bound bound) {
  ParseContext saved = p.context;
  p.context.tag = context;
  while (!p.stopped(bound) && !p.at(end)) {
    uint32_t before = p.pos();
    any(p, bound);
    if (p.pos() == before) break;
  }
  p.context = saved;
}

// Without the end keyword the whole unit fails back to s, discarding its body; otherwise the
// keyword is taken and stmt::label runs before the node is completed.
bool close(Parser& p, Marker m, const Snapshot& s, SyntaxKind end, SyntaxKind node) {
  if (!p.at(end)) return p.fail(std::move(m), s);
  p.bump();
  stmt::label(p);
  p.complete(std::move(m), node);
  return true;
}

}  // namespace vemra_parse::item
