// Small readers of a node's direct children shared by the rule modules: the
// tokens that are not trivia, child nodes passed over.
#pragma once

#include <optional>

#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules {

// The direct child tokens of a node that are not trivia, in order; child
// nodes are passed over, not entered.
class Tokens : public vemra_tree::Pull<Tokens, rule::SyntaxToken> {
 public:
  explicit Tokens(const rule::SyntaxNode& parent) : children_(parent.children_with_tokens()) {}

  std::optional<rule::SyntaxToken> next() {
    while (auto e = children_.next())
      if (auto t = e->as_token(); t && !vemra_syntax::kind::is_trivia(t->kind())) return t;
    return std::nullopt;
  }

 private:
  vemra_tree::ChildrenWithTokens<vemra_syntax::tree::SystemVerilog> children_;
};

// The first direct child token that is not trivia.
inline std::optional<rule::SyntaxToken> first_token(const rule::SyntaxNode& parent) { return Tokens(parent).next(); }

// The last token inside the node, at any depth, that is not trivia.
inline std::optional<rule::SyntaxToken> last_solid_token(const rule::SyntaxNode& node) {
  std::optional<rule::SyntaxToken> first = node.first_token(), t = node.last_token();
  for (; t; t = t->prev_token()) {
    if (!vemra_syntax::kind::is_trivia(t->kind())) return t;
    if (*t == *first) break;
  }
  return std::nullopt;
}

// Whether some strict ancestor of the node has the kind.
inline bool inside(const rule::SyntaxNode& node, vemra_syntax::SyntaxKind k) {
  for (auto p = node.parent(); p; p = p->parent())
    if (p->kind() == k) return true;
  return false;
}

}  // namespace vemra_lint::rules
