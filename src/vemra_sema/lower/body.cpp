// Procedural code: statements, blocks, assignments, loop headers,
// conditions and timing controls. A statement is appended after everything
// inside it, so its id is greater than theirs.
#include "vemra_sema/lower/context.hpp"

namespace vemra_sema::lower {

using hir::ExprKind;
using hir::StmtKind;
using hir::Timing;

namespace {

std::optional<Node> first_expr(const Node& n) { return nth_expr(n, 0); }

// Maps the four loop statements that have no header of their own to the keyword recorded in their
// Loop; any other kind gives nullopt, so `statement` falls through to its switch, where `for` and
// `foreach` open scopes of their own.
std::optional<SyntaxKind> loop_keyword(SyntaxKind k) {
  switch (k) {
    case K::WHILE_STMT: return K::WHILE_KW;
    case K::DO_WHILE_STMT: return K::DO_KW;
    case K::REPEAT_STMT: return K::REPEAT_KW;
    case K::FOREVER_STMT: return K::FOREVER_KW;
    default: return std::nullopt;
  }
}

}  // namespace

namespace {

// A statement declares no name of its block, but text the grammar left as
// written, or a macro usage left so, may hold a declaration.
hir::Kept kept_stmt(const Node& item) {
  // Only these two kinds may hide a declaration; every other statement lowered as opaque is marked
  // Silent.
  if (item.kind() == K::VERBATIM) return hir::Kept::Text;
  if (item.kind() == K::MACRO_CALL) return hir::Kept::Macro;
  return hir::Kept::Silent;
}

}  // namespace

// Declarations are tried first: when `declaration` takes the item, it has already added its
// symbols or members to `s`, and the caller gets nullopt, so no statement is kept for it. Only
// items that `declaration` rejects become statements.
std::optional<StmtId> Lower::body(ScopeId s, const Node& item) {
  if (declaration(s, item)) return std::nullopt;
  return statement(s, item);
}

// Each case lowers the statement's parts before calling `stmt`, so a statement's id ends up
// greater than the ids of everything inside it. `at` is computed first only because it is just a
// span.
std::optional<StmtId> Lower::statement(ScopeId s, const Node& item) {
  const PackedSpan at = span(item);
  // The n-th item child, lowered through `body`: a declaration written there gives nullopt, not a
  // statement.
  auto sub = [&](size_t n) -> std::optional<StmtId> {
    std::optional<Node> c = nth_item(item, n);
    if (!c) return std::nullopt;
    return body(s, *c);
  };
  // An absent node gives nullopt here rather than an opaque expression, so a missing optional part
  // stays missing.
  auto lowered = [&](std::optional<Node> n) -> std::optional<ExprId> {
    if (!n) return std::nullopt;
    return expr_of(s, *n);
  };
  // Keeps the names written anywhere in the item, and marks whether the item could hide a
  // declaration.
  auto opaque_stmt = [&] { return stmt(StmtKind::Opaque{opaque(item), kept_stmt(item)}, at); };

  const SyntaxKind k = item.kind();
  // `forever` has no condition, so its `cond` stays nullopt. For while, do-while and repeat, a
  // missing parenthesis still gives a condition: an opaque expression spanning the whole
  // statement. The loop body is always the first item child.
  if (std::optional<SyntaxKind> keyword = loop_keyword(k)) {
    std::optional<ExprId> cond;
    if (k != K::FOREVER_STMT) cond = condition(s, child(item, K::PAREN_EXPR), item);
    std::optional<StmtId> loop_body = sub(0);
    return stmt(StmtKind::Loop{cond, loop_body, *keyword}, at);
  }
  switch (k) {
    // An unlabeled block; `block` still looks for a label written after `begin`.
    case K::BLOCK: return block(s, item, std::nullopt);
    case K::EXPR_STMT: {
      // An assignment is lowered with no outer timing. Any other expression is lowered as is, and
      // a statement with neither becomes Empty.
      const auto e = view<ast::ExprStmt>(item);
      if (std::optional<ast::Assignment> a = e.assignment())
        return stmt(StmtKind::Expr{assignment(s, a->syntax(), std::nullopt)}, at);
      if (std::optional<ExprId> x = lowered(node_of(e.expr()))) return stmt(StmtKind::Expr{*x}, at);
      return stmt(StmtKind::Empty{}, at);
    }
    case K::LABELED_STMT: return labeled_stmt(s, item);
    case K::IF_STMT: {
      // `if (x matches .v)` binds v for the condition and the branches.
      if (std::optional<ScopeId> bound = pattern_scope(s, child(item, K::PAREN_EXPR))) {
        // The condition and both branches are lowered in the binding scope, and the If is wrapped
        // in a Block that owns that scope, with no join kind. For `if (x matches tagged A .v) y =
        // v;` the result is Block{[If], b}, with v declared in b. The If is appended first, so its
        // id is lower than the Block's.
        const ScopeId b = *bound;
        const ExprId cond = condition(b, child(item, K::PAREN_EXPR), item);
        std::optional<StmtId> then, otherwise;
        if (std::optional<Node> c = nth_item(item, 0)) then = body(b, *c);
        if (std::optional<Node> c = nth_item(item, 1)) otherwise = body(b, *c);
        const StmtId inner = stmt(StmtKind::If{then, otherwise, cond}, at);
        return stmt(StmtKind::Block{list(std::vector<StmtId>{inner}), b, std::nullopt}, at);
      }
      // With no bound variables this is a plain If in `s`; the else branch is the second item
      // child.
      const ExprId cond = condition(s, child(item, K::PAREN_EXPR), item);
      std::optional<StmtId> then = sub(0);
      std::optional<StmtId> otherwise = sub(1);
      return stmt(StmtKind::If{then, otherwise, cond}, at);
    }
    case K::CASE_STMT: return stmt(case_stmt(s, item), at);
    case K::FOR_STMT: {
      // A `for` without its parenthesized header is kept opaque.
      std::optional<Node> paren = child(item, K::PAREN_EXPR);
      if (!paren) return opaque_stmt();
      // Variables declared in the header live in the loop scope `h`, and the body is lowered in
      // `h`, so it sees them.
      auto [header, h] = for_header(s, *paren);
      std::optional<StmtId> loop_body;
      if (std::optional<Node> c = nth_item(item, 0)) loop_body = body(h, *c);
      return stmt(StmtKind::For{hold(header), h, loop_body}, at);
    }
    case K::FOREACH_STMT: return foreach_stmt(s, item, at);
    case K::RETURN_STMT: return stmt(StmtKind::Return{lowered(first_expr(item))}, at);
    case K::BREAK_STMT: return stmt(StmtKind::Break{}, at);
    case K::CONTINUE_STMT: return stmt(StmtKind::Continue{}, at);
    case K::DISABLE_STMT: {
      const auto d = view<ast::DisableStmt>(item);
      // `disable fork` has no target. Otherwise a missing target gives Disable with nullopt.
      if (d.fork_kw()) return stmt(StmtKind::Disable{}, at);
      return stmt(StmtKind::Disable{lowered(node_of(d.target()))}, at);
    }
    case K::WAIT_STMT: {
      const auto w = view<ast::WaitStmt>(item);
      // `wait fork` has neither a condition nor a body.
      if (w.fork_kw()) return stmt(StmtKind::Wait{}, at);
      const ExprId cond = condition(s, node_of(w.condition()), item);
      std::optional<StmtId> wait_body = sub(0);
      return stmt(StmtKind::Wait{cond, wait_body}, at);
    }
    case K::EVENT_TRIGGER: {
      // A trigger without an expression is kept opaque.
      std::optional<Node> e = first_expr(item);
      if (!e) return opaque_stmt();
      return stmt(StmtKind::Trigger{expr_of(s, *e)}, at);
    }
    case K::TIMING_STMT: {
      const auto ts = view<ast::TimingStmt>(item);
      // A statement may only carry a delay or an event control, so no repeat node is passed. With
      // neither, `timing` gives nullopt and the statement is kept opaque.
      std::optional<Timing> t = timing(s, node_of(ts.delay()), node_of(ts.event()), std::nullopt);
      if (!t) return opaque_stmt();
      std::optional<StmtId> timed = sub(0);
      return stmt(StmtKind::Timed{*t, timed}, at);
    }
    case K::IMMEDIATE_ASSERTION: {
      const auto a = view<ast::ImmediateAssertion>(item);
      std::optional<Token> kw = a.keyword();
      const ExprId cond = condition(s, node_of(a.condition()), item);
      std::optional<StmtId> pass, fail;
      if (auto p = a.pass()) pass = body(s, p->syntax());
      if (auto f = a.fail()) fail = body(s, f->syntax());
      // When no keyword token is found, the assertion is recorded with ASSERT_KW.
      return stmt(StmtKind::Assert{pass, fail, cond, kw ? kw->kind() : K::ASSERT_KW}, at);
    }
    case K::PROCEDURAL_ASSIGN: {
      const auto pa = view<ast::ProceduralAssign>(item);
      std::optional<Token> kw = pa.keyword();
      // The full assignment is used when there is one, as in assign and force; the target alone is
      // read only when there is no assignment, as in deassign and release. With no keyword, or
      // with neither part, the statement is kept opaque.
      std::optional<Node> a = node_of(pa.assignment());
      std::optional<Node> e = a ? std::nullopt : node_of(pa.target());
      if (!kw || (!a && !e)) return opaque_stmt();
      const ExprId x = a ? assignment(s, *a, std::nullopt) : expr_of(s, *e);
      return stmt(StmtKind::ProceduralAssign{x, kw->kind()}, at);
    }
    // Every other statement kind is kept by its names; `kept_stmt` tells whether it could hide a
    // declaration.
    default: return opaque_stmt();
  }
}

// A labeled block hands its label to `block`, so the label's symbol becomes the owner of the block
// scope. Any other labeled statement gets a Label symbol in `s` that points at the lowered
// statement. If the inner item was a declaration, `r` is nullopt and the label is not declared.
std::optional<StmtId> Lower::labeled_stmt(ScopeId s, const Node& node) {
  std::optional<Token> label = token(node, {K::IDENT});
  std::optional<Node> inner = nth_item(node, 0);
  // With no inner item, the label statement itself is kept by its names.
  if (!inner) return stmt(StmtKind::Opaque{opaque(node)}, span(node));
  if (label && inner->kind() == K::BLOCK) return block(s, *inner, label);
  std::optional<StmtId> r = body(s, *inner);
  if (label && r) declare(s, hir::SymbolKind::Label{*r}, name(*label));
  return r;
}

// The array expression is lowered in the outer scope `s` before the loop variables are declared,
// so names in it do not resolve to those variables. The variables are declared in a fresh Loop
// scope, and the body is lowered there.
StmtId Lower::foreach_stmt(ScopeId s, const Node& node, PackedSpan at) {
  std::optional<ast::ForeachHeader> header = view<ast::ForeachStmt>(node).header();
  std::optional<ast::Expr> array;
  if (header) array = header->array();
  // A missing header or array expression keeps the whole statement opaque.
  if (!array) return stmt(StmtKind::Opaque{opaque(node)}, at);
  const ScopeId loop = scope(s);
  const ExprId a = expr_of(s, array->syntax());
  for (const Token t : header->vars()) declare(loop, hir::SymbolKind::Variable{}, name(t));
  std::optional<StmtId> loop_body;
  if (std::optional<Node> c = nth_item(node, 0)) loop_body = body(loop, *c);
  return stmt(StmtKind::Foreach{loop_body, loop, a}, at);
}

StmtKind Lower::case_stmt(ScopeId s, const Node& node) {
  const auto c = view<ast::CaseStmt>(node);
  std::optional<Token> kw = c.keyword();
  std::optional<ExprId> sel;
  if (std::optional<ast::ParenExpr> paren = c.selector()) sel = selector(s, paren->syntax());
  std::vector<hir::CaseItem> items;
  // `case (x) matches` is recognised by a MATCHES_KW token written directly in the statement.
  const bool matches = token(node, {K::MATCHES_KW}).has_value();
  for (const ast::CaseItem item : c.items()) {
    // A pattern binds its `.v` for the item's guard and statement.
    std::optional<ScopeId> bound;
    // `bound` is reset for each item. `bind_patterns` opens at most one scope per item, shared by
    // all its labels. Labels and body are then lowered in that scope, and the scope is stored on
    // the CaseItem.
    if (matches)
      for (const ast::Expr e : item.labels()) bind_patterns(bound, s, e.syntax());
    const ScopeId in = bound.value_or(s);
    std::vector<ExprId> exprs;
    for (const ast::Expr e : item.labels()) exprs.push_back(expr_of(in, e.syntax()));
    List<ExprId> expr_list = list(exprs);
    std::optional<StmtId> st;
    if (std::optional<ast::Item> b = item.body()) st = body(in, b->syntax());
    items.push_back(hir::CaseItem{expr_list, st, bound});
  }
  // Text the grammar kept as written is appended after all parsed items. Each such piece becomes
  // an item with one opaque expression, no body and no scope, so when the two are mixed the list
  // order is not the source order.
  for (const Node& c : node.children())
    if (c.kind() == K::VERBATIM) items.push_back(hir::CaseItem{list(std::vector<ExprId>{opaque_expr(c)}), {}, {}});
  return StmtKind::Case{list(items), sel, kw ? kw->kind() : K::CASE_KW};
}

// nullopt when `within` is absent or binds nothing.
std::optional<ScopeId> Lower::pattern_scope(ScopeId s, std::optional<Node> within) {
  std::optional<ScopeId> b;
  if (within) bind_patterns(b, s, *within);
  return b;
}

// Walks every token from the first to the last of `within`, nested ones included. A name whose
// parent is a BIND_PATTERN declares a variable. The scope is opened at the first such name, so `b`
// stays nullopt when there is none. Calls that share `b` declare into the same scope.
void Lower::bind_patterns(std::optional<ScopeId>& b, ScopeId s, const Node& within) {
  std::optional<Token> last = within.last_token();
  for (std::optional<Token> t = within.first_token(); t; t = t->next_token()) {
    if (is_name(t->kind())) {
      std::optional<Node> p = t->parent();
      if (p && p->kind() == K::BIND_PATTERN) {
        if (!b) b = open(s, hir::ScopeKind::Block);
        declare(*b, hir::SymbolKind::Variable{}, name(*t));
      }
    }
    if (*t == *last) break;
  }
}

// The block scope is opened before the label is declared. The label's symbol goes into the
// enclosing `s` and becomes the scope's owner. Declarations among the children land in `b`;
// statements are collected in order. Only a `fork` block records its closing keyword's kind as
// `join`; a begin block keeps nullopt.
StmtId Lower::block(ScopeId s, const Node& node, std::optional<Token> label) {
  const PackedSpan at = span(node);
  const ScopeId b = open(s, hir::ScopeKind::Block);
  if (!label) label = block_label(node);
  if (label) hir_.scopes[hir::index(b)].owner = declare(s, hir::SymbolKind::Block{b}, name(*label));
  std::vector<StmtId> stmts;
  for (const Node& c : node.children())
    if (is_item(c.kind()))
      if (std::optional<StmtId> st = body(b, c)) stmts.push_back(*st);
  std::optional<SyntaxKind> join;
  const auto v = view<ast::Block>(node);
  std::optional<Token> opener = v.keyword();
  if (opener && opener->kind() == K::FORK_KW)
    if (std::optional<Token> closer = v.end_kw()) join = closer->kind();
  return stmt(StmtKind::Block{list(stmts), b, join}, at);
}

// The left side, the operator and the right side must all be present, or the node is kept as an
// opaque expression. The assignment's own delay, event or repeat control wins over `outer`. The
// chosen timing is stored once, flagged on the expression, and linked to it in
// `assignment_timings`. The left side is lowered before the right, so its id is lower.
ExprId Lower::assignment(ScopeId s, const Node& node, hir::Opt<hir::TimingId> outer) {
  std::optional<Node> lhs = first_expr(node);
  std::optional<Token> op = token(node, facts::STATEMENT_ASSIGNMENT_OPERATORS);
  std::optional<Node> rhs = nth_expr(node, 1);
  if (!lhs || !op || !rhs) return opaque_expr(node);
  const PackedSpan at = span(node);
  std::optional<Timing> own =
      timing(s, child(node, K::DELAY_CONTROL), child(node, K::EVENT_CONTROL), child(node, K::REPEAT_CONTROL));
  const ExprId l = expr_of(s, *lhs);
  const ExprId r = expr_of(s, *rhs);
  const hir::Opt<hir::TimingId> timing = own ? hold(*own) : outer;
  const ExprId id = expr(ExprKind::Assignment{l, r, op->kind(), timing.has_value()}, at);
  if (timing) hir_.assignment_timings.push_back({id, *timing});
  return id;
}

// Sorts the header's pieces by the number of semicolons seen before them. For `for (i = 0; i < n;
// i++)`: `i = 0` is seen at count 0 and becomes init, `i < n` at count 1 becomes cond, and `i++`
// at count 2 becomes step. A VAR_DECL declares into the loop scope `h` and adds no init
// expression.
std::pair<hir::For, ScopeId> Lower::for_header(ScopeId s, const Node& paren) {
  const ScopeId h = open(s, hir::ScopeKind::Loop);
  std::vector<ExprId> init, step;
  std::optional<ExprId> cond;
  int semicolons = 0;
  for (const auto& e : paren.children_with_tokens()) {
    if (e.is_token()) {
      semicolons += e.kind() == K::SEMICOLON;
      continue;
    }
    const Node n = *e.as_node();
    ExprId x;
    if (n.kind() == K::VAR_DECL) {
      var_decl(h, n);
      continue;
    }
    if (n.kind() == K::ASSIGNMENT) x = assignment(h, n, std::nullopt);
    else if (is_expr(n.kind())) x = expr_of(h, n);
    else x = opaque_expr(n);
    if (semicolons == 0) init.push_back(x);
    else if (semicolons == 1) cond = x;
    else step.push_back(x);
  }
  List<ExprId> init_list = list(init);
  List<ExprId> step_list = list(step);
  return {hir::For{init_list, step_list, cond}, h};
}

// A parenthesis with no inner expression gives an opaque expression spanning the parenthesis.
ExprId Lower::selector(ScopeId s, const Node& paren) {
  if (std::optional<ExprId> e = paren_inner(s, paren)) return *e;
  return expr(ExprKind::Opaque{}, span(paren));
}

// With no parenthesis at all, the opaque condition spans the parent statement.
ExprId Lower::condition(ScopeId s, std::optional<Node> paren, const Node& parent) {
  if (paren) return selector(s, *paren);
  return expr(ExprKind::Opaque{}, span(parent));
}

// Only one control is used, in this priority: delay, then event, then repeat. For repeat, the
// events are kept only when the inner control lowers to an event list; a `@*` there leaves the
// event list empty.
std::optional<Timing> Lower::timing(ScopeId s, std::optional<Node> delay_control, std::optional<Node> event_control,
                                    std::optional<Node> repeat) {
  if (delay_control) return delay(s, *delay_control);
  if (event_control) return event(s, *event_control);
  if (!repeat) return std::nullopt;
  const auto r = view<ast::RepeatControl>(*repeat);
  const ExprId count = condition(s, node_of(r.count()), *repeat);
  List<hir::Event> events;
  if (std::optional<ast::EventControl> e = r.event())
    if (Timing t = event(s, e->syntax()); const Timing::Events* ev = t.as<Timing::Events>()) events = ev->events;
  return Timing::Repeat{events, count};
}

// A missing delay value gives an opaque expression spanning the control; a missing `#` token falls
// back to HASH.
Timing Lower::delay(ScopeId s, const Node& control) {
  const auto d = view<ast::DelayControl>(control);
  std::optional<Token> op = d.hash();
  std::optional<ast::Expr> e = d.value();
  const ExprId x = e ? expr_of(s, e->syntax()) : opaque_expr(control);
  return Timing::Delay{x, op ? op->kind() : K::HASH};
}

// `@e` gives one event with no edge and no guard. Inside parentheses, an edge keyword waits for
// the next expression, `iff` makes the next expression the guard of the last event, and a `*`
// makes the whole control Star. `@(posedge clk iff en or negedge rst)` gives {clk, posedge, iff
// en} and {rst, negedge}; the `or` token is passed over.
Timing Lower::event(ScopeId s, const Node& control) {
  const auto ec = view<ast::EventControl>(control);
  if (ec.star()) return Timing::Star{};
  std::optional<Node> e = node_of(ec.expr());
  if (!e) return Timing::Events{};
  if (e->kind() != K::PAREN_EXPR) {
    const ExprId x = expr_of(s, *e);
    return Timing::Events{list(std::vector<hir::Event>{hir::Event{std::nullopt, x, std::nullopt}})};
  }
  std::vector<hir::Event> events;
  std::optional<SyntaxKind> edge;
  bool iff = false;
  for (const auto& el : e->children_with_tokens()) {
    const SyntaxKind k = el.kind();
    if (el.is_token()) {
      if (k == K::POSEDGE_KW || k == K::NEGEDGE_KW || k == K::EDGE_KW) edge = k;
      else if (k == K::IFF_KW) iff = true;
      else if (k == K::STAR) return Timing::Star{};
      continue;
    }
    const Node n = *el.as_node();
    const ExprId x = is_type_or_expr(k) ? type_or_expr(s, n) : opaque_expr(n);
    if (iff && !events.empty()) {
      events.back().iff = x;
      iff = false;
      continue;
    }
    // After pushing, a pending `iff` is cleared only if earlier events exist. When the pushed
    // event is the first, the flag stays set, and the next expression becomes that event's guard.
    const bool was_empty = events.empty();
    events.push_back(hir::Event{std::nullopt, x, edge});
    edge.reset();
    if (!was_empty) iff = false;
  }
  return Timing::Events{list(events)};
}

}  // namespace vemra_sema::lower
