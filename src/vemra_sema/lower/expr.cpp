// Expressions: one record per expression node, appended after its
// operands; a shape not taken apart becomes an opaque expression holding
// the identifiers written inside it.
#include <array>

#include "vemra_sema/lower/context.hpp"

namespace vemra_sema::lower {

using hir::ExprKind;

namespace {

// Sets rather than lists: a kind is one bit test, not a search of the list
// for every token of the node.
constexpr vemra_syntax::kind::KindSet MEMBER_TOKENS{K::IDENT, K::ESCAPED_IDENT, K::NEW_KW};
// The tokens that turn an index into a part-select (`:`, `+:`, `-:`); `select` keeps a third
// operand as a range bound only when one of these is present.
constexpr vemra_syntax::kind::KindSet RANGE_OPS{K::COLON, K::PLUS_COLON, K::MINUS_COLON};

// The n-th child node of any kind, when `ok` accepts its kind.
template <class Pred>
std::optional<Node> nth_node_if(const Node& n, size_t i, Pred ok) {
  // Every child node counts toward `i`, accepted or not, and only the i-th is tested: if its kind
  // fails `ok`, the result is empty rather than a later match. For example, `cast` asks for node 1
  // to be a PAREN_EXPR, and a cast whose second node is anything else lowers as opaque.
  for (const Node& c : n.children())
    if (i-- == 0) return ok(c.kind()) ? std::optional<Node>(c) : std::nullopt;
  return std::nullopt;
}

}  // namespace

// Parentheses get no record of their own, so `(a)` yields the same record as `a`; empty `()`
// becomes an opaque expression with no names.
ExprId Lower::expr_of(ScopeId s, const Node& node) {
  if (node.kind() == K::PAREN_EXPR) {
    if (std::optional<ExprId> inner = paren_inner(s, node)) return *inner;
    return expr(ExprKind::Opaque{}, span(node));
  }
  return expr_kind_of(s, node, span(node));
}

namespace {

// One lowering per expression kind: the record of a node of that kind, or an
// opaque expression when the node lacks a part the record needs. `at` is the
// node's span.
using Form = ExprId (*)(Lower& lo, ScopeId s, const Node& node, PackedSpan at);

// Unlike the bare Opaque{} used for empty parentheses, this keeps the identifiers written inside
// the node via `opaque`.
ExprId opaque_at(Lower& lo, const Node& node, PackedSpan at) { return lo.expr(ExprKind::Opaque{lo.opaque(node)}, at); }

ExprId literal(Lower& lo, ScopeId, const Node& node, PackedSpan at) {
  // A literal containing a macro call is kept whole as opaque, so the names in it survive.
  if (child(node, K::MACRO_CALL)) return opaque_at(lo, node, at);
  // Most literals are one token, whose text is taken as it lies; only a
  // literal of several tokens is joined into a copy.
  const uint32_t end = node.range().end;
  std::string_view one;
  std::string joined;
  uint32_t count = 0;
  // `next_token` walks past the node's end, so the loop stops at the first token at or beyond
  // `range().end`. Trivia between tokens is skipped, so two tokens "a" and "b" join as "ab" with
  // no space.
  for (std::optional<Token> t = node.first_token(); t && t->offset() < end; t = t->next_token()) {
    if (is_trivia(t->kind())) continue;
    if (count == 0) {
      one = t->text();
    } else {
      // On the second significant token, the first is copied into `joined` before appending; a
      // one-token literal never allocates.
      if (count == 1) joined.assign(one);
      joined += t->text();
    }
    ++count;
  }
  return lo.expr(ExprKind::Literal{lo.intern(count > 1 ? std::string_view(joined) : one)}, at);
}

ExprId name_ref(Lower& lo, ScopeId, const Node& node, PackedSpan at) {
  // Three outcomes: an identifier becomes a Name, a system identifier a System, and any other
  // reference token a Keyword that keeps only its kind.
  std::optional<Token> t = token(node, facts::REFERENCE_TOKENS);
  if (!t) return opaque_at(lo, node, at);
  // The name's own span is the expression's: only its text is kept.
  if (is_name(t->kind())) return lo.expr(ExprKind::Name{lo.intern(facts::name_key(t->text()))}, at);
  if (t->kind() == K::SYSTEM_IDENT) return lo.expr(ExprKind::System{lo.intern(t->text())}, at);
  return lo.expr(ExprKind::Keyword{t->kind()}, at);
}

ExprId unary(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  std::optional<Token> op = token(node, facts::UNARY_OPERATORS);
  std::optional<Node> operand = nth_expr(node, 0);
  // Both the operator and the operand must be present, or the whole node is opaque and keeps its
  // names.
  if (!op || !operand) return opaque_at(lo, node, at);
  return lo.expr(ExprKind::Unary{lo.expr_of(s, *operand), op->kind()}, at);
}

ExprId postfix(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  std::optional<Token> op = token(node, {K::PLUS_PLUS, K::MINUS_MINUS});
  std::optional<Node> operand = nth_expr(node, 0);
  if (!op || !operand) return opaque_at(lo, node, at);
  return lo.expr(ExprKind::Postfix{lo.expr_of(s, *operand), op->kind()}, at);
}

ExprId binary(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  std::optional<Node> lhs = nth_expr(node, 0), rhs = nth_expr(node, 1);
  std::optional<Token> op = token(node, facts::BINARY_OPERATORS);
  if (!lhs || !op || !rhs) return opaque_at(lo, node, at);
  // The left operand is lowered before the right, so their records are appended in source order,
  // both ahead of the binary record.
  const ExprId l = lo.expr_of(s, *lhs);
  const ExprId r = lo.expr_of(s, *rhs);
  return lo.expr(ExprKind::Binary{l, r, op->kind()}, at);
}

ExprId ternary(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  std::optional<Node> c = nth_expr(node, 0), a = nth_expr(node, 1), b = nth_expr(node, 2);
  if (!c || !a || !b) return opaque_at(lo, node, at);
  const ExprId cond = lo.expr_of(s, *c);
  const ExprId then = lo.expr_of(s, *a);
  // The else-operand is lowered inside the braced initializer, which C++ evaluates after `cond`
  // and `then`, keeping source order.
  return lo.expr(ExprKind::Conditional{cond, then, lo.expr_of(s, *b)}, at);
}

// A member after `.` (FIELD_EXPR) or `::` (SCOPE_EXPR).
ExprId member(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  // The base must be an expression and the member an identifier or `new`; otherwise the node is
  // opaque.
  std::optional<Node> base = nth_expr(node, 0);
  std::optional<Token> member = token(node, MEMBER_TOKENS);
  if (!base || !member) return opaque_at(lo, node, at);
  const ExprId b = lo.expr_of(s, *base);
  const Name n = lo.name(*member);
  // Only FIELD_EXPR gives a Member; SCOPE_EXPR, the other kind dispatched here, gives Scoped.
  if (node.kind() == K::FIELD_EXPR) return lo.expr(ExprKind::Member{lo.hold(n), b}, at);
  return lo.expr(ExprKind::Scoped{lo.hold(n), b}, at);
}

ExprId select(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  std::optional<Node> base = nth_expr(node, 0), index = nth_expr(node, 1);
  if (!base || !index) return opaque_at(lo, node, at);
  const ExprId b = lo.expr_of(s, *base);
  const ExprId i = lo.expr_of(s, *index);
  std::optional<Token> op = token(node, RANGE_OPS);
  std::optional<Node> bound = nth_expr(node, 2);
  // A bound is kept only with a range operator: `a[7:0]` gives Select{a, 7, Range{0, COLON}},
  // while `a[i]` gives Select{a, i, none}.
  if (op && bound) {
    const ExprId second = lo.expr_of(s, *bound);
    return lo.expr(ExprKind::Select{b, i, lo.hold(hir::Range{second, op->kind()})}, at);
  }
  return lo.expr(ExprKind::Select{b, i, std::nullopt}, at);
}

ExprId call(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  std::optional<Node> callee = nth_expr(node, 0);
  // A call with a `with` clause is opaque as a whole. A call without an argument list gets an
  // empty list.
  if (child(node, K::WITH_CLAUSE) || !callee) return opaque_at(lo, node, at);
  const ExprId c = lo.expr_of(s, *callee);
  List<hir::Arg> a;
  if (std::optional<Node> list_node = child(node, K::ARG_LIST)) a = lo.args(s, *list_node);
  return lo.expr(ExprKind::Call{a, c}, at);
}

ExprId cast(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  // The first child node must be the cast target, an expression, and the second the parenthesized
  // operand.
  std::optional<Node> target = nth_node_if(node, 0, is_expr);
  std::optional<Node> paren = nth_node_if(node, 1, [](SyntaxKind k) { return k == K::PAREN_EXPR; });
  if (!target || !paren) return opaque_at(lo, node, at);
  const ExprId t = lo.expr_of(s, *target);
  std::optional<ExprId> operand = lo.paren_inner(s, *paren);
  // Empty parentheses give `paren_inner` no result, so an opaque operand spanning the parentheses
  // stands in.
  if (!operand) operand = lo.expr(ExprKind::Opaque{}, lo.span(*paren));
  return lo.expr(ExprKind::Cast{t, *operand}, at);
}

ExprId concat(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  std::vector<ExprId> items;
  for (const Node& c : node.children())
    if (is_expr(c.kind())) items.push_back(lo.expr_of(s, c));
  return lo.expr(ExprKind::Concat{lo.list(items)}, at);
}

ExprId replication(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  std::optional<Node> count = nth_node_if(node, 0, is_expr);
  // The replicated operand must be the second child node and a concatenation; otherwise the node
  // is opaque.
  std::optional<Node> operand = nth_node_if(node, 1, [](SyntaxKind k) { return k == K::CONCAT_EXPR; });
  if (!count || !operand) return opaque_at(lo, node, at);
  const ExprId c = lo.expr_of(s, *count);
  return lo.expr(ExprKind::Replication{c, lo.expr_of(s, *operand)}, at);
}

ExprId stream(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  // FORM_OF routes only STREAM_EXPR nodes here, and `view` is dereferenced on that basis.
  auto view = ast::StreamExpr::cast(node);
  std::optional<Token> dir = token(node, {K::LT_LT, K::GT_GT});
  std::optional<ast::ConcatExpr> concat = view->concat();
  if (!dir || !concat) return opaque_at(lo, node, at);
  std::optional<ExprId> size;
  // The slice size may be written as a type or as an expression, so it goes through
  // `type_or_expr`.
  if (auto slice = view->slice()) size = lo.type_or_expr(s, slice->syntax());
  const ExprId operand = lo.expr_of(s, concat->syntax());
  return lo.expr(ExprKind::Stream{size, operand, dir->kind()}, at);
}

ExprId pattern(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  std::optional<ExprId> ty;
  // The first expression child, if any, becomes the pattern's type.
  if (std::optional<Node> t = nth_expr(node, 0)) ty = lo.expr_of(s, *t);
  std::vector<hir::PatternItem> items;
  for (const Node& c : node.children()) {
    if (c.kind() != K::PATTERN_ITEM) continue;
    auto item = ast::PatternItem::cast(c);
    std::optional<ExprId> key;
    if (auto k = item->key()) key = lo.expr_of(s, k->syntax());
    auto v = item->value();
    // An item without a value still yields an entry: an opaque expression over the item keeps its
    // names.
    items.push_back(hir::PatternItem{key, v ? lo.expr_of(s, v->syntax()) : lo.opaque_expr(c)});
  }
  return lo.expr(ExprKind::Pattern{lo.list(items), ty}, at);
}

ExprId inside(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  std::optional<Node> e = nth_expr(node, 0);
  if (!e) return opaque_at(lo, node, at);
  const ExprId x = lo.expr_of(s, *e);
  std::vector<ExprId> set;
  // Without a range list the set is empty, but the tested expression is still lowered.
  if (std::optional<Node> range_list = child(node, K::RANGE_LIST))
    for (const Node& c : range_list->children())
      if (is_expr(c.kind())) set.push_back(lo.expr_of(s, c));
  return lo.expr(ExprKind::Inside{x, lo.list(set)}, at);
}

ExprId tagged(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  // A tag without a name is opaque; a tag without a value keeps an empty value.
  std::optional<Token> member = token(node, facts::NAME_TOKENS);
  if (!member) return opaque_at(lo, node, at);
  const Name n = lo.name(*member);
  std::optional<ExprId> value;
  if (std::optional<Node> v = nth_expr(node, 0)) value = lo.expr_of(s, *v);
  return lo.expr(ExprKind::Tagged{lo.hold(n), value}, at);
}

ExprId type_reference(Lower& lo, ScopeId s, const Node& node, PackedSpan at) {
  // The node is lowered as a data type and wrapped in a Type expression.
  return lo.expr(ExprKind::Type{lo.type(lo.data_type(s, node))}, at);
}

// The kinds taken apart; every other kind lowers to an opaque expression.
constexpr std::pair<SyntaxKind, Form> FORMS[] = {
    {K::LITERAL_EXPR, literal},
    {K::NAME_REF, name_ref},
    {K::UNARY_EXPR, unary},
    {K::POSTFIX_EXPR, postfix},
    {K::BIN_EXPR, binary},
    {K::TERNARY_EXPR, ternary},
    {K::FIELD_EXPR, member},
    {K::SCOPE_EXPR, member},
    {K::INDEX_EXPR, select},
    {K::CALL_EXPR, call},
    {K::CAST_EXPR, cast},
    {K::CONCAT_EXPR, concat},
    {K::REPLICATION_EXPR, replication},
    {K::STREAM_EXPR, stream},
    {K::ASSIGNMENT_PATTERN, pattern},
    {K::INSIDE_EXPR, inside},
    {K::TAGGED_EXPR, tagged},
    {K::TYPE_REFERENCE, type_reference},
};

// FORMS by kind: one load per expression.
constexpr auto FORM_OF = [] {
  // Sized by the raw value of LAST; slots left unset in FORMS stay null and mean opaque.
  std::array<Form, vemra_syntax::kind::raw(SyntaxKind::LAST)> by_kind{};
  for (const auto& [kind, form] : FORMS) by_kind[vemra_syntax::kind::raw(kind)] = form;
  return by_kind;
}();

}  // namespace

ExprId Lower::expr_kind_of(ScopeId s, const Node& node, PackedSpan at) {
  // A null slot lowers the node as opaque, keeping its names.
  if (Form form = FORM_OF[vemra_syntax::kind::raw(node.kind())]) return form(*this, s, node, at);
  return opaque_at(*this, node, at);
}

ExprId Lower::opaque_expr(const Node& node) { return expr(ExprKind::Opaque{opaque(node)}, span(node)); }

// `()` yields nothing, `(a)` yields a's own record, `(a, b)` is opaque as a whole, and a stray
// token beside the parentheses also makes it opaque.
std::optional<ExprId> Lower::paren_inner(ScopeId s, const Node& paren) {
  bool clean = true;
  std::optional<Node> only;
  size_t nodes = 0;
  for (const auto& e : paren.children_with_tokens()) {
    if (e.is_token()) {
      const SyntaxKind k = e.kind();
      clean &= is_trivia(k) || k == K::L_PAREN || k == K::R_PAREN;
    } else if (nodes++ == 0) {
      only = e.as_node();
    }
  }
  if (nodes == 0) {
    if (clean) return std::nullopt;
    return opaque_expr(paren);
  }
  if (nodes > 1 || !clean) return opaque_expr(paren);
  // A type or expression goes through `type_or_expr`, an assignment is lowered with no delay, and
  // any other node is opaque at its own span.
  if (is_type_or_expr(only->kind())) return type_or_expr(s, *only);
  if (only->kind() == K::ASSIGNMENT) return assignment(s, *only, std::nullopt);
  return opaque_expr(*only);
}

ExprId Lower::type_or_expr(ScopeId s, const Node& node) {
  // Expressions go through `expr_of`, so parentheses are unwrapped here too; any other node is
  // lowered as a data type.
  if (is_expr(node.kind())) return expr_of(s, node);
  const PackedSpan at = span(node);
  return expr(ExprKind::Type{type(data_type(s, node))}, at);
}

}  // namespace vemra_sema::lower
