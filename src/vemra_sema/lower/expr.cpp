// Expressions: one record per expression node, appended after its
// operands; a shape not taken apart becomes an opaque expression holding
// the identifiers written inside it.
#include "vemra_sema/lower/context.hpp"

namespace vemra_sema::lower {

using hir::ExprKind;


namespace {

constexpr std::initializer_list<SyntaxKind> NAME_TOKENS = {
    K::IDENT,    K::ESCAPED_IDENT, K::SYSTEM_IDENT, K::THIS_KW,     K::SUPER_KW,    K::NEW_KW,      K::NULL_KW,
    K::DOLLAR,   K::DEFAULT_KW,    K::VOID_KW,      K::BIT_KW,      K::LOGIC_KW,    K::REG_KW,      K::BYTE_KW,
    K::SHORTINT_KW, K::INT_KW,     K::LONGINT_KW,   K::INTEGER_KW,  K::TIME_KW,     K::REAL_KW,     K::SHORTREAL_KW,
    K::REALTIME_KW, K::STRING_KW,  K::SIGNED_KW,    K::UNSIGNED_KW};

constexpr std::initializer_list<SyntaxKind> UNARY_OPS = {
    K::PLUS, K::MINUS, K::BANG, K::TILDE, K::AMP, K::TILDE_AMP, K::PIPE, K::TILDE_PIPE, K::CARET, K::TILDE_CARET,
    K::CARET_TILDE, K::PLUS_PLUS, K::MINUS_MINUS};

constexpr std::initializer_list<SyntaxKind> BINARY_OPS = {
    K::PLUS,    K::MINUS,      K::STAR,   K::SLASH,  K::PERCENT,        K::STAR_STAR,        K::EQ_EQ,
    K::BANG_EQ, K::EQ_EQ_EQ,   K::BANG_EQ_EQ,        K::EQ_EQ_QUESTION, K::BANG_EQ_QUESTION, K::AMP_AMP,
    K::PIPE_PIPE, K::MINUS_GT, K::LT_MINUS_GT,       K::LT,             K::LT_EQ,            K::GT,
    K::GT_EQ,   K::AMP,        K::PIPE,   K::CARET,  K::CARET_TILDE,    K::TILDE_CARET,      K::GT_GT,
    K::LT_LT,   K::GT_GT_GT,   K::LT_LT_LT,          K::MATCHES_KW,     K::AMP_AMP_AMP};

constexpr std::initializer_list<SyntaxKind> MEMBER_TOKENS = {K::IDENT, K::ESCAPED_IDENT, K::NEW_KW};

// The n-th child node of any kind, when `ok` accepts its kind.
template <class Pred>
std::optional<Node> nth_node_if(const Node& n, size_t i, Pred ok) {
  for (const Node& c : n.children())
    if (i-- == 0) return ok(c.kind()) ? std::optional<Node>(c) : std::nullopt;
  return std::nullopt;
}

}  // namespace

ExprId Lower::expr_of(ScopeId s, const Node& node) {
  if (node.kind() == K::PAREN_EXPR) {
    if (std::optional<ExprId> inner = paren_inner(s, node)) return *inner;
    return expr(ExprKind::Opaque{}, span(node));
  }
  return expr_kind_of(s, node, span(node));
}

ExprId Lower::expr_kind_of(ScopeId s, const Node& node, Span at) {
  auto sub = [&](const Node& n) { return expr_of(s, n); };
  auto opaque_here = [&] { return expr(ExprKind::Opaque{opaque(node)}, at); };
  switch (node.kind()) {
    case K::LITERAL_EXPR: {
      if (child(node, K::MACRO_CALL)) return opaque_here();
      std::string text;
      for (std::optional<Token> t = node.first_token(), last = node.last_token(); t; t = t->next_token()) {
        if (!is_trivia(t->kind())) text += t->text();
        if (*t == *last) break;
      }
      return expr(ExprKind::Literal{intern(text)}, at);
    }
    case K::NAME_REF: {
      std::optional<Token> t = token(node, NAME_TOKENS);
      if (!t) return opaque_here();
      if (is_ident(t->kind())) return expr(ExprKind::Name{name(*t).text}, at);
      if (t->kind() == K::SYSTEM_IDENT) return expr(ExprKind::System{intern(t->text())}, at);
      return expr(ExprKind::Keyword{t->kind()}, at);
    }
    case K::UNARY_EXPR:
    case K::POSTFIX_EXPR: {
      const bool postfix = node.kind() == K::POSTFIX_EXPR;
      std::optional<Token> op = postfix ? token(node, {K::PLUS_PLUS, K::MINUS_MINUS}) : token(node, UNARY_OPS);
      std::optional<Node> operand = nth_expr(node, 0);
      if (!op || !operand) return opaque_here();
      const ExprId x = sub(*operand);
      if (postfix) return expr(ExprKind::Postfix{x, op->kind()}, at);
      return expr(ExprKind::Unary{x, op->kind()}, at);
    }
    case K::BIN_EXPR: {
      std::optional<Node> lhs = nth_expr(node, 0), rhs = nth_expr(node, 1);
      std::optional<Token> op = token(node, BINARY_OPS);
      if (!lhs || !op || !rhs) return opaque_here();
      const ExprId l = sub(*lhs);
      const ExprId r = sub(*rhs);
      return expr(ExprKind::Binary{l, r, op->kind()}, at);
    }
    case K::TERNARY_EXPR: {
      std::optional<Node> c = nth_expr(node, 0), a = nth_expr(node, 1), b = nth_expr(node, 2);
      if (!c || !a || !b) return opaque_here();
      const ExprId cond = sub(*c);
      const ExprId then = sub(*a);
      return expr(ExprKind::Conditional{cond, then, sub(*b)}, at);
    }
    case K::FIELD_EXPR:
    case K::SCOPE_EXPR: {
      std::optional<Node> base = nth_expr(node, 0);
      std::optional<Token> member = token(node, MEMBER_TOKENS);
      if (!base || !member) return opaque_here();
      const ExprId b = sub(*base);
      const Name n = name(*member);
      if (node.kind() == K::FIELD_EXPR) return expr(ExprKind::Member{hold(n), b}, at);
      return expr(ExprKind::Scoped{hold(n), b}, at);
    }
    case K::INDEX_EXPR: {
      std::optional<Node> base = nth_expr(node, 0), index = nth_expr(node, 1);
      if (!base || !index) return opaque_here();
      const ExprId b = sub(*base);
      const ExprId i = sub(*index);
      std::optional<Token> op = token(node, {K::COLON, K::PLUS_COLON, K::MINUS_COLON});
      std::optional<Node> bound = nth_expr(node, 2);
      if (op && bound) return expr(ExprKind::Select{b, i, sub(*bound), op->kind()}, at);
      return expr(ExprKind::Select{b, i, std::nullopt, K::COLON}, at);
    }
    case K::CALL_EXPR: {
      std::optional<Node> callee = nth_expr(node, 0);
      if (child(node, K::WITH_CLAUSE) || !callee) return opaque_here();
      const ExprId c = sub(*callee);
      List<hir::Arg> a;
      if (std::optional<Node> list_node = child(node, K::ARG_LIST)) a = args(s, *list_node);
      return expr(ExprKind::Call{a, c}, at);
    }
    case K::CAST_EXPR: {
      std::optional<Node> target = nth_node_if(node, 0, is_expr);
      std::optional<Node> paren = nth_node_if(node, 1, [](SyntaxKind k) { return k == K::PAREN_EXPR; });
      if (!target || !paren) return opaque_here();
      const ExprId t = sub(*target);
      std::optional<ExprId> operand = paren_inner(s, *paren);
      if (!operand) operand = expr(ExprKind::Opaque{}, span(*paren));
      return expr(ExprKind::Cast{t, *operand}, at);
    }
    case K::CONCAT_EXPR: {
      std::vector<ExprId> items;
      for (const Node& c : node.children())
        if (is_expr(c.kind())) items.push_back(sub(c));
      return expr(ExprKind::Concat{list(items)}, at);
    }
    case K::REPLICATION_EXPR: {
      std::optional<Node> count = nth_node_if(node, 0, is_expr);
      std::optional<Node> operand = nth_node_if(node, 1, [](SyntaxKind k) { return k == K::CONCAT_EXPR; });
      if (!count || !operand) return opaque_here();
      const ExprId c = sub(*count);
      return expr(ExprKind::Replication{c, sub(*operand)}, at);
    }
    case K::STREAM_EXPR: {
      auto view = ast::StreamExpr::cast(node);
      std::optional<Token> dir = token(node, {K::LT_LT, K::GT_GT});
      std::optional<ast::ConcatExpr> concat = view->concat();
      if (!dir || !concat) return opaque_here();
      std::optional<ExprId> size;
      if (auto slice = view->slice()) size = type_or_expr(s, slice->syntax());
      const ExprId operand = sub(concat->syntax());
      return expr(ExprKind::Stream{size, operand, dir->kind()}, at);
    }
    case K::ASSIGNMENT_PATTERN: {
      std::optional<ExprId> ty;
      if (std::optional<Node> t = nth_expr(node, 0)) ty = sub(*t);
      std::vector<hir::PatternItem> items;
      for (const Node& c : node.children()) {
        if (c.kind() != K::PATTERN_ITEM) continue;
        auto item = ast::PatternItem::cast(c);
        std::optional<ExprId> key;
        if (auto k = item->key()) key = sub(k->syntax());
        auto v = item->value();
        items.push_back(hir::PatternItem{key, v ? sub(v->syntax()) : opaque_expr(c)});
      }
      return expr(ExprKind::Pattern{list(items), ty}, at);
    }
    case K::INSIDE_EXPR: {
      std::optional<Node> e = nth_expr(node, 0);
      if (!e) return opaque_here();
      const ExprId x = sub(*e);
      std::vector<ExprId> set;
      if (std::optional<Node> range_list = child(node, K::RANGE_LIST))
        for (const Node& c : range_list->children())
          if (is_expr(c.kind())) set.push_back(sub(c));
      return expr(ExprKind::Inside{x, list(set)}, at);
    }
    case K::TAGGED_EXPR: {
      std::optional<Token> member = token(node, {K::IDENT, K::ESCAPED_IDENT});
      if (!member) return opaque_here();
      const Name n = name(*member);
      std::optional<ExprId> value;
      if (std::optional<Node> v = nth_expr(node, 0)) value = sub(*v);
      return expr(ExprKind::Tagged{hold(n), value}, at);
    }
    case K::TYPE_REFERENCE:
      return expr(ExprKind::Type{type(data_type(s, node))}, at);
    default:
      return opaque_here();
  }
}

ExprId Lower::opaque_expr(const Node& node) { return expr(ExprKind::Opaque{opaque(node)}, span(node)); }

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
  if (is_type_or_expr(only->kind())) return type_or_expr(s, *only);
  if (only->kind() == K::ASSIGNMENT) return assignment(s, *only, std::nullopt);
  return opaque_expr(*only);
}

ExprId Lower::type_or_expr(ScopeId s, const Node& node) {
  if (is_expr(node.kind())) return expr_of(s, node);
  const Span at = span(node);
  return expr(ExprKind::Type{type(data_type(s, node))}, at);
}

}  // namespace vemra_sema::lower
