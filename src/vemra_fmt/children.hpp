// Small tests the layout rules make on a node's significant children, when
// they check its shape before laying it out.
#pragma once

#include <cstddef>

#include "vemra_fmt/rules.hpp"

namespace vemra_fmt::rules::children {

using K = SyntaxKind;

inline bool is_token(const SyntaxElement& e, K k) { return e.is_token() && e.kind() == k; }
inline bool is_node(const SyntaxElement& e, K k) { return e.is_node() && e.kind() == k; }

// A node of one of the kinds.
template <class... Ks>
bool node_of(const SyntaxElement& e, Ks... ks) {
  return e.is_node() && ((e.kind() == ks) || ...);
}

// A token of one of the kinds.
template <class... Ks>
bool token_of(const SyntaxElement& e, Ks... ks) {
  return e.is_token() && ((e.kind() == ks) || ...);
}

// The elements [from, to).
inline Elements slice(Elements c, size_t from, size_t to) { return c.subspan(from, to - from); }

// The index of the first child from `from` on that is a token of `k`; the
// size when there is none.
inline size_t find_token(Elements c, K k, size_t from = 0) {
  for (size_t i = from; i < c.size(); ++i)
    if (is_token(c[i], k)) return i;
  return c.size();
}

// The words that may stand before the type of a declaration or a port:
// direction, net type, `var`, signing, lifetime and the like.
inline bool declaration_keyword(K k) { return vemra_syntax::kind::is_keyword(k) || k == K::ONE_STEP_KW; }

// The index after the run of leading ATTRIBUTES nodes from `from` on.
inline size_t skip_attributes(Elements c, size_t from = 0) {
  while (from < c.size() && is_node(c[from], K::ATTRIBUTES)) ++from;
  return from;
}

// Whether c[from, end) is DECLARATOR, then any number of COMMA DECLARATOR.
inline bool declarator_list(Elements c, size_t from, size_t end) {
  if (end <= from || (end - from) % 2 == 0) return false;
  for (size_t j = from; j < end; ++j)
    if ((j - from) % 2 == 0 ? !is_node(c[j], K::DECLARATOR) : !is_token(c[j], K::COMMA)) return false;
  return true;
}

}  // namespace vemra_fmt::rules::children
