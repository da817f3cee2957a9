#include "vemra_syntax/ast.hpp"

#include <algorithm>

namespace vemra_syntax::ast::support {

std::optional<SyntaxToken> token(const SyntaxNode& parent, std::initializer_list<SyntaxKind> kinds) {
  for (const SyntaxElement& e : parent.children_with_tokens()) {
    if (!e.is_token()) continue;
    if (std::find(kinds.begin(), kinds.end(), e.kind()) != kinds.end()) return e.as_token();
  }
  return std::nullopt;
}

}  // namespace vemra_syntax::ast::support
