// Members of a scope: continuous assignments, instances, procedures,
// generate constructs, labeled items and imports; argument lists.
#include <algorithm>

#include "vemra_sema/lower/context.hpp"

namespace vemra_sema::lower {

using hir::Arg;
using hir::GenerateArm;
using hir::Member;
using hir::ScopeKind;
using hir::SymbolKind;

// Declarations are tried first; only an item `declaration` does not take is dispatched by kind
// below.
void Lower::member(ScopeId s, const Node& item) {
  if (declaration(s, item)) return;
  switch (item.kind()) {
    case K::CONTINUOUS_ASSIGN: return continuous_assign(s, item);
    case K::INSTANTIATION: return instantiation(s, item);
    case K::PROCEDURAL_BLOCK: return procedure(s, item);
    // A generate region opens no scope: its items go straight into `s`.
    case K::GENERATE_REGION:
      for (const Node& c : item.children())
        if (is_item(c.kind())) member(s, c);
      return;
    case K::BLOCK: return push(s, Member::Scope{generate_block(s, item, std::nullopt)});
    case K::EXPR_STMT:
      // An expression statement with no child node adds nothing.
      if (item.first_child()) opaque_member(s, item);
      return;
    case K::LABELED_STMT: return labeled_item(s, item);
    case K::IF_STMT: {
      std::vector<GenerateArm> arms;
      // `generate_if` appends one arm per branch of an else-if chain, so the whole chain becomes a
      // single IfGenerate.
      generate_if(s, item, arms);
      return push(s, Member::IfGenerate{list(arms)});
    }
    case K::CASE_STMT: return case_generate(s, item);
    case K::FOR_STMT: return loop_generate(s, item);
    case K::BIND_DIRECTIVE: return bind(s, item);
    case K::NET_ALIAS: return alias(s, item);
    default: return opaque_member(s, item);
  }
}

void Lower::continuous_assign(ScopeId s, const Node& node) {
  const auto v = view<ast::ContinuousAssign>(node);
  hir::Opt<hir::TimingId> delay_of;
  // The delay is lowered once, and the same held id goes to every assignment in the statement.
  if (std::optional<ast::DelayControl> d = v.delay()) delay_of = hold(delay(s, d->syntax()));
  std::vector<ExprId> assigns;
  for (const ast::Assignment a : v.assignments()) assigns.push_back(assignment(s, a.syntax(), delay_of));
  push(s, Member::ContinuousAssign{list(assigns)});
}

void Lower::instantiation(ScopeId s, const Node& node) {
  const auto v = view<ast::Instantiation>(node);
  std::optional<Token> def_token;
  if (std::optional<ast::TypeRef> type_ref = v.type()) def_token = token(type_ref->syntax(), facts::NAME_TOKENS);
  // Without a definition name the whole instantiation is opaque, and no instance is declared.
  if (!def_token) return opaque_member(s, node);
  const Name definition = name(*def_token);
  List<Arg> params;
  // Parameter overrides are lowered once and shared by every instance in the item.
  if (std::optional<Node> overrides = child(node, K::ARG_LIST)) params = args(s, *overrides);

  for (const ast::Instance inst : v.instances()) {
    std::optional<Token> inst_name = inst.name();
    // An unnamed instance is kept opaque on its own; the other instances in the item are still
    // declared.
    if (!inst_name) {
      opaque_member(s, inst.syntax());
      continue;
    }
    std::vector<hir::Dim> dims;
    for (const ast::Dimension d : inst.dims()) dims.push_back(dim(s, d.syntax()));
    List<hir::Dim> dim_list = list(dims);
    List<Arg> ports;
    if (std::optional<ast::ArgList> connections = inst.ports()) ports = args(s, connections->syntax());
    // Each instance is declared in `s` with its own dimensions and port connections, while
    // `definition` is the same for all.
    declare(s, SymbolKind::Instance{params, dim_list, ports, hold(definition)}, name(*inst_name));
  }
}

void Lower::procedure(ScopeId s, const Node& node) {
  const auto v = view<ast::ProceduralBlock>(node);
  std::optional<Token> keyword = v.keyword();
  if (!keyword) return opaque_member(s, node);
  const PackedSpan at = span(node);
  std::optional<StmtId> st;
  if (std::optional<ast::Item> item = v.body()) st = body(s, item->syntax());
  // A missing or unlowered body becomes an Empty statement spanning the whole block, so every
  // Process has a statement.
  if (!st) st = stmt(hir::StmtKind::Empty{}, at);
  push(s, Member::Process{*st, span(*keyword), keyword->kind()});
}

void Lower::labeled_item(ScopeId s, const Node& node) {
  std::optional<Token> label = token(node, {K::IDENT});
  std::optional<Node> item = nth_item(node, 0);
  // Only a label on a block names a generate scope; any other labeled item goes to `other`, which
  // declares the label if one was found.
  if (label && item && item->kind() == K::BLOCK) return push(s, Member::Scope{generate_block(s, *item, label)});
  other(s, node, label);
}

void Lower::generate_if(ScopeId s, const Node& node, std::vector<GenerateArm>& arms) {
  // For `if (a) X else if (b) Y else Z` the arms come out as [{a}, X], [{b}, Y], [{}, Z]:
  // recursion flattens the chain, and the final else has no conditions.
  const ExprId cond = condition(s, child(node, K::PAREN_EXPR), node);
  const ScopeId then = generate_body(s, nth_item(node, 0));
  arms.push_back(GenerateArm{list(std::vector<ExprId>{cond}), then});
  std::optional<Node> otherwise = nth_item(node, 1);
  if (!otherwise) return;
  if (otherwise->kind() == K::IF_STMT) return generate_if(s, *otherwise, arms);
  arms.push_back(GenerateArm{{}, generate_body(s, otherwise)});
}

void Lower::case_generate(ScopeId s, const Node& node) {
  std::optional<Node> paren = child(node, K::PAREN_EXPR);
  if (!paren) return opaque_member(s, node);
  const ExprId sel = selector(s, *paren);
  std::vector<GenerateArm> arms;
  // Each case item becomes one arm with its labels as conditions and its body in a generate scope
  // of its own.
  for (const ast::CaseItem item : view<ast::CaseStmt>(node).items()) {
    std::vector<ExprId> conditions;
    for (const ast::Expr e : item.labels()) conditions.push_back(expr_of(s, e.syntax()));
    List<ExprId> cond_list = list(conditions);
    arms.push_back(GenerateArm{cond_list, generate_body(s, node_of(item.body()))});
  }
  // Verbatim text inside the case statement is kept as opaque members of the enclosing scope.
  for (const Node& c : node.children())
    if (c.kind() == K::VERBATIM) opaque_member(s, c);
  push(s, Member::CaseGenerate{sel, list(arms)});
}

void Lower::loop_generate(ScopeId s, const Node& node) {
  std::optional<Node> paren = child(node, K::PAREN_EXPR);
  if (!paren) return opaque_member(s, node);
  // The header opens scope `h`, and the body is opened inside `h`, so names declared by the header
  // are visible in the body.
  auto [header, h] = for_header(s, *paren);
  const ScopeId b = generate_body(h, nth_item(node, 0));
  push(s, Member::LoopGenerate{b, hold(header), h});
}

ScopeId Lower::generate_body(ScopeId s, std::optional<Node> item) {
  // A block, labeled or not, becomes a generate block; a label written on the labeled statement
  // names that block.
  if (item && item->kind() == K::BLOCK) return generate_block(s, *item, std::nullopt);
  if (item && item->kind() == K::LABELED_STMT) {
    std::optional<Node> inner = nth_item(*item, 0);
    if (inner && inner->kind() == K::BLOCK) return generate_block(s, *inner, token(*item, {K::IDENT}));
  }
  // Any other item, or none, still gets a fresh Generate scope, so each arm always has a scope,
  // possibly empty.
  const ScopeId arm = open(s, ScopeKind::Generate);
  if (item) member(arm, *item);
  return arm;
}

ScopeId Lower::generate_block(ScopeId s, const Node& block, std::optional<Token> label) {
  const ScopeId b = open(s, ScopeKind::Generate);
  // A label from the caller takes precedence over one the block carries itself.
  if (!label) label = block_label(block);
  // The block symbol is declared in the parent scope, and the new scope records it as its owner.
  if (label) hir_.scopes[hir::index(b)].owner = declare(s, SymbolKind::Block{b}, name(*label));
  for (const Node& c : block.children())
    if (is_item(c.kind())) member(b, c);
  return b;
}

namespace {

// True for the keyword kinds listed here: gate and switch primitives plus pullup and pulldown.
bool is_gate(SyntaxKind k) {
  switch (k) {
    case K::AND_KW:
    case K::NAND_KW:
    case K::OR_KW:
    case K::NOR_KW:
    case K::XOR_KW:
    case K::XNOR_KW:
    case K::BUF_KW:
    case K::NOT_KW:
    case K::BUFIF0_KW:
    case K::BUFIF1_KW:
    case K::NOTIF0_KW:
    case K::NOTIF1_KW:
    case K::NMOS_KW:
    case K::PMOS_KW:
    case K::RNMOS_KW:
    case K::RPMOS_KW:
    case K::CMOS_KW:
    case K::RCMOS_KW:
    case K::TRAN_KW:
    case K::RTRAN_KW:
    case K::TRANIF0_KW:
    case K::TRANIF1_KW:
    case K::RTRANIF0_KW:
    case K::RTRANIF1_KW:
    case K::PULLUP_KW:
    case K::PULLDOWN_KW: return true;
    default: return false;
  }
}

// What an item kept as names is: text the grammar left as written by its
// first keyword, other items by their kind.
hir::Kept kept_as(const Node& node) {
  switch (node.kind()) {
    case K::VERBATIM: {
      std::optional<Token> first;
      for (std::optional<Token> t = node.first_token(); t && !first; t = t->next_token())
        if (!is_trivia(t->kind())) first = t;
      // A verbatim node with no significant token is tested as VERBATIM, which matches nothing
      // below, so it is kept as Text.
      const SyntaxKind k = first ? first->kind() : K::VERBATIM;
      if (is_gate(k)) return hir::Kept::Gate;
      if (k == K::PRIMITIVE_KW) return hir::Kept::Primitive;
      if (k == K::SPECIFY_KW || k == K::DEFPARAM_KW) return hir::Kept::Silent;
      return hir::Kept::Text;
    }
    case K::MACRO_CALL: return hir::Kept::Macro;
    // What is instantiated is named by a macro no definition reached.
    case K::INSTANTIATION:
      if (std::optional<Node> type = child(node, K::TYPE_REF); type && child(*type, K::MACRO_CALL))
        return hir::Kept::Macro;
      return hir::Kept::Construct;
    case K::EXPR_STMT:  // an elaboration task: $error, $info...
    case K::CONCURRENT_ASSERTION:
    case K::IMMEDIATE_ASSERTION:
    case K::BIND_DIRECTIVE:
    case K::DEFAULT_DISABLE: return hir::Kept::Silent;
    // Without a name a clocking block is the default or global one: it
    // names a clock and declares nothing.
    case K::CLOCKING_DECL: return token(node, {K::ESCAPED_IDENT}) ? hir::Kept::Construct : hir::Kept::Silent;
    // The body of a method or constraint written outside its class belongs
    // to the class.
    case K::FUNCTION_DECL:
    case K::TASK_DECL:
    case K::CONSTRAINT_DECL: return token(node, {K::COLON_COLON}) ? hir::Kept::Silent : hir::Kept::Construct;
    default: return hir::Kept::Construct;
  }
}

}  // namespace

void Lower::opaque_member(ScopeId s, const Node& node) {
  const hir::Kept kept = kept_as(node);
  // Gates are taken apart by `gate` rather than kept whole.
  if (kept == hir::Kept::Gate) return gate(s, node);
  if (node.kind() == K::VERBATIM)
    if (std::optional<Token> first = facts::first_significant(node); first && first->kind() == K::CHECKER_KW)
      if (checker(s, node, *first)) return;
  push(s, Member::Opaque{opaque(node), span(node), kept, node.kind()});
}

bool Lower::checker(ScopeId s, const Node& node, const Token& keyword) {
  std::optional<Token> name_token;
  bool after = false;
  each_token(node, [&](const Token& t) {
    // The name must be the first significant token after the keyword; if that token is not a name,
    // the search stops and the checker is not declared.
    if (t == keyword) after = true;
    else if (after && !name_token && !is_trivia(t.kind())) {
      if (is_name(t.kind())) name_token = t;
      after = false;
    }
  });
  if (!name_token) return false;
  // Its instances find it as they find a module declared beside them; what
  // its ports are is not known, and its body, assertions for the most part,
  // is read only for the names in it.
  const ScopeId body = open(s, ScopeKind::Definition);
  SymbolKind::Definition def;
  def.scope = body;
  def.keyword = K::CHECKER_KW;
  def.ports_known = false;
  def.params_known = false;
  // Implicit-net rules are taken at the keyword's offset, where the checker is written.
  def.implicit_nets = implicit_nets_at(keyword.offset());
  hir_.scopes[hir::index(body)].owner = declare(s, def, name(*name_token));
  List<Name> names = opaque(node, name_token);
  // Names in the body are kept silently in the checker's own scope, and only when there are any.
  if (!names.empty()) push(body, Member::Opaque{names, span(node), hir::Kept::Silent, K::CHECKER_KW});
  return true;
}

void Lower::alias(ScopeId s, const Node& node) {
  // An alias joins nets and declares none, but a net it names alone may be
  // an implicit one where those are allowed. A name in a select, a path or
  // an attribute is no net of the scope.
  std::vector<Token> alone;
  for (const Node& c : node.children())
    if (c.kind() == K::NAME_REF)
      if (std::optional<Token> t = token(c, facts::NAME_TOKENS)) alone.push_back(*t);
  std::vector<Name> nets, others;
  each_token(node, [&](const Token& t) {
    if (!is_name(t.kind())) return;
    (std::find(alone.begin(), alone.end(), t) != alone.end() ? nets : others).push_back(name(t));
  });
  const PackedSpan at = span(node);
  // In `alias a = b[0];`, `a` stands alone and becomes a terminal, while `b` sits in a select and
  // is kept silent.
  if (!nets.empty()) push(s, Member::Opaque{list(nets), at, hir::Kept::Terminal, K::NET_ALIAS});
  if (!others.empty()) push(s, Member::Opaque{list(others), at, hir::Kept::Silent, K::NET_ALIAS});
}

void Lower::gate(ScopeId s, const Node& node) {
  std::vector<Token> tokens;
  each_token(node, [&](const Token& t) {
    if (!is_trivia(t.kind())) tokens.push_back(t);
  });
  auto kind_at = [&](size_t i) { return i < tokens.size() ? tokens[i].kind() : K::EOF_; };
  // Instance names stand outside every bracket, not after `#`; a name next
  // to `.` or `::` is part of a path, and one in an attribute names no signal.
  std::vector<Name> instances, terminals, paths;
  int depth = 0;
  bool attribute = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const SyntaxKind k = tokens[i].kind();
    // An attribute opens only at `(` followed by `*` and closes at `*` followed by `)`; its
    // parentheses still count toward depth.
    if (k == K::L_PAREN && kind_at(i + 1) == K::STAR) attribute = true;
    else if (k == K::STAR && kind_at(i + 1) == K::R_PAREN && attribute) attribute = false;
    if (k == K::L_PAREN || k == K::L_BRACK || k == K::L_BRACE) ++depth;
    else if ((k == K::R_PAREN || k == K::R_BRACK || k == K::R_BRACE) && depth > 0) --depth;
    if (!is_name(k)) continue;
    const SyntaxKind before = i > 0 ? tokens[i - 1].kind() : K::EOF_;
    const SyntaxKind after = kind_at(i + 1);
    auto joins = [](SyntaxKind j) { return j == K::DOT || j == K::COLON_COLON; };
    // For `and #(d) g1 (o, a, b);` the name `g1` is an instance, while `d`, `o`, `a` and `b` lie
    // inside parentheses and become terminals. A name right after a bare `#` is a terminal too.
    if (attribute || joins(before) || joins(after)) paths.push_back(name(tokens[i]));
    else if (depth == 0 && before != K::HASH) instances.push_back(name(tokens[i]));
    else terminals.push_back(name(tokens[i]));
  }
  const PackedSpan at = span(node);
  // The instance list is pushed even when empty; terminals and paths only when present.
  push(s, Member::Opaque{list(instances), at, hir::Kept::Gate});
  if (!terminals.empty()) push(s, Member::Opaque{list(terminals), at, hir::Kept::Terminal});
  if (!paths.empty()) push(s, Member::Opaque{list(paths), at, hir::Kept::Silent});
}

void Lower::other(ScopeId s, const Node& node, std::optional<Token> name_token) {
  if (!name_token) return opaque_member(s, node);
  const Name nm = name(*name_token);
  // The item is declared under its label, and the names written in it are kept with the symbol.
  declare(s, SymbolKind::Other{opaque(node, name_token)}, nm);
}

List<Arg> Lower::args(ScopeId s, const Node& arg_list) {
  std::vector<Arg> out;
  for (const Node& c : arg_list.children()) {
    if (c.kind() != K::ARG) {
      // A child that is not an ARG becomes an ordered argument with an opaque value, so its
      // position is kept.
      out.push_back(Arg::Ordered{expr(hir::ExprKind::Opaque{opaque(c)}, span(c))});
      continue;
    }
    std::optional<Token> dot = token(c, {K::DOT});
    std::optional<Token> nm = token(c, {K::IDENT, K::ESCAPED_IDENT, K::STAR});
    std::optional<Node> value = child_if(c, is_type_or_expr);
    if (dot && nm && nm->kind() == K::STAR) {
      out.push_back(Arg::Wildcard{span(*nm)});
    } else if (dot && nm) {
      const Name n = name(*nm);
      if (!value) out.push_back(Arg::Implicit{n});
      else if (value->kind() == K::PAREN_EXPR) out.push_back(Arg::Named{n, paren_inner(s, *value)});
      else out.push_back(Arg::Named{n, type_or_expr(s, *value)});
    } else {
      std::optional<ExprId> v;
      if (value) v = type_or_expr(s, *value);
      out.push_back(Arg::Ordered{v});
    }
  }
  if (out.size() == 1) {
    const Arg::Ordered* only = out[0].as<Arg::Ordered>();
    // A lone ordered argument with no value, as in `f()`, means no arguments, so the list is
    // emptied.
    if (only && !only->value) out.clear();
  }
  return list(out);
}

void Lower::bind(ScopeId s, const Node& node) {
  // The bind is also kept as an opaque member, so its names stay visible in `s`.
  opaque_member(s, node);
  std::optional<Node> inst = child(node, K::INSTANTIATION);
  if (!inst) return;
  std::optional<Token> bound;
  if (std::optional<Node> type_ref = child(*inst, K::TYPE_REF)) bound = token(*type_ref, facts::NAME_TOKENS);
  if (!bound) return;
  hir::Bind b;
  b.bound = name(*bound).text;
  // The target: a definition's name, or an instance path (a select or member access).
  if (std::optional<Node> target = node.first_child(); target && target->kind() == K::NAME_REF)
    if (std::optional<Token> t = token(*target, facts::NAME_TOKENS)) b.target = name(*t).text;
  // The names an expression reads: a name after a dot is a member's.
  std::vector<Name> names;
  auto read = [&](const Node& e) {
    bool after_dot = false;
    e.each_entered([](const Node&) {},
                   [&](const Token& t) {
                     if (is_trivia(t.kind())) return;
                     if (is_name(t.kind()) && !after_dot) names.push_back(name(t));
                     // The flag is reset on every significant token, so only the token directly
                     // after a dot is skipped: in `a.b.c`, only `a` is read.
                     after_dot = t.kind() == K::DOT;
                   });
  };
  auto connections = [&](const Node& arg_list) {
    for (const Node& c : arg_list.children()) {
      if (c.kind() != K::ARG) {
        read(c);
        continue;
      }
      std::optional<Token> dot = token(c, {K::DOT});
      std::optional<Token> nm = token(c, {K::IDENT, K::ESCAPED_IDENT, K::STAR});
      std::optional<Node> value = child_if(c, is_type_or_expr);
      // `.*` marks all ports connected, and `.p` alone reads `p`; in `.p(x)` only `x` is read, not
      // the port name.
      if (dot && nm && nm->kind() == K::STAR) b.all_ports = true;
      else if (dot && nm && !value) names.push_back(name(*nm));
      else if (value) read(*value);
    }
  };
  // Parameter overrides and every instance's port connections feed the same name list.
  if (std::optional<Node> params = child(*inst, K::ARG_LIST)) connections(*params);
  for (const Node& i : inst->children())
    if (i.kind() == K::INSTANCE)
      if (std::optional<Node> ports = child(i, K::ARG_LIST)) connections(*ports);
  b.names = list(names);
  hir_.binds.push_back(b);
}

void Lower::import(ScopeId s, const Node& node) {
  std::optional<Token> keyword = token(node, {K::IMPORT_KW, K::EXPORT_KW});
  const bool is_export = keyword && keyword->kind() == K::EXPORT_KW;
  std::vector<Token> tokens;
  bool first = true;
  for (const auto& e : node.children_with_tokens()) {
    if (!e.is_token() || is_trivia(e.kind())) continue;
    // The first significant direct token is the import or export keyword and is dropped.
    if (first) {
      first = false;
      continue;
    }
    tokens.push_back(*e.as_token());
  }

  std::vector<hir::Import> imports;
  bool valid = true;
  size_t start = 0;
  // Segments end at a comma or semicolon: `import p::*, q::x;` gives two imports, and consecutive
  // separators leave empty segments that are skipped.
  for (size_t i = 0; i < tokens.size() && valid; ++i) {
    if (tokens[i].kind() != K::COMMA && tokens[i].kind() != K::SEMICOLON) continue;
    const size_t n = i - start;
    if (n == 0) {
      start = i + 1;
      continue;
    }
    const Token* seg = &tokens[start];
    start = i + 1;
    auto part = [](const Token& t) { return is_name(t.kind()) || t.kind() == K::STAR; };
    // Each segment must be exactly `part :: part`; one malformed segment makes the whole item
    // opaque, and none of its imports are pushed.
    if (n != 3 || !part(seg[0]) || seg[1].kind() != K::COLON_COLON || !part(seg[2])) {
      valid = false;
      break;
    }
    hir::Import imp;
    if (seg[0].kind() == K::STAR) {
      // A wildcard package is stored as the interned text "*".
      imp.package = intern("*");
      imp.package_span = span(seg[0]);
    } else {
      const Name p = name(seg[0]);
      imp.package = p.text;
      imp.package_span = p.span;
    }
    if (seg[2].kind() != K::STAR) {
      const Name it = name(seg[2]);
      imp.item = it.text;
      imp.item_span = it.span;
    } else {
      // A wildcard item leaves `item` unset and keeps only its span.
      imp.item_span = span(seg[2]);
    }
    imp.export_ = is_export;
    imports.push_back(imp);
  }
  if (!valid) return opaque_member(s, node);
  for (const hir::Import& i : imports) push(s, Member::Import{hold(i)});
}

}  // namespace vemra_sema::lower
