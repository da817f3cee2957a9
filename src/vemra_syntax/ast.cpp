/*
 * Scans a node's direct children in tree order: the token finders return the first matching token,
 * and a Region yields only the children after the first `from` kind and before the first `until`
 * kind.
 */
#include "vemra_syntax/ast.hpp"

#include <algorithm>

namespace vemra_syntax::ast {

namespace support {

std::optional<SyntaxToken> token(const SyntaxNode& parent, std::initializer_list<SyntaxKind> kinds) {
  for (const SyntaxElement& e : parent.children_with_tokens()) {
    if (!e.is_token()) continue;
    if (std::find(kinds.begin(), kinds.end(), e.kind()) != kinds.end()) return e.as_token();
  }
  return std::nullopt;
}

std::optional<SyntaxToken> token(const SyntaxNode& parent, const kind::KindSet& kinds) {
  for (const SyntaxElement& e : parent.children_with_tokens())
    if (e.is_token() && kinds.has(e.kind())) return e.as_token();
  return std::nullopt;
}

}  // namespace support

namespace detail {

Region::Region(const SyntaxNode& parent, const Where& where)
    : children_(parent.children_with_tokens()), where_(&where), inside_(where.from.empty()) {}

std::optional<SyntaxElement> Region::next() {
  while (!done_) {
    std::optional<SyntaxElement> e = children_.next();
    if (!e) break;
    SyntaxKind k = e->kind();
    // Children are dropped until a `from` child appears, and that child is dropped too, so the
    // region starts just past it.
    if (!inside_) {
      inside_ = where_->from.has(k);
      continue;
    }
    // The closing child is not yielded, and done_ keeps later calls empty even though children
    // remain.
    if (where_->until.has(k)) {
      closed_ = true;
      break;
    }
    return e;
  }
  done_ = true;
  return std::nullopt;
}

bool Region::will_close() const {
  // A copy drains ahead so this region's position is untouched; each call rescans to the end.
  Region ahead = *this;
  while (ahead.next()) {
  }
  return ahead.closed_;
}

std::optional<SyntaxToken> find_token(const SyntaxNode& parent, const KindSet& kinds, const Where& w) {
  return pick<SyntaxToken>(parent, w, [&kinds](const SyntaxElement& e) {
    std::optional<SyntaxToken> t = e.as_token();
    return std::pair(t && kinds.has(t->kind()), t);
  });
}

}  // namespace detail

AstTokens::AstTokens(const SyntaxNode& parent, const detail::KindSet& kinds, const detail::Where& where)
    : region_(parent, where), kinds_(&kinds) {
  // With until_required, a region that no `until` child closes yields no tokens at all.
  if (where.until_required && !region_.will_close()) region_.stop();
}

std::optional<SyntaxToken> AstTokens::next() {
  while (auto e = region_.next())
    if (auto t = e->as_token(); t && kinds_->has(t->kind())) return t;
  return std::nullopt;
}

}  // namespace vemra_syntax::ast
