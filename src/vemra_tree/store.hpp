// The untyped core of the syntax-tree store: a finished tree (the green arena
// and a table of node places), and the navigation the typed cursors of
// tree.hpp are made of. Every operation is iterative and allocates nothing.
//
// A node's place is its number in preorder over all nodes of the tree; the
// table holds, per place, its green node, its parent's place, its absolute
// offset and its index among its parent's children. The places of a node's
// subtree are consecutive, so a node's first child node is the next place
// and its next sibling node is the place just past its subtree. Tokens have
// no row: a token is addressed by its parent's place and its index there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_tree/green.hpp"

namespace vemra_tree::store {

inline constexpr uint32_t NONE = 0xFFFF'FFFFu;

struct Place {
  uint32_t green;   // green::Ref of the node
  uint32_t parent;  // NONE for the root
  uint32_t offset;  // absolute start
  uint32_t index;   // among the parent's children, tokens included
};

// A point between two children: inside node `node`, before its child
// `index`, which starts at `offset`; `next` is the first node place at or
// after the point (the place of child `index` when that child is a node).
// A token is the point before it.
struct Pos {
  uint32_t node = NONE;
  uint32_t index = 0;
  uint32_t offset = 0;
  uint32_t next = 0;
};

struct Store {
  green::Arena arena;
  std::vector<Place> places;

  green::Ref ref(uint32_t n) const { return static_cast<green::Ref>(places[n].green); }
  uint16_t kind(uint32_t n) const { return arena.kind(ref(n)); }
  uint32_t len(uint32_t n) const { return arena.len(ref(n)); }
  uint32_t count(uint32_t n) const { return arena.count(ref(n)); }
  // The place just past the subtree of n.
  uint32_t end(uint32_t n) const { return n + 1 + arena.nodes_below(ref(n)); }
  green::Ref child(const Pos& p) const { return arena.child(ref(p.node), p.index); }

  size_t bytes() const { return sizeof(Store) + arena.bytes() + places.capacity() * sizeof(Place); }
};

// A node or token found by navigation: the token at `at`, or the node at
// place `node`; neither when absent.
struct Elem {
  Pos at;
  uint32_t node = NONE;
  bool token = false;

  bool present() const { return token || node != NONE; }
};

// The point before the node n in its parent (node NONE for the root).
inline Pos pos_of(const Store& s, uint32_t n) {
  const Place& p = s.places[n];
  return {p.parent, p.index, p.offset, n};
}

// Navigation. Node steps return a place or NONE; token steps return a token
// point, or one with node NONE when there is none. first_token and
// last_token look inside n only; next_token and prev_token cross the whole
// tree. The forward steps are inline, below. The backward steps find a
// child node from the place its subtree ends at, so they too cost nothing
// per sibling or level passed, except that prev_sibling and last_child pass
// over the tokens between.
uint32_t prev_sibling(const Store& s, uint32_t n);
uint32_t last_child(const Store& s, uint32_t n);
Elem last_child_or_token(const Store& s, uint32_t n);
Elem prev_sibling_or_token(const Store& s, const Pos& at);  // of the child at `at`
Pos last_token(const Store& s, uint32_t n);
Pos prev_token(const Store& s, const Pos& token);

void append_text(const Store& s, uint32_t n, std::string& out);

// Calls `f(text)`, which returns whether to go on, with the text of each
// token of n's subtree in order: the text of n read without copying it.
// Whether every call returned true.
template <typename F>
bool each_text(const Store& s, uint32_t n, F&& f);

// Preorder over the nodes of one subtree.
class NodeWalk {
 public:
  NodeWalk() = default;
  NodeWalk(const Store* s, uint32_t root) : s_(s), root_(root), next_(root) {}

  // False at the end; otherwise the event's node and whether it is entered.
  bool next(uint32_t& node, bool& enter);
  // After entering a node, go straight to leaving it.
  void skip_subtree();

 private:
  const Store* s_ = nullptr;
  uint32_t root_ = NONE;
  uint32_t next_ = NONE;  // NONE when done
  bool next_enter_ = true;
  bool entered_ = false;  // the last event entered a node
  uint32_t last_ = NONE;
};

// Preorder over the nodes and tokens of one subtree.
class ElementWalk {
 public:
  ElementWalk() = default;
  ElementWalk(const Store* s, uint32_t root) : s_(s), root_(root) {}

  bool next(Elem& element, bool& enter);
  void skip_subtree();

 private:
  enum class Phase : uint8_t { Start, Walk, LeaveToken, Done };
  const Store* s_ = nullptr;
  uint32_t root_ = NONE;
  Pos at_;
  Phase phase_ = Phase::Start;
  uint32_t entered_ = NONE;  // the node the last event entered
};

// The walks and the forward steps, which the hot loops of every later stage
// run, are inline.

// The point at the end of node n.
inline Pos end_of(const Store& s, uint32_t n) { return {n, s.count(n), s.places[n].offset + s.len(n), s.end(n)}; }

// The point just past the child at `at`.
inline Pos after(const Store& s, const Pos& at) {
  green::Ref c = s.child(at);
  uint32_t next = green::is_token(c) ? at.next : s.end(at.next);
  return {at.node, at.index + 1, at.offset + s.arena.len(c), next};
}

inline Elem element_at(const Store& s, const Pos& p) {
  if (p.node == NONE || p.index >= s.count(p.node)) return {};
  if (green::is_token(s.child(p))) return {p, NONE, true};
  return {p, p.next, false};
}

inline uint32_t next_sibling(const Store& s, uint32_t n) {
  uint32_t parent = s.places[n].parent;
  if (parent == NONE) return NONE;
  uint32_t e = s.end(n);
  return e < s.places.size() && s.places[e].parent == parent ? e : NONE;
}

inline Elem first_child_or_token(const Store& s, uint32_t n) {
  return element_at(s, {n, 0, s.places[n].offset, n + 1});
}

// Of the child at `at`.
inline Elem next_sibling_or_token(const Store& s, const Pos& at) {
  if (at.node == NONE) return {};
  return element_at(s, after(s, at));
}

// The first token at or after `p`, not leaving node `bound` (NONE: the
// whole tree).
inline Pos forward(const Store& s, Pos p, uint32_t bound) {
  for (;;) {
    if (p.index < s.count(p.node)) {
      if (green::is_token(s.child(p))) return p;
      uint32_t m = p.next;
      p = {m, 0, p.offset, m + 1};
      continue;
    }
    uint32_t n = p.node;
    const Place& pl = s.places[n];
    if (n == bound || pl.parent == NONE) return Pos{};
    p = {pl.parent, pl.index + 1, pl.offset + s.len(n), s.end(n)};
  }
}

inline Pos first_token(const Store& s, uint32_t n) { return forward(s, {n, 0, s.places[n].offset, n + 1}, n); }

inline Pos next_token(const Store& s, const Pos& token) { return forward(s, after(s, token), NONE); }

[[gnu::always_inline]] inline bool NodeWalk::next(uint32_t& node, bool& enter) {
  if (next_ == NONE) return false;
  node = next_;
  enter = next_enter_;
  entered_ = enter;
  last_ = node;
  if (enter) {
    // A node with nodes below it has its first child at the next place.
    if (s_->end(node) == node + 1) next_enter_ = false;
    else next_ = node + 1;
  } else if (node == root_) {
    next_ = NONE;
  } else {
    uint32_t sib = next_sibling(*s_, node);
    if (sib != NONE) {
      next_ = sib;
      next_enter_ = true;
    } else {
      next_ = s_->places[node].parent;
      next_enter_ = false;
    }
  }
  return true;
}

inline void NodeWalk::skip_subtree() {
  if (!entered_) return;
  next_ = last_;
  next_enter_ = false;
  entered_ = false;
}

// Inlined into the loop that walks, so that the event is not written to
// memory only to be read back.
[[gnu::always_inline]] inline bool ElementWalk::next(Elem& element, bool& enter) {
  switch (phase_) {
    case Phase::Done: return false;
    case Phase::Start:
      element = {pos_of(*s_, root_), root_, false};
      enter = true;
      entered_ = root_;
      at_ = {root_, 0, s_->places[root_].offset, root_ + 1};
      phase_ = Phase::Walk;
      return true;
    case Phase::LeaveToken:
      element = {at_, NONE, true};
      enter = false;
      entered_ = NONE;
      at_ = after(*s_, at_);
      phase_ = Phase::Walk;
      return true;
    case Phase::Walk: break;
  }
  uint32_t n = at_.node;
  if (at_.index < s_->count(n)) {
    enter = true;
    if (green::is_token(s_->child(at_))) {
      element = {at_, NONE, true};
      entered_ = NONE;
      phase_ = Phase::LeaveToken;
    } else {
      uint32_t m = at_.next;
      element = {at_, m, false};
      entered_ = m;
      at_ = {m, 0, at_.offset, m + 1};
    }
    return true;
  }
  element = {pos_of(*s_, n), n, false};
  enter = false;
  entered_ = NONE;
  if (n == root_) phase_ = Phase::Done;
  else at_ = after(*s_, pos_of(*s_, n));
  return true;
}

inline void ElementWalk::skip_subtree() {
  if (entered_ == NONE) return;
  at_ = end_of(*s_, entered_);
  entered_ = NONE;
}

template <typename F>
bool each_text(const Store& s, uint32_t n, F&& f) {
  // A walk of the green nodes alone, which never looks at the places. The
  // children being read stay in locals; a node's siblings after it wait on
  // the stack while its own children are read.
  struct Run {
    const green::Ref* at;
    const green::Ref* end;
  };
  // The stack grows by doubling, checked against its size kept at hand.
  std::vector<Run> open(32);
  size_t depth = 0;
  std::span<const green::Ref> kids = s.arena.children(s.ref(n));
  const green::Ref* at = kids.data();
  const green::Ref* end = at + kids.size();
  for (;;) {
    if (at == end) {
      if (depth == 0) return true;
      --depth;
      at = open[depth].at;
      end = open[depth].end;
      continue;
    }
    const green::Ref c = *at++;
    if (!green::is_token(c)) {
      if (at != end) {
        if (depth == open.size()) [[unlikely]]
          open.resize(2 * depth);
        open[depth++] = {at, end};
      }
      kids = s.arena.children(c);
      at = kids.data();
      end = at + kids.size();
      continue;
    }
    if (!f(s.arena.text(c))) return false;
  }
}

}  // namespace vemra_tree::store
