// What the rule modules share: the names they read the tree by, and small
// readers of a node's children and ancestors.
#pragma once

#include <optional>

#include "vemra_lint/rule.hpp"
#include "vemra_syntax/ast.hpp"
#include "vemra_syntax/facts.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_lint::rules {

using rule::Cx;
using rule::SyntaxNode;
using rule::SyntaxToken;
using vemra_syntax::SyntaxKind;
namespace ast = vemra_syntax::ast;
// A word of the source (a name, a token, a label) as a message quotes it:
// cut past vemra_text::utf8::WORD_SHOWN bytes, so a message stays a line.
using vemra_text::utf8::cut;

// The direct child tokens of a node that are not trivia, in order; child
// nodes are passed over, not entered.
class Tokens : public vemra_tree::Pull<Tokens, SyntaxToken> {
 public:
  explicit Tokens(const SyntaxNode& parent) : children_(parent.children_with_tokens()) {}

  std::optional<SyntaxToken> next() {
    while (auto e = children_.next())
      if (auto t = e->as_token(); t && !vemra_syntax::kind::is_trivia(t->kind())) return t;
    return std::nullopt;
  }

 private:
  vemra_tree::ChildrenWithTokens<vemra_syntax::tree::SystemVerilog> children_;
};

// The `begin` of a BLOCK opened by `begin`; none for one opened by `fork`.
inline std::optional<SyntaxToken> begin_of(const SyntaxNode& block) {
  auto opener = ast::support::token(block, {SyntaxKind::BEGIN_KW, SyntaxKind::FORK_KW});
  if (opener && opener->kind() == SyntaxKind::BEGIN_KW) return opener;
  return std::nullopt;
}

// Whether some strict ancestor of the node has the kind.
inline bool inside(const SyntaxNode& node, SyntaxKind k) {
  for (auto p = node.parent(); p; p = p->parent())
    if (p->kind() == k) return true;
  return false;
}

}  // namespace vemra_lint::rules
