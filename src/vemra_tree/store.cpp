#include "vemra_tree/store.hpp"

#include <cstring>
#include <span>

namespace vemra_tree::store {

namespace {

// The place of a child node whose green node is g and whose subtree ends
// just before place `bound`: a subtree's places are consecutive.
uint32_t node_before(const Store& s, uint32_t bound, green::Ref g) { return bound - 1 - s.arena.nodes_below(g); }

// The last child node of n among its children before index `index`, whose
// subtree ends just before `bound`.
uint32_t node_child_before(const Store& s, uint32_t n, uint32_t index, uint32_t bound) {
  std::span<const green::Ref> kids = s.arena.children(s.ref(n));
  while (index > 0) {
    green::Ref c = kids[--index];
    if (!green::is_token(c)) return node_before(s, bound, c);
  }
  return NONE;
}

// The last token before `p`, not leaving node `bound` (NONE: the whole tree).
Pos backward(const Store& s, Pos p, uint32_t bound) {
  for (;;) {
    if (p.index > 0) {
      green::Ref c = s.arena.child(s.ref(p.node), p.index - 1);
      if (green::is_token(c)) return {p.node, p.index - 1, p.offset - s.arena.len(c), p.next};
      p = end_of(s, node_before(s, p.next, c));
      continue;
    }
    uint32_t n = p.node;
    const Place& pl = s.places[n];
    if (n == bound || pl.parent == NONE) return Pos{};
    p = {pl.parent, pl.index, pl.offset, n};
  }
}

}  // namespace

uint32_t prev_sibling(const Store& s, uint32_t n) {
  uint32_t parent = s.places[n].parent;
  if (parent == NONE || n - 1 == parent) return NONE;
  return node_child_before(s, parent, s.places[n].index, n);
}

uint32_t last_child(const Store& s, uint32_t n) {
  uint32_t e = s.end(n);
  return e == n + 1 ? NONE : node_child_before(s, n, s.count(n), e);
}

Elem last_child_or_token(const Store& s, uint32_t n) {
  Pos end = end_of(s, n);
  if (end.index == 0) return {};
  green::Ref c = s.arena.child(s.ref(n), end.index - 1);
  if (green::is_token(c)) return {{n, end.index - 1, end.offset - s.arena.len(c), end.next}, NONE, true};
  uint32_t m = node_before(s, end.next, c);
  return {pos_of(s, m), m, false};
}

Elem prev_sibling_or_token(const Store& s, const Pos& at) {
  if (at.node == NONE || at.index == 0) return {};
  green::Ref c = s.arena.child(s.ref(at.node), at.index - 1);
  if (green::is_token(c)) return {{at.node, at.index - 1, at.offset - s.arena.len(c), at.next}, NONE, true};
  uint32_t m = node_before(s, at.next, c);
  return {pos_of(s, m), m, false};
}

Pos last_token(const Store& s, uint32_t n) { return backward(s, end_of(s, n), n); }

Pos prev_token(const Store& s, const Pos& token) { return backward(s, token, NONE); }

void append_text(const Store& s, uint32_t n, std::string& out) {
  // The text is the green tokens' texts in order: a walk of the green nodes
  // alone, which never looks at the places, writing into room made once.
  const size_t at = out.size();
  out.resize(at + s.len(n));
  char* w = out.data() + at;
  std::vector<std::span<const green::Ref>> open{s.arena.children(s.ref(n))};
  while (!open.empty()) {
    std::span<const green::Ref>& kids = open.back();
    if (kids.empty()) {
      open.pop_back();
      continue;
    }
    const green::Ref c = kids.front();
    kids = kids.subspan(1);
    if (!green::is_token(c)) {
      open.push_back(s.arena.children(c));
      continue;
    }
    const std::string_view t = s.arena.text(c);
    // Most tokens are a few bytes: a loop beats a call for them.
    if (t.size() <= 8) {
      for (size_t i = 0; i < t.size(); ++i) w[i] = t[i];
    } else {
      std::memcpy(w, t.data(), t.size());
    }
    w += t.size();
  }
}

}  // namespace vemra_tree::store
