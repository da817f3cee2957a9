// Typed views of syntax-tree nodes. A view wraps one node whose kind it has
// tested and reads its children afresh on every access; it holds nothing but
// the node cursor, so it is as cheap to copy as the cursor and, like it, valid
// while its tree lives. The views themselves are in ast_generated.hpp, with
// the accessors that ast_views.def declares for each; this header holds what
// they are made of: the AstNode interface, the generic child accessors, which
// look at direct children only, in tree order, and the places and ranges the
// declared accessors are built from. No accessor allocates.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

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

// Any node, whatever its kind: for children whose kind the grammar leaves
// open, such as the operands of property expressions.
class AnyNode {
 public:
  static bool can_cast(SyntaxKind kind) { return kind::is_node(kind); }
  static std::optional<AnyNode> cast(const SyntaxNode& node) { return AnyNode(node); }
  const SyntaxNode& syntax() const { return node_; }

  friend bool operator==(const AnyNode&, const AnyNode&) = default;

 private:
  explicit AnyNode(const SyntaxNode& node) : node_(node) {}
  SyntaxNode node_;
};

// The child nodes of a parent that cast to T, in order. T may still be
// incomplete where the type is named (a view's accessor declares it before
// the view of its children is defined).
template <typename T>
class AstChildren : public vemra_tree::Pull<AstChildren<T>, T> {
 public:
  explicit AstChildren(const SyntaxNode& parent) : children_(parent.children()) {}

  std::optional<T> next() {
    static_assert(AstNode<T>);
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
std::optional<SyntaxToken> token(const SyntaxNode& parent, const kind::KindSet& kinds);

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

// What the accessor rows of ast_views.def are made of.
namespace detail {

using kind::KindSet;

// Where among a node's direct children an accessor looks, and which match it
// takes; ast_views.def spells these with the words of `table` below.
struct Where {
  KindSet from;                 // past the first child of these kinds (none: from the start)
  KindSet until;                // up to the first child of these kinds (none: to the end)
  bool until_required = false;  // nothing at all when no child of `until` follows
  uint16_t n = 0;               // the match at this position, from 0
  bool any_node = false;        // n counts every child node; the node there must match
  bool take_last = false;       // the last match instead

  template <std::same_as<SyntaxKind>... K>
  constexpr Where after(K... k) const {
    Where w = *this;
    w.from = KindSet(k...);
    return w;
  }
  template <std::same_as<SyntaxKind>... K>
  constexpr Where before(K... k) const {
    Where w = *this;
    w.until = KindSet(k...);
    return w;
  }
  template <std::same_as<SyntaxKind>... K>
  constexpr Where only_before(K... k) const {
    Where w = before(k...);
    w.until_required = true;
    return w;
  }
  constexpr Where nth(uint16_t i) const {
    Where w = *this;
    w.n = i;
    return w;
  }
  constexpr Where node(uint16_t i) const {
    Where w = nth(i);
    w.any_node = true;
    return w;
  }
  constexpr Where last() const {
    Where w = *this;
    w.take_last = true;
    return w;
  }
  // The first match anywhere, which the generic accessors find faster.
  constexpr bool plain() const { return from.empty() && until.empty() && !any_node && !take_last; }
};

// The words of the accessor rows.
namespace table {

template <std::same_as<SyntaxKind>... K>
constexpr KindSet of(K... k) {
  return KindSet(k...);
}
// Every token kind but trivia and the end of the file.
constexpr KindSet any() {
  KindSet s;
  for (uint16_t v = kind::raw(SyntaxKind::DIRECTIVE_TRIVIA) + 1; v < kind::raw(SyntaxKind::EOF_); ++v)
    s.add(SyntaxKind{v});
  return s;
}
template <std::same_as<SyntaxKind>... K>
constexpr Where after(K... k) {
  return Where{}.after(k...);
}
template <std::same_as<SyntaxKind>... K>
constexpr Where before(K... k) {
  return Where{}.before(k...);
}
template <std::same_as<SyntaxKind>... K>
constexpr Where only_before(K... k) {
  return Where{}.only_before(k...);
}
constexpr Where nth(uint16_t i) { return Where{}.nth(i); }
constexpr Where node(uint16_t i) { return Where{}.node(i); }
constexpr Where last() { return Where{}.last(); }

}  // namespace table

// A row's place, or anywhere when it names none.
constexpr Where place() { return {}; }
constexpr Where place(const Where& w) { return w; }

// The direct children of a node, nodes and tokens, inside a place's region.
class Region {
 public:
  Region(const SyntaxNode& parent, const Where& where);

  std::optional<SyntaxElement> next();
  // Whether a child of the place's `until` kinds ended the region; known
  // once next has given nothing.
  bool closed() const { return closed_; }
  // Whether the region is closed by such a child, looking ahead.
  bool will_close() const;
  void stop() { done_ = true; }

 private:
  vemra_tree::ChildrenWithTokens<tree::SystemVerilog> children_;
  const Where* where_;
  bool inside_;
  bool done_ = false;
  bool closed_ = false;
};

// The child a place picks. `candidate` tells of one child of the region
// whether it is counted, and what it gives when picked.
template <typename R, typename Candidate>
std::optional<R> pick(const SyntaxNode& parent, const Where& w, Candidate candidate) {
  Region region(parent, w);
  std::optional<R> found;
  uint32_t seen = 0;
  while (auto e = region.next()) {
    auto [counted, value] = candidate(*e);
    if (!counted) continue;
    if (w.take_last) {
      found = value;
    } else if (seen++ == w.n) {
      found = value;
      break;
    }
  }
  if (w.until_required && !region.closed() && !region.will_close()) return std::nullopt;
  return found;
}

template <typename T>
std::optional<T> find(const SyntaxNode& parent, const Where& w) {
  if (w.plain()) return ext::nth<T>(parent, w.n);
  return pick<T>(parent, w, [&w](const SyntaxElement& e) {
    std::optional<SyntaxNode> node = e.as_node();
    std::optional<T> v = node ? T::cast(*node) : std::nullopt;
    return std::pair(node && (w.any_node || v), v);
  });
}

std::optional<SyntaxToken> find_token(const SyntaxNode& parent, const KindSet& kinds, const Where& w);

}  // namespace detail

// The child nodes that cast to T inside a place's region, in order. The place
// must outlive the range (the accessors' places are static).
template <typename T>
class AstChildrenIn : public vemra_tree::Pull<AstChildrenIn<T>, T> {
 public:
  AstChildrenIn(const SyntaxNode& parent, const detail::Where& where) : region_(parent, where) {
    if (where.until_required && !region_.will_close()) region_.stop();
  }

  std::optional<T> next() {
    static_assert(AstNode<T>);
    while (auto e = region_.next())
      if (auto node = e->as_node())
        if (auto v = T::cast(*node)) return v;
    return std::nullopt;
  }

 private:
  detail::Region region_;
};

// The child tokens of some kinds inside a place's region, in order. The kinds
// and the place must outlive the range.
class AstTokens : public vemra_tree::Pull<AstTokens, SyntaxToken> {
 public:
  AstTokens(const SyntaxNode& parent, const detail::KindSet& kinds, const detail::Where& where);

  std::optional<SyntaxToken> next();

 private:
  detail::Region region_;
  const detail::KindSet* kinds_;
};

namespace detail {

// The result of an accessor row by its role: one child, or a range of them.
enum class Role : uint8_t { ONE, OPT, MANY };

template <Role R, typename T, bool Placed = false>
using NodeResult =
    std::conditional_t<R == Role::MANY, std::conditional_t<Placed, AstChildrenIn<T>, AstChildren<T>>, std::optional<T>>;
template <Role R>
using TokenResult = std::conditional_t<R == Role::MANY, AstTokens, std::optional<SyntaxToken>>;

template <Role R, typename T, bool Placed = false>
NodeResult<R, T, Placed> nodes(const SyntaxNode& parent, const Where& w) {
  if constexpr (R != Role::MANY) return find<T>(parent, w);
  else if constexpr (Placed) return AstChildrenIn<T>(parent, w);
  else return AstChildren<T>(parent);
}

template <Role R>
TokenResult<R> tokens(const SyntaxNode& parent, const KindSet& kinds, const Where& w) {
  if constexpr (R == Role::MANY) return AstTokens(parent, kinds, w);
  else return find_token(parent, kinds, w);
}

}  // namespace detail

}  // namespace vemra_syntax::ast

#include "vemra_syntax/ast_generated.hpp"
