// The typed views, expanded from ast_views.def: a single-kind view per VIEW
// row with the accessors its rows declare, and the enumeration views Item,
// Expr, DataType and TypeOrExpr, whose cast is one switch over the kind. The
// accessors are defined in ast_generated.cpp.
#pragma once

#include <optional>
#include <variant>

#include "vemra_syntax/ast.hpp"

namespace vemra_syntax::ast {
inline namespace generated {

#define VIEW(name, kind) class name;
#include "vemra_syntax/ast_views.def"

// A VIEW row opens its class and the accessor rows after it declare its
// members; the next VIEW row closes it, and the first one closes this opener.
struct ViewTableOpener {
#define VIEW(name, kind)                                       \
  }                                                            \
  ;                                                            \
  class name : public detail::Single<SyntaxKind::kind, name> { \
    using Single::Single;                                      \
                                                               \
   public:
#define NODE(view, accessor, role, type, ...) \
  detail::NodeResult<detail::Role::role, type __VA_OPT__(, true)> accessor() const;
#define TOKEN(view, accessor, role, kinds, ...) detail::TokenResult<detail::Role::role> accessor() const;
#define CUSTOM(view, accessor, result) result accessor() const;
#include "vemra_syntax/ast_views.def"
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

}  // namespace generated
}  // namespace vemra_syntax::ast
