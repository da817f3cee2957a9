/*
 * Defines the typed views over syntax nodes that ast_views.def lists, with each row of that table
 * expanding here into a static check, a case label or an accessor body. Item, Expr and DataType
 * choose their variant with one switch over the node's kind, and TypeOrExpr tries Expr before
 * DataType. Generated accessors read their view's children through detail::nodes or
 * detail::tokens, with a place built once in a static. A few accessors whose answer depends on
 * where children stand among their siblings are written out by hand at the end.
 */
#include "vemra_syntax/ast_generated.hpp"

#include "vemra_syntax/facts.hpp"

// clang-format 14 pulls an #include that follows a continued #define into
// the macro, so the expansions below keep their layout by hand.
// clang-format off

namespace vemra_syntax::ast {
inline namespace generated {

// Each VIEW row must satisfy AstNode, so a row that breaks the concept fails the build here rather
// than at a later use.
#define VIEW(name, kind) static_assert(AstNode<name>);
#include "vemra_syntax/ast_views.def"
static_assert(AstNode<Item> && AstNode<Expr> && AstNode<DataType> && AstNode<TypeOrExpr>);

namespace {

template <typename Variant>
const SyntaxNode& syntax_of(const Variant& v) {
  // Returns the node of whichever view the variant holds; every alternative has syntax(), so one
  // visit serves all four enumeration views.
  return std::visit([](const auto& view) -> const SyntaxNode& { return view.syntax(); }, v);
}

}  // namespace

bool Item::can_cast(SyntaxKind kind) {
  switch (kind) {
// Each ITEM row adds one case label, and all of them fall through to the shared return true; any
// other kind reaches default.
#define ITEM(name) case name::KIND:
#include "vemra_syntax/ast_views.def"
    return true;
    default:
      return false;
  }
}

std::optional<Item> Item::cast(const SyntaxNode& node) {
  switch (node.kind()) {
// Builds the variant in place with the view whose KIND matched, so the alternative held agrees
// with node.kind().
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
  // A kind that both enumerations accept never reaches this line, because Expr::cast has already
  // taken it.
  if (auto t = DataType::cast(node)) return TypeOrExpr(Variant(std::move(*t)));
  return std::nullopt;
}

const SyntaxNode& TypeOrExpr::syntax() const { return syntax_of(v_); }

// The accessor rows. The kinds and places a row names are spelled with the
// enumerators of SyntaxKind and the words of detail::table, and kept in
// statics, which the ranges point at.
#define NODE(view, accessor, role, type, ...)                                                   \
  detail::NodeResult<detail::Role::role, type __VA_OPT__(, true)> view::accessor() const {      \
    using namespace detail::table;                                                              \
    using enum SyntaxKind;                                                                      \
    static constexpr detail::Where where = detail::place(__VA_ARGS__);                          \
    return detail::nodes<detail::Role::role, type __VA_OPT__(, true)>(syntax(), where);         \
  }
// The kind set and the place are static constexpr, so they are built once, and each call only
// walks the children.
#define TOKEN(view, accessor, role, kinds, ...)                                                 \
  detail::TokenResult<detail::Role::role> view::accessor() const {                              \
    using namespace detail::table;                                                              \
    using enum SyntaxKind;                                                                      \
    static constexpr detail::KindSet set = kinds;                                               \
    static constexpr detail::Where where = detail::place(__VA_ARGS__);                          \
    return detail::tokens<detail::Role::role>(syntax(), set, where);                            \
  }
#include "vemra_syntax/ast_views.def"

// The accessors with rules of their own.

std::optional<Expr> PatternItem::key() const {
  // A key exists only when there are two or more expression children. With children a and b the
  // key is a and the value is b; with only c there is no key, and value() returns c.
  AstChildren<Expr> exprs(syntax());
  auto first = exprs.next();
  if (first && exprs.next()) return first;
  return std::nullopt;
}

std::optional<Expr> PatternItem::value() const {
  std::optional<Expr> last;
  // Keeps the last Expr child seen, or none when the item has no expression child.
  for (const Expr& e : AstChildren<Expr>(syntax())) last = e;
  return last;
}

std::optional<TypeOrExpr> StreamExpr::slice() const {
  auto first = syntax().first_child();
  // A lone child is the concatenation itself, so a slice is read only when a second child follows
  // the first.
  if (!first || !first->next_sibling()) return std::nullopt;
  return TypeOrExpr::cast(*first);
}

std::optional<ConcatExpr> StreamExpr::concat() const {
  auto last = syntax().last_child();
  // Returns none when the last child is of another kind.
  if (!last) return std::nullopt;
  return ConcatExpr::cast(*last);
}

// The first child node that is neither the leading clock nor the condition
// after `disable iff`.
std::optional<AnyNode> PropertySpec::expr() const {
  bool leading = true;
  bool after_iff = false;
  for (const SyntaxElement& e : syntax().children_with_tokens()) {
    if (auto t = e.as_token()) {
      // Trivia leaves the flag alone, so white space or comments may stand between iff and its
      // condition. Any other token sets the flag to whether that token is iff.
      if (!kind::is_trivia(t->kind())) after_iff = t->kind() == SyntaxKind::IFF_KW;
      continue;
    }
    SyntaxNode n = *e.as_node();
    // Only the very first child node can be the clock; an EVENT_CONTROL met later is returned like
    // any other node.
    bool clock = leading && n.kind() == SyntaxKind::EVENT_CONTROL;
    leading = false;
    if (clock || after_iff) {
      // Clearing the flag skips exactly one node, the condition, and lets the next node be
      // returned.
      after_iff = false;
      continue;
    }
    return AnyNode::cast(n);
  }
  return std::nullopt;
}

}  // namespace generated
}  // namespace vemra_syntax::ast
// clang-format on
