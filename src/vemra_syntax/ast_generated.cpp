#include "vemra_syntax/ast_generated.hpp"

namespace vemra_syntax::ast {
inline namespace generated {

#define VIEW(name, kind) static_assert(AstNode<name>);
#include "vemra_syntax/ast_views.def"
static_assert(AstNode<Item> && AstNode<Expr> && AstNode<DataType> && AstNode<TypeOrExpr>);

namespace {

template <typename Variant>
const SyntaxNode& syntax_of(const Variant& v) {
  return std::visit([](const auto& view) -> const SyntaxNode& { return view.syntax(); }, v);
}

}  // namespace

bool Item::can_cast(SyntaxKind kind) {
  switch (kind) {
#define ITEM(name) case name::KIND:
#include "vemra_syntax/ast_views.def"
    return true;
    default:
      return false;
  }
}

std::optional<Item> Item::cast(const SyntaxNode& node) {
  switch (node.kind()) {
#define ITEM(name) \
  case name::KIND: \
    return Item(Variant(std::in_place_type<name>, name(node)));
#include "vemra_syntax/ast_views.def"
    default:
      return std::nullopt;
  }
}

const SyntaxNode& Item::syntax() const { return syntax_of(v_); }

bool Expr::can_cast(SyntaxKind kind) {
  switch (kind) {
#define EXPR(name) case name::KIND:
#include "vemra_syntax/ast_views.def"
    return true;
    default:
      return false;
  }
}

std::optional<Expr> Expr::cast(const SyntaxNode& node) {
  switch (node.kind()) {
#define EXPR(name) \
  case name::KIND: \
    return Expr(Variant(std::in_place_type<name>, name(node)));
#include "vemra_syntax/ast_views.def"
    default:
      return std::nullopt;
  }
}

const SyntaxNode& Expr::syntax() const { return syntax_of(v_); }

bool DataType::can_cast(SyntaxKind kind) {
  switch (kind) {
#define DATA_TYPE(name) case name::KIND:
#include "vemra_syntax/ast_views.def"
    return true;
    default:
      return false;
  }
}

std::optional<DataType> DataType::cast(const SyntaxNode& node) {
  switch (node.kind()) {
#define DATA_TYPE(name) \
  case name::KIND:      \
    return DataType(Variant(std::in_place_type<name>, name(node)));
#include "vemra_syntax/ast_views.def"
    default:
      return std::nullopt;
  }
}

const SyntaxNode& DataType::syntax() const { return syntax_of(v_); }

std::optional<TypeOrExpr> TypeOrExpr::cast(const SyntaxNode& node) {
  // Expressions first: a TYPE_REFERENCE is one.
  if (auto e = Expr::cast(node)) return TypeOrExpr(Variant(std::move(*e)));
  if (auto t = DataType::cast(node)) return TypeOrExpr(Variant(std::move(*t)));
  return std::nullopt;
}

const SyntaxNode& TypeOrExpr::syntax() const { return syntax_of(v_); }

std::optional<Item> ImmediateAssertion::pass() const {
  for (const SyntaxElement& e : syntax().children_with_tokens()) {
    if (e.is_token()) {
      if (e.kind() == SyntaxKind::ELSE_KW) return std::nullopt;
    } else if (auto item = Item::cast(*e.as_node())) {
      return item;
    }
  }
  return std::nullopt;
}

std::optional<Item> ImmediateAssertion::fail() const {
  bool after_else = false;
  for (const SyntaxElement& e : syntax().children_with_tokens()) {
    if (e.is_token()) {
      after_else = after_else || e.kind() == SyntaxKind::ELSE_KW;
    } else if (after_else) {
      if (auto item = Item::cast(*e.as_node())) return item;
    }
  }
  return std::nullopt;
}

std::optional<Expr> PatternItem::key() const {
  AstChildren<Expr> exprs(syntax());
  auto first = exprs.next();
  if (first && exprs.next()) return first;
  return std::nullopt;
}

std::optional<Expr> PatternItem::value() const {
  std::optional<Expr> last;
  for (const Expr& e : AstChildren<Expr>(syntax())) last = e;
  return last;
}

std::optional<TypeOrExpr> StreamExpr::slice() const {
  auto first = syntax().first_child();
  if (!first || !first->next_sibling()) return std::nullopt;
  return TypeOrExpr::cast(*first);
}

std::optional<ConcatExpr> StreamExpr::concat() const {
  auto last = syntax().last_child();
  if (!last) return std::nullopt;
  return ConcatExpr::cast(*last);
}

}  // namespace generated
}  // namespace vemra_syntax::ast
