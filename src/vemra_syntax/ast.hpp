// Typed views of syntax-tree nodes. A view wraps one node whose kind it has
// tested and reads its children afresh on every access; it holds nothing but
// the node cursor, so it is as cheap to copy as the cursor and, like it, valid
// while its tree lives. The views themselves are in ast_generated.hpp; this
// header holds what they are made of: the AstNode interface and the generic
// child accessors, which look at direct children only, in tree order.
#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <optional>

#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_syntax::ast {

using tree::SyntaxElement;
using tree::SyntaxNode;
using tree::SyntaxToken;

// A view: `T::cast` gives the view of a node whose kind it accepts, nothing
// otherwise; `syntax` gives the node back.
template <typename T>
concept AstNode = requires(const SyntaxNode& node, const T& view, SyntaxKind kind) {
  { T::can_cast(kind) } -> std::same_as<bool>;
  { T::cast(node) } -> std::same_as<std::optional<T>>;
  { view.syntax() } -> std::same_as<const SyntaxNode&>;
};

inline namespace generated {
class Item;
class Expr;
class DataType;
class TypeOrExpr;
}  // namespace generated

namespace detail {

// The base of every single-kind view: accepts exactly the kind K.
template <SyntaxKind K, typename Self>
class Single {
 public:
  static constexpr SyntaxKind KIND = K;

  static bool can_cast(SyntaxKind kind) { return kind == K; }
  static std::optional<Self> cast(const SyntaxNode& node) {
    if (node.kind() != K) return std::nullopt;
    return Self(node);
  }
  const SyntaxNode& syntax() const { return node_; }

  friend bool operator==(const Self& a, const Self& b) { return a.node_ == b.node_; }

 private:
  // Only a kind test makes a view: cast, and the enumerations' dispatch.
  friend class generated::Item;
  friend class generated::Expr;
  friend class generated::DataType;
  friend class generated::TypeOrExpr;
  explicit Single(const SyntaxNode& node) : node_(node) {}

  SyntaxNode node_;
};

// std::variant of all but the first type, so that an X-macro list can expand
// to ", A, B, ..." after a placeholder.
template <typename Drop, typename... Ts>
struct VariantOfRest {
  using type = std::variant<Ts...>;
};

}  // namespace detail

// The child nodes of a parent that cast to T, in order.
template <AstNode T>
class AstChildren : public vemra_tree::Pull<AstChildren<T>, T> {
 public:
  explicit AstChildren(const SyntaxNode& parent) : children_(parent.children()) {}

  std::optional<T> next() {
    while (auto c = children_.next())
      if (auto v = T::cast(*c)) return v;
    return std::nullopt;
  }

 private:
  vemra_tree::Children<tree::SystemVerilog> children_;
};

namespace support {

// The first child node that casts to T.
template <AstNode T>
std::optional<T> child(const SyntaxNode& parent) {
  return AstChildren<T>(parent).next();
}

// The first child token whose kind is one of `kinds`.
std::optional<SyntaxToken> token(const SyntaxNode& parent, std::initializer_list<SyntaxKind> kinds);

}  // namespace support

namespace ext {

// The child at position n among the child nodes that cast to T.
template <AstNode T>
std::optional<T> nth(const SyntaxNode& parent, size_t n) {
  AstChildren<T> children(parent);
  for (auto v = children.next(); v; v = children.next())
    if (n-- == 0) return v;
  return std::nullopt;
}

// The child node at position n among all child nodes, if it casts to T.
template <AstNode T>
std::optional<T> nth_node(const SyntaxNode& parent, size_t n) {
  for (const SyntaxNode& c : parent.children())
    if (n-- == 0) return T::cast(c);
  return std::nullopt;
}

}  // namespace ext

}  // namespace vemra_syntax::ast

#include "vemra_syntax/ast_generated.hpp"
