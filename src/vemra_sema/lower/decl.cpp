// Declarations: the entry that decides whether an item declares something,
// data declarations, parameters, typedefs and classes; ports of a header or
// a body, and functions and tasks.
#include "vemra_sema/lower/context.hpp"

namespace vemra_sema::lower {

using hir::ExprKind;
using hir::Member;
using hir::SymbolKind;
using hir::Type;
using hir::TypeKind;

namespace {

// The token kinds accepted as a declared name.
constexpr const vemra_syntax::kind::KindSet& IDENTS = facts::NAME_TOKENS;

// The port direction keywords, `ref` included.
bool is_direction(SyntaxKind k) { return k == K::INPUT_KW || k == K::OUTPUT_KW || k == K::INOUT_KW || k == K::REF_KW; }

// The first token written directly in the node whose kind passes `ok`.
template <class Pred>
std::optional<Token> token_if(const Node& n, Pred ok) {
  // Only tokens written directly in `n` are checked; tokens inside child nodes are not.
  for (const auto& e : n.children_with_tokens())
    if (e.is_token() && ok(e.kind())) return e.as_token();
  return std::nullopt;
}

std::optional<SyntaxKind> kind_of(const std::optional<Token>& t) {
  if (!t) return std::nullopt;
  return t->kind();
}

// An interface with a modport written as a type: `bus_if.master p`.
bool is_modport_type(const hir::Hir& h, const Type& ty) {
  // True only for a Named type whose name lowered to a member access. A bare interface name such
  // as `bus_if p` lowers to a plain name and gives false.
  const TypeKind::Named* n = ty.kind.as<TypeKind::Named>();
  return n && h[n->name].kind.is<ExprKind::Member>();
}

}  // namespace

// Returns true whenever the item is taken as a declaration, even when it ends up as an opaque
// member for lack of a name. False hands the item back to the caller, to become a statement or a
// member. A function's return type is lowered in `s` before `subroutine` opens the function's
// scope. A class keeps the names written inside it, but not its own name.
bool Lower::declaration(ScopeId s, const Node& item) {
  auto name_token = [&](const Node& n) { return token(n, IDENTS); };
  switch (item.kind()) {
    case K::MODULE_DECL:
      definition(s, item, token(item, {K::MODULE_KW, K::MACROMODULE_KW}), name_token(item),
                 child(item, K::PARAM_PORT_LIST), child(item, K::PORT_LIST));
      return true;
    case K::INTERFACE_DECL:
      definition(s, item, token(item, {K::INTERFACE_KW}), name_token(item), child(item, K::PARAM_PORT_LIST),
                 child(item, K::PORT_LIST));
      return true;
    case K::PROGRAM_DECL:
      definition(s, item, token(item, {K::PROGRAM_KW}), name_token(item), child(item, K::PARAM_PORT_LIST),
                 child(item, K::PORT_LIST));
      return true;
    case K::PACKAGE_DECL:
      definition(s, item, token(item, {K::PACKAGE_KW}), name_token(item), std::nullopt, std::nullopt);
      return true;
    case K::FUNCTION_DECL: {
      Type ret = data_type(s, child(item, K::TYPE_REF));
      subroutine(s, item, token(item, {K::FUNCTION_KW}), std::move(ret), child(item, K::PORT_LIST));
      return true;
    }
    case K::TASK_DECL:
      subroutine(s, item, token(item, {K::TASK_KW}), std::nullopt, child(item, K::PORT_LIST));
      return true;
    case K::CLASS_DECL:
      if (std::optional<Token> t = name_token(item)) {
        const Name n = name(*t);
        declare(s, SymbolKind::Class{opaque(item, t)}, n);
      } else {
        opaque_member(s, item);
      }
      return true;
    case K::VAR_DECL: var_decl(s, item); return true;
    case K::PARAM_DECL: param_decl(s, item, false, std::nullopt); return true;
    // A typedef without a named declarator is kept by its names. Otherwise the type gets the
    // declarator's unpacked dimensions.
    case K::TYPEDEF: {
      const auto td = view<ast::Typedef>(item);
      Type ty = data_type(s, node_of(td.type()));
      std::optional<ast::Declarator> decl = td.declarator();
      std::optional<Token> t;
      if (decl) t = name_of(*decl);
      if (!t) {
        opaque_member(s, item);
        return true;
      }
      const Name n = name(*t);
      declare(s, SymbolKind::Typedef{with_unpacked(s, std::move(ty), node_of(decl))}, n);
      return true;
    }
    case K::PORT_DECL: port_decl(s, item); return true;
    case K::IMPORT_DECL: import(s, item); return true;
    case K::LET_DECL:
    case K::COVERGROUP_DECL:
    case K::PROPERTY_DECL:
    case K::SEQUENCE_DECL: other(s, item, name_token(item)); return true;
    // A clocking block's name is read only from an IDENT written directly in it.
    case K::CLOCKING_DECL: other(s, item, token(item, {K::IDENT})); return true;
    case K::NETTYPE_DECL: {
      std::optional<Token> t;
      if (std::optional<ast::Declarator> decl = view<ast::NettypeDecl>(item).declarator()) t = name_of(*decl);
      other(s, item, t);
      return true;
    }
    case K::MODPORT_DECL:
      // Each modport in the declaration gets its own symbol.
      for (const ast::Modport m : view<ast::ModportDecl>(item).modports())
        other(s, m.syntax(), token(m.syntax(), {K::IDENT}));
      return true;
    // Timeunit declarations are consumed and add nothing.
    case K::TIMEUNIT_DECL: return true;
    default: return false;
  }
}

// The first net-type, `genvar` or `var` token written directly decides the symbol kind; with none,
// the result is a Variable. One delay is stored and shared by all declarators. A name that matches
// a header port, as in `(a); wire [3:0] a;`, updates that port: its net kind when a keyword is
// written, its type always, and its default when there is a value. No new symbol is declared for
// it.
void Lower::var_decl(ScopeId s, const Node& node) {
  const auto v = view<ast::VarDecl>(node);
  const std::optional<SyntaxKind> keyword = kind_of(
      token_if(node, [](SyntaxKind k) { return facts::is_net_type(k) || k == K::GENVAR_KW || k == K::VAR_KW; }));
  const Type ty = data_type(s, node_of(v.type()));
  hir::Opt<hir::TimingId> delay_of;
  if (std::optional<ast::DelayControl> d = v.delay()) delay_of = hold(delay(s, d->syntax()));

  for (const ast::Declarator decl : v.declarators()) {
    std::optional<Declared> d = declarator(s, decl, ty);
    if (!d) continue;
    if (std::optional<SymbolId> port = header_port(s, hir_[d->name.text])) {
      if (SymbolKind::Port* p = hir_.symbols[hir::index(*port)].kind.as<SymbolKind::Port>()) {
        if (keyword) p->net = keyword;
        p->ty = d->ty;
        if (d->value) p->default_ = d->value;
      }
      continue;
    }
    if (keyword && facts::is_net_type(*keyword))
      declare(s, SymbolKind::Net{{d->ty, delay_of, d->value}, *keyword}, d->name);
    else if (keyword == K::GENVAR_KW) declare(s, SymbolKind::Genvar{d->value}, d->name);
    else declare(s, SymbolKind::Variable{{d->ty, delay_of, d->value}}, d->name);
  }
}

// With no keyword, locality comes from the previous declaration in the list. A keyword other than
// `parameter` makes it local. `parameter` is never local in a port list; in a body, it is local
// unless `body_params_` is set and `s` is the definition scope. Example: `#(parameter int A = 1, B
// = 2)` declares B with no keyword and no type, so B takes int and is not local.
ParamStyle Lower::param_decl(ScopeId s, const Node& node, bool in_list, std::optional<ParamStyle> previous) {
  const auto p = view<ast::ParamDecl>(node);
  const std::optional<Token> keyword = p.keyword();
  bool local;
  if (!keyword) local = previous && previous->local;
  else if (keyword->kind() != K::PARAMETER_KW) local = true;
  else if (in_list) local = false;
  else local = !(body_params_ && s == definition_scope_);

  const bool type_kw = p.type_kw().has_value();
  const std::optional<Node> written = node_of(p.type());
  ParamStyle style;
  style.local = local;
  if (keyword || type_kw || written || !previous) {
    style.ty = data_type(s, written);
    style.is_type = type_kw;
  } else {
    style.ty = std::move(previous->ty);
    style.is_type = previous->is_type;
  }

  // A declarator without a name is kept opaque by `declarator` and clears `named`. A declaration
  // with no declarators at all is kept whole.
  bool any = false;
  for (const ast::Declarator decl : p.declarators()) {
    any = true;
    if (std::optional<Declared> d = declarator(s, decl, style.ty))
      style.ids.push_back(declare(s, SymbolKind::Parameter{d->ty, d->value, local, style.is_type}, d->name));
    else style.named = false;
  }
  if (!any) {
    // No name at all: kept as the names in it, as a declarator without one.
    opaque_member(s, node);
    style.named = false;
  }
  return style;
}

// The value is the first direct child that is a type or an expression. That covers `= 3` as well
// as the type given to a type parameter.
std::optional<Declared> Lower::declarator(ScopeId s, const ast::Declarator& decl, const Type& ty) {
  std::optional<Token> t = name_of(decl);
  if (!t) {
    opaque_member(s, decl.syntax());
    return std::nullopt;
  }
  Declared d{name(*t), with_unpacked(s, ty, decl.syntax()), std::nullopt};
  if (std::optional<Node> value = child_if(decl.syntax(), is_type_or_expr)) d.value = type_or_expr(s, *value);
  return d;
}

// Walks an ANSI header's ports, carrying the direction, net kind and type from one port to the
// next. A port without a named declarator is handed to `port_expression`, and the list is then
// reported incomplete. Each named port is appended to `ports_`.
bool Lower::port_list(ScopeId s, const Node& list_node, SyntaxKind default_direction) {
  struct Carried {
    std::optional<SyntaxKind> direction;
    std::optional<SyntaxKind> net;
    Type ty;
  };
  std::optional<Carried> carried;
  bool complete = true;
  for (const Node& port : list_node.children()) {
    std::optional<ast::Declarator> decl;
    std::optional<Token> t;
    if (port.kind() == K::PORT) decl = view<ast::Port>(port).declarator();
    if (decl) t = name_of(*decl);
    if (!t) {
      port_expression(s, port);
      complete = false;
      continue;
    }

    std::optional<SyntaxKind> net, direction;
    std::optional<ExprId> iface;
    for (const auto& e : port.children_with_tokens()) {
      if (!e.is_token()) continue;
      const SyntaxKind k = e.kind();
      const Token tok = *e.as_token();
      // The tokens written directly in the port set its net kind and direction. After `interface`,
      // each name token wraps the expression built so far in a member access, so `interface.mp`
      // becomes Member(mp, Keyword interface).
      if (facts::is_net_type(k) || k == K::VAR_KW) net = k;
      else if (is_direction(k)) direction = k;
      else if (k == K::INTERFACE_KW) iface = expr(ExprKind::Keyword{K::INTERFACE_KW}, span(tok));
      else if (is_name(k) && iface) {
        const Name n = name(tok);
        iface = expr(ExprKind::Member{hold(n), *iface}, n.span);
      }
    }

    const std::optional<Node> written = node_of(view<ast::Port>(port).type());
    Type ty;
    // An interface port is typed by that expression and carries no direction or net kind.
    if (iface) {
      ty = Type{{}, TypeKind::Named{*iface}};
      net.reset();
      direction.reset();
    } else if (!direction && !net && !written) {
      if (carried) {
        direction = carried->direction;
        net = carried->net;
        ty = carried->ty;
      }
    } else {
      ty = data_type(s, written);
      // A modport-typed port such as `bus_if.master p` gets no direction. Any other port without
      // one takes the previous port's direction, or else `default_direction`.
      if (!is_modport_type(hir_, ty) && !direction) {
        direction = carried && carried->direction ? carried->direction : default_direction;
      }
    }
    carried = Carried{direction, net, ty};

    // The declarator has a name, checked above.
    Declared d = *declarator(s, *decl, ty);
    ports_.push_back(declare(s, SymbolKind::Port{d.ty, d.value, direction, net}, d.name));
  }
  return complete;
}

// For `.p(x)`, the record keeps the names inside but not `p`. For `.p()` there are no such names,
// and nothing is pushed. A port without a dot is kept whole by its names.
void Lower::port_expression(ScopeId s, const Node& port) {
  // `.p(x)` names a port `p` outside the definition and declares nothing
  // inside it; what it connects are nets of the body, or implicit ones.
  std::optional<Token> dot = port.kind() == K::PORT ? token(port, {K::DOT}) : std::nullopt;
  std::optional<Token> outside = dot ? token(port, IDENTS) : std::nullopt;
  if (!outside) return opaque_member(s, port);
  List<Name> nets = opaque(port, outside);
  if (!nets.empty()) push(s, Member::Opaque{nets, span(port), hir::Kept::Terminal, K::PORT});
}

// Body port declarations of a non-ANSI header. For each declarator, a matching header port has its
// direction overwritten, even with none. Its net kind is set when one is written. Its type is
// replaced unless the new type is implicit and the old one is not. With header `(a)` and body
// `input [7:0] a;`, port a becomes an input of type [7:0]. Names with no header port are declared
// as new ports.
void Lower::port_decl(ScopeId s, const Node& node) {
  const auto p = view<ast::PortDecl>(node);
  const std::optional<SyntaxKind> direction = kind_of(p.direction());
  const std::optional<SyntaxKind> net =
      kind_of(token_if(node, [](SyntaxKind k) { return facts::is_net_type(k) || k == K::VAR_KW; }));
  const Type ty = data_type(s, node_of(p.type()));

  for (const ast::Declarator decl : p.declarators()) {
    std::optional<Declared> d = declarator(s, decl, ty);
    if (!d) continue;
    if (std::optional<SymbolId> port = header_port(s, hir_[d->name.text])) {
      if (SymbolKind::Port* existing = hir_.symbols[hir::index(*port)].kind.as<SymbolKind::Port>()) {
        existing->direction = direction;
        if (net) existing->net = net;
        if (!d->ty.kind.is<TypeKind::Implicit>() || existing->ty.kind.is<TypeKind::Implicit>()) existing->ty = d->ty;
        if (d->value) existing->default_ = d->value;
      }
      continue;
    }
    ports_.push_back(declare(s, SymbolKind::Port{d->ty, d->value, direction, net}, d->name));
  }
}

// The declared name is the first name token after the keyword. Without a name or a keyword, or
// with `::` or `new` written directly in it, the subroutine is kept by its names. The symbol is
// declared in `s` before its body, with empty port and statement lists.
void Lower::subroutine(ScopeId s, const Node& node, std::optional<Token> keyword, std::optional<Type> ret,
                       std::optional<Node> ports) {
  // A DPI import may give the foreign name before the keyword (`import "DPI-C"
  // c_name = function ...`); the name declared is the one after it.
  std::optional<Token> name_token;
  bool after = false;
  for (const auto& e : node.children_with_tokens()) {
    if (!e.is_token()) continue;
    if (keyword && *e.as_token() == *keyword) after = true;
    else if (after && IDENTS.has(e.kind())) {
      name_token = e.as_token();
      break;
    }
  }
  if (!name_token || !keyword || token(node, {K::COLON_COLON, K::NEW_KW})) return opaque_member(s, node);
  // A DPI export only names a subroutine declared in the scope.
  if (token(node, {K::EXPORT_KW})) {
    const Name n = name(*name_token);
    return push(s, Member::Opaque{list(std::vector<Name>{n}), span(node), hir::Kept::Silent});
  }

  const ScopeId scope = open(s, hir::ScopeKind::Subroutine);
  const hir::Opt<hir::TypeId> returns = ret ? hir::Opt<hir::TypeId>{type(std::move(*ret))} : std::nullopt;
  const SymbolId id = declare(s, SymbolKind::Subroutine{{}, {}, returns, scope, keyword->kind()}, name(*name_token));
  hir_.scopes[hir::index(scope)].owner = id;

  // `ports_` and `body_params_` are saved and reset, so ports and parameters of the enclosing
  // definition are not mixed in. `definition_scope_` is saved and later restored.
  std::vector<SymbolId> saved_ports = std::move(ports_);
  const bool saved_body_params = body_params_;
  const ScopeId saved_scope = definition_scope_;
  ports_.clear();
  body_params_ = false;

  // Header ports default to input. Body items are lowered in the subroutine scope, where body port
  // declarations are matched against the header ports through `ports_`.
  if (ports) port_list(scope, *ports, K::INPUT_KW);
  std::vector<StmtId> stmts;
  for (const Node& c : node.children())
    if (is_item(c.kind()))
      if (std::optional<StmtId> st = body(scope, c)) stmts.push_back(*st);

  List<SymbolId> port_ids = list(ports_);
  List<StmtId> stmt_ids = list(stmts);
  ports_ = std::move(saved_ports);
  body_params_ = saved_body_params;
  definition_scope_ = saved_scope;
  // The symbol is looked up again only now, after the body's declarations have added symbols of
  // their own, and it receives the collected ports and statements.
  SymbolKind::Subroutine& sub = *hir_.symbols[hir::index(id)].kind.as<SymbolKind::Subroutine>();
  sub.ports = port_ids;
  sub.stmts = stmt_ids;
}

}  // namespace vemra_sema::lower
