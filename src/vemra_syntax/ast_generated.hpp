// The typed views, expanded from ast_views.def: a single-kind view per row,
// the views with accessors of their own, and the enumeration views Item,
// Expr, DataType and TypeOrExpr, whose cast is one switch over the kind.
#pragma once

#include <optional>
#include <variant>

#include "vemra_syntax/ast.hpp"

namespace vemra_syntax::ast {
inline namespace generated {

#define VIEW(name, kind) class name;
#include "vemra_syntax/ast_views.def"

#define VIEW(name, kind)                                       \
  class name : public detail::Single<SyntaxKind::kind, name> { \
    using Single::Single;                                      \
  };
#define VIEW_WITH_ACCESSORS(name, kind)
#include "vemra_syntax/ast_views.def"

class Instantiation : public detail::Single<SyntaxKind::INSTANTIATION, Instantiation> {
  using Single::Single;

 public:
  AstChildren<Instance> instances() const;
};

class ImmediateAssertion : public detail::Single<SyntaxKind::IMMEDIATE_ASSERTION, ImmediateAssertion> {
  using Single::Single;

 public:
  // The statement run when the assertion holds: the first child item before
  // the else keyword.
  std::optional<Item> pass() const;
  // The statement after the else keyword; nothing without one.
  std::optional<Item> fail() const;
};

class PatternItem : public detail::Single<SyntaxKind::PATTERN_ITEM, PatternItem> {
  using Single::Single;

 public:
  // The first expression child, when a second one follows it.
  std::optional<Expr> key() const;
  // The last expression child.
  std::optional<Expr> value() const;
};

class StreamExpr : public detail::Single<SyntaxKind::STREAM_EXPR, StreamExpr> {
  using Single::Single;

 public:
  // The first child node, when there are two or more.
  std::optional<TypeOrExpr> slice() const;
  // The last child node, when it is a concatenation.
  std::optional<ConcatExpr> concat() const;
};

// Items and statements.
class Item {
 public:
  using Variant = detail::VariantOfRest<void
#define ITEM(name) , name
#include "vemra_syntax/ast_views.def"
                                        >::type;

  static bool can_cast(SyntaxKind kind);
  static std::optional<Item> cast(const SyntaxNode& node);
  const SyntaxNode& syntax() const;
  const Variant& variant() const { return v_; }

  friend bool operator==(const Item&, const Item&) = default;

 private:
  explicit Item(Variant v) : v_(std::move(v)) {}
  Variant v_;
};

// Expressions.
class Expr {
 public:
  using Variant = detail::VariantOfRest<void
#define EXPR(name) , name
#include "vemra_syntax/ast_views.def"
                                        >::type;

  static bool can_cast(SyntaxKind kind);
  static std::optional<Expr> cast(const SyntaxNode& node);
  const SyntaxNode& syntax() const;
  const Variant& variant() const { return v_; }

  friend bool operator==(const Expr&, const Expr&) = default;

 private:
  explicit Expr(Variant v) : v_(std::move(v)) {}
  Variant v_;
};

// Data types.
class DataType {
 public:
  using Variant = detail::VariantOfRest<void
#define DATA_TYPE(name) , name
#include "vemra_syntax/ast_views.def"
                                        >::type;

  static bool can_cast(SyntaxKind kind);
  static std::optional<DataType> cast(const SyntaxNode& node);
  const SyntaxNode& syntax() const;
  const Variant& variant() const { return v_; }

  friend bool operator==(const DataType&, const DataType&) = default;

 private:
  explicit DataType(Variant v) : v_(std::move(v)) {}
  Variant v_;
};

// A type or an expression where either may stand. A TYPE_REFERENCE, which
// both accept, is always the Expr variant.
class TypeOrExpr {
 public:
  using Variant = std::variant<Expr, DataType>;

  static bool can_cast(SyntaxKind kind) { return Expr::can_cast(kind) || DataType::can_cast(kind); }
  static std::optional<TypeOrExpr> cast(const SyntaxNode& node);
  const SyntaxNode& syntax() const;
  const Variant& variant() const { return v_; }

  friend bool operator==(const TypeOrExpr&, const TypeOrExpr&) = default;

 private:
  explicit TypeOrExpr(Variant v) : v_(std::move(v)) {}
  Variant v_;
};

inline AstChildren<Instance> Instantiation::instances() const { return AstChildren<Instance>(syntax()); }

}  // namespace generated
}  // namespace vemra_syntax::ast
