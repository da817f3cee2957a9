// The lossless syntax-tree store: immutable trees of nodes and tokens over a
// 16-bit kind, built through a Builder with a node cache, and read through
// cheap cursors with parent links, siblings, token navigation and preorder
// walks. A language marker L fixes how raw 16-bit kinds convert to L::Kind.
//
// Ownership: a Tree owns everything (one arena and one table of node places,
// nothing shared with other trees), so it moves between threads like any
// value. Cursors (Node, Token, Element) borrow the tree: they are a pointer
// and a few 32-bit numbers, stay valid while the tree lives (moving the Tree
// object does not invalidate them) and allocate nothing; a cursor taken from
// a temporary Tree dangles at once. A node's identity is its place in the
// tree, never its green node: equal subtrees share one green node but are
// different Nodes.
//
// A finished tree is never written again, so any number of threads may read
// it at once. Nothing here recurses on tree depth: building, walking and
// dropping trees of any depth is safe on any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "vemra_text/fatal.hpp"
#include "vemra_tree/builder.hpp"
#include "vemra_tree/store.hpp"

namespace vemra_tree {

template <typename L>
concept Language = requires(uint16_t raw, typename L::Kind kind) {
  { L::kind_from_raw(raw) } -> std::same_as<typename L::Kind>;
  { L::kind_to_raw(kind) } -> std::same_as<uint16_t>;
};

// Byte offsets into the tree's text, end exclusive.
struct TextRange {
  uint32_t start = 0;
  uint32_t end = 0;

  uint32_t len() const { return end - start; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

enum class Walk : uint8_t { Enter, Leave };

template <typename T>
struct WalkEvent {
  Walk walk;
  T item;

  bool enter() const { return walk == Walk::Enter; }
  friend bool operator==(const WalkEvent&, const WalkEvent&) = default;
};

// Makes a class with `std::optional<T> next()` usable in range-for and as a
// std::input_iterator range. The iterator pulls from the object, so a walker
// can be stepped and told to skip a subtree while a loop runs over it.
template <typename Self, typename T>
class Pull {
 public:
  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    explicit iterator(Self* self) : self_(self), cur_(self->next()) {}
    const T& operator*() const { return *cur_; }
    const T* operator->() const { return &*cur_; }
    iterator& operator++() {
      cur_ = self_->next();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return !it.cur_; }

   private:
    Self* self_ = nullptr;
    std::optional<T> cur_;
  };

  iterator begin() { return iterator(static_cast<Self*>(this)); }
  std::default_sentinel_t end() { return {}; }
};

template <Language L>
class Node;
template <Language L>
class Token;
template <Language L>
class Element;

template <Language L>
class Ancestors : public Pull<Ancestors<L>, Node<L>> {
 public:
  Ancestors(const store::Store* s, uint32_t first) : s_(s), cur_(first) {}
  std::optional<Node<L>> next() {
    if (cur_ == store::NONE) return std::nullopt;
    uint32_t n = cur_;
    cur_ = s_->places[n].parent;
    return Node<L>(s_, n);
  }

 private:
  const store::Store* s_;
  uint32_t cur_;
};

// The child nodes of a node, tokens skipped.
template <Language L>
class Children : public Pull<Children<L>, Node<L>> {
 public:
  Children(const store::Store* s, uint32_t parent) : s_(s), cur_(parent + 1), end_(s->end(parent)) {}
  std::optional<Node<L>> next() {
    if (cur_ >= end_) return std::nullopt;
    uint32_t n = cur_;
    cur_ = s_->end(n);
    return Node<L>(s_, n);
  }

 private:
  const store::Store* s_;
  uint32_t cur_;
  uint32_t end_;
};

// The children stay at hand as a run of green refs, so a step reads one ref
// and the length (and for a node the size of its subtree) behind it.
template <Language L>
class ChildrenWithTokens : public Pull<ChildrenWithTokens<L>, Element<L>> {
 public:
  ChildrenWithTokens(const store::Store* s, uint32_t parent)
      : s_(s), at_{parent, 0, s->places[parent].offset, parent + 1} {
    std::span<const green::Ref> kids = s->arena.children(s->ref(parent));
    kid_ = kids.data();
    end_ = kid_ + kids.size();
  }
  std::optional<Element<L>> next() {
    if (kid_ == end_) return std::nullopt;
    const green::Ref c = *kid_++;
    const store::Pos at = at_;
    ++at_.index;
    at_.offset += s_->arena.len(c);
    if (green::is_token(c)) return Element<L>(Token<L>(s_, at));
    at_.next = at.next + 1 + s_->arena.nodes_below(c);
    return Element<L>(Node<L>(s_, at.next));
  }
  // The next child whose kind `keep` accepts, the others passed over
  // without making their elements: for filters that ask the kind first.
  template <class Keep>
  std::optional<Element<L>> next_kept(Keep keep) {
    for (; kid_ != end_;) {
      const green::Ref c = *kid_;
      if (keep(L::kind_from_raw(s_->arena.kind(c)))) return next();
      ++kid_;
      ++at_.index;
      at_.offset += s_->arena.len(c);
      if (!green::is_token(c)) at_.next += 1 + s_->arena.nodes_below(c);
    }
    return std::nullopt;
  }

 private:
  const store::Store* s_;
  store::Pos at_;
  const green::Ref* kid_;
  const green::Ref* end_;
};

// Preorder over a node's subtree, nodes only: Enter then Leave of each node.
// skip_subtree right after an Enter makes the next event that node's Leave.
template <Language L>
class Preorder : public Pull<Preorder<L>, WalkEvent<Node<L>>> {
 public:
  Preorder(const store::Store* s, uint32_t root) : s_(s), walk_(s, root) {}
  std::optional<WalkEvent<Node<L>>> next() {
    uint32_t n;
    bool enter;
    if (!walk_.next(n, enter)) return std::nullopt;
    return WalkEvent<Node<L>>{enter ? Walk::Enter : Walk::Leave, Node<L>(s_, n)};
  }
  void skip_subtree() { walk_.skip_subtree(); }

 private:
  const store::Store* s_;
  store::NodeWalk walk_;
};

// Preorder over a node's subtree with its tokens, which are entered and left
// like nodes. skip_subtree right after entering a node makes the next event
// that node's Leave; after any other event it does nothing.
template <Language L>
class PreorderWithTokens : public Pull<PreorderWithTokens<L>, WalkEvent<Element<L>>> {
 public:
  PreorderWithTokens(const store::Store* s, uint32_t root) : s_(s), walk_(s, root) {}
  std::optional<WalkEvent<Element<L>>> next() {
    store::Elem e;
    bool enter;
    if (!walk_.next(e, enter)) return std::nullopt;
    return WalkEvent<Element<L>>{enter ? Walk::Enter : Walk::Leave, Element<L>::from(s_, e)};
  }
  void skip_subtree() { walk_.skip_subtree(); }

 private:
  const store::Store* s_;
  store::ElementWalk walk_;
};

template <Language L>
class Node {
 public:
  using Kind = typename L::Kind;

  // A default Node points nowhere; only assign to it.
  Node() = default;
  // The node at a place of a store; used by the store's own cursors.
  Node(const store::Store* s, uint32_t place) : s_(s), id_(place) {}

  // The accessors the formatter calls most are always inlined: out of line,
  // they cost more than their work.
  [[gnu::always_inline]] Kind kind() const { return L::kind_from_raw(s_->kind(id_)); }
  [[gnu::always_inline]] TextRange range() const {
    uint32_t o = offset();
    return {o, o + text_len()};
  }
  uint32_t offset() const { return s_->places[id_].offset; }
  uint32_t text_len() const { return s_->len(id_); }
  std::string text() const {
    std::string out;
    store::append_text(*s_, id_, out);
    return out;
  }
  void append_text(std::string& out) const { store::append_text(*s_, id_, out); }
  // Calls `f(text)` with each token's text in order until it returns false,
  // copying nothing; whether it ran to the end.
  template <typename F>
  bool each_text(F&& f) const {
    return store::each_text(*s_, id_, std::forward<F>(f));
  }

  // Index among the parent's children, tokens included; 0 for the root.
  uint32_t index() const { return s_->places[id_].index; }
  std::optional<Node> parent() const { return node(s_->places[id_].parent); }
  // This node, then its parent, and so on up to the root.
  Ancestors<L> ancestors() const { return {s_, id_}; }

  Children<L> children() const { return {s_, id_}; }
  ChildrenWithTokens<L> children_with_tokens() const { return {s_, id_}; }
  std::optional<Node> first_child() const { return node(s_->end(id_) == id_ + 1 ? store::NONE : id_ + 1); }
  std::optional<Node> last_child() const { return node(store::last_child(*s_, id_)); }
  std::optional<Element<L>> first_child_or_token() const {
    return Element<L>::maybe(s_, store::first_child_or_token(*s_, id_));
  }
  std::optional<Element<L>> last_child_or_token() const {
    return Element<L>::maybe(s_, store::last_child_or_token(*s_, id_));
  }

  std::optional<Node> next_sibling() const { return node(store::next_sibling(*s_, id_)); }
  std::optional<Node> prev_sibling() const { return node(store::prev_sibling(*s_, id_)); }
  std::optional<Element<L>> next_sibling_or_token() const {
    return Element<L>::maybe(s_, store::next_sibling_or_token(*s_, store::pos_of(*s_, id_)));
  }
  std::optional<Element<L>> prev_sibling_or_token() const {
    return Element<L>::maybe(s_, store::prev_sibling_or_token(*s_, store::pos_of(*s_, id_)));
  }

  // The first and last token inside this node, at any depth.
  std::optional<Token<L>> first_token() const { return Token<L>::maybe(s_, store::first_token(*s_, id_)); }
  std::optional<Token<L>> last_token() const { return Token<L>::maybe(s_, store::last_token(*s_, id_)); }

  Preorder<L> preorder() const { return {s_, id_}; }
  PreorderWithTokens<L> preorder_with_tokens() const { return {s_, id_}; }
  // What the walks above enter, for a caller that needs no leave events and
  // skips no subtree, at a fraction of their cost: each_node calls
  // `on_node(Node)` for every node of the subtree in preorder, this one
  // first (a run over the node table); each_entered also calls
  // `on_token(Token)` for every token, in the order preorder_with_tokens
  // enters nodes and tokens. Neither allocates nor recurses.
  template <typename N>
  void each_node(N&& on_node) const {
    for (uint32_t p = id_, end = s_->end(id_); p < end; ++p) on_node(Node(s_, p));
  }
  template <typename N, typename T>
  void each_entered(N&& on_node, T&& on_token) const;

  // The nodes and the tokens of the subtree, this node among the nodes: what
  // preorder_with_tokens would enter, counted from the node table alone.
  uint64_t subtree_nodes() const { return s_->end(id_) - id_; }
  uint64_t subtree_tokens() const {
    uint64_t children = 0;
    for (uint32_t p = id_, end = s_->end(id_); p < end; ++p) children += s_->count(p);
    return children - (subtree_nodes() - 1);
  }

  // The interned green node: equal subtrees (same kinds and texts) have the
  // same value, wherever they are placed.
  uint32_t green_id() const { return s_->places[id_].green; }
  // The node's number in preorder over the tree's nodes; unique per tree.
  uint32_t place() const { return id_; }

  friend bool operator==(const Node& a, const Node& b) { return a.s_ == b.s_ && a.id_ == b.id_; }

 private:
  std::optional<Node> node(uint32_t place) const {
    if (place == store::NONE) return std::nullopt;
    return Node(s_, place);
  }

  const store::Store* s_ = nullptr;
  uint32_t id_ = 0;
};

template <Language L>
class Token {
 public:
  using Kind = typename L::Kind;

  Token() = default;
  Token(const store::Store* s, const store::Pos& at) : s_(s), at_(at) {}

  static std::optional<Token> maybe(const store::Store* s, const store::Pos& at) {
    if (at.node == store::NONE) return std::nullopt;
    return Token(s, at);
  }

  [[gnu::always_inline]] Kind kind() const { return L::kind_from_raw(s_->arena.kind(s_->child(at_))); }
  std::string_view text() const { return s_->arena.text(s_->child(at_)); }
  [[gnu::always_inline]] TextRange range() const { return {at_.offset, at_.offset + text_len()}; }
  uint32_t offset() const { return at_.offset; }
  [[gnu::always_inline]] uint32_t text_len() const { return s_->arena.len(s_->child(at_)); }

  uint32_t index() const { return at_.index; }
  Node<L> parent() const { return Node<L>(s_, at_.node); }
  // The parent, then its parent, and so on up to the root.
  Ancestors<L> ancestors() const { return {s_, at_.node}; }

  std::optional<Element<L>> next_sibling_or_token() const {
    return Element<L>::maybe(s_, store::next_sibling_or_token(*s_, at_));
  }
  std::optional<Element<L>> prev_sibling_or_token() const {
    return Element<L>::maybe(s_, store::prev_sibling_or_token(*s_, at_));
  }
  // The next and previous token in text order across the whole tree,
  // whatever nodes lie between (empty nodes included).
  std::optional<Token> next_token() const { return maybe(s_, store::next_token(*s_, at_)); }
  std::optional<Token> prev_token() const { return maybe(s_, store::prev_token(*s_, at_)); }

  // The interned green token: equal (kind, text) give the same value.
  uint32_t green_id() const { return static_cast<uint32_t>(s_->child(at_)); }

  friend bool operator==(const Token& a, const Token& b) {
    return a.s_ == b.s_ && a.at_.node == b.at_.node && a.at_.index == b.at_.index;
  }

 private:
  const store::Store* s_ = nullptr;
  store::Pos at_;
};

template <Language L>
class Element {
 public:
  using Kind = typename L::Kind;

  Element(const Node<L>& n) : v_(n) {}
  Element(const Token<L>& t) : v_(t) {}

  static Element from(const store::Store* s, const store::Elem& e) {
    if (e.token) return Element(Token<L>(s, e.at));
    return Element(Node<L>(s, e.node));
  }
  static std::optional<Element> maybe(const store::Store* s, const store::Elem& e) {
    if (!e.present()) return std::nullopt;
    return from(s, e);
  }

  bool is_node() const { return v_.index() == 0; }
  bool is_token() const { return v_.index() == 1; }
  std::optional<Node<L>> as_node() const {
    if (auto* n = std::get_if<Node<L>>(&v_)) return *n;
    return std::nullopt;
  }
  std::optional<Token<L>> as_token() const {
    if (auto* t = std::get_if<Token<L>>(&v_)) return *t;
    return std::nullopt;
  }

  Kind kind() const {
    return std::visit([](const auto& x) { return x.kind(); }, v_);
  }
  TextRange range() const {
    return std::visit([](const auto& x) { return x.range(); }, v_);
  }
  uint32_t index() const {
    return std::visit([](const auto& x) { return x.index(); }, v_);
  }
  std::optional<Node<L>> parent() const {
    if (auto* n = std::get_if<Node<L>>(&v_)) return n->parent();
    return std::get<Token<L>>(v_).parent();
  }
  std::optional<Element> next_sibling_or_token() const {
    return std::visit([](const auto& x) { return x.next_sibling_or_token(); }, v_);
  }
  std::optional<Element> prev_sibling_or_token() const {
    return std::visit([](const auto& x) { return x.prev_sibling_or_token(); }, v_);
  }

  friend bool operator==(const Element&, const Element&) = default;

 private:
  std::variant<Node<L>, Token<L>> v_;
};

template <Language L>
template <typename N, typename T>
void Node<L>::each_entered(N&& on_node, T&& on_token) const {
  // The point walked stays in locals: the node, its children, the index
  // and offset of the next child, and the first node place past the point.
  // Places run in preorder, so when a node's children are done that place
  // is the one just past its subtree.
  const store::Store& s = *s_;
  uint32_t n = id_;
  on_node(Node(s_, n));
  std::span<const green::Ref> kids = s.arena.children(s.ref(n));
  uint32_t i = 0, offset = s.places[n].offset, next = n + 1;
  for (;;) {
    if (i < kids.size()) {
      const green::Ref c = kids[i];
      if (green::is_token(c)) {
        on_token(Token<L>(s_, store::Pos{n, i, offset, next}));
        offset += s.arena.len(c);
        ++i;
        continue;
      }
      n = next++;
      on_node(Node(s_, n));
      kids = s.arena.children(c);
      i = 0;
      continue;
    }
    if (n == id_) return;
    const store::Place& up = s.places[n];
    n = up.parent;
    i = up.index + 1;
    kids = s.arena.children(s.ref(n));
  }
}

template <Language L>
class Builder;

// An immutable tree, owned; move-only.
template <Language L>
class Tree {
 public:
  Tree() = default;

  Node<L> root() const {
    if (!store_) vemra_text::fatal::internal_error("the root of an empty tree was asked for");
    return Node<L>(store_.get(), 0);
  }
  // Heap bytes the tree holds.
  size_t memory_bytes() const { return store_ ? store_->bytes() : 0; }

 private:
  friend class Builder<L>;
  explicit Tree(std::unique_ptr<store::Store> s) : store_(std::move(s)) {}

  std::unique_ptr<const store::Store> store_;
};

// Opens and closes nodes around tokens in text order: start_node, token and
// finish_node in any nesting, then finish for the tree, which must have
// exactly one root node.
template <Language L>
class Builder {
 public:
  using Kind = typename L::Kind;

  // Once per node or token of every tree: inline into the caller's loop.
  [[gnu::always_inline]] void start_node(Kind kind) { b_.start_node(L::kind_to_raw(kind)); }
  [[gnu::always_inline]] void token(Kind kind, std::string_view text) { b_.token(L::kind_to_raw(kind), text); }
  [[gnu::always_inline]] void finish_node() { b_.finish_node(); }
  // A hint: the tree will have about this many nodes.
  void reserve(size_t nodes) { b_.reserve(nodes); }
  Tree<L> finish() { return Tree<L>(b_.finish()); }

 private:
  builder::Builder b_;
};

}  // namespace vemra_tree

template <vemra_tree::Language L>
struct std::hash<vemra_tree::Node<L>> {
  size_t operator()(const vemra_tree::Node<L>& n) const noexcept {
    return std::hash<uint32_t>()(n.place()) * 0x9E3779B97F4A7C15ull;
  }
};

template <vemra_tree::Language L>
struct std::hash<vemra_tree::Token<L>> {
  size_t operator()(const vemra_tree::Token<L>& t) const noexcept {
    return (std::hash<uint32_t>()(t.parent().place()) * 0x9E3779B97F4A7C15ull) ^ t.index();
  }
};
