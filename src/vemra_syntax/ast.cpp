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

}  // namespace support

namespace detail {

Region::Region(const SyntaxNode& parent, const Where& where)
    : children_(parent.children_with_tokens()), where_(&where), inside_(where.from.empty()) {}

std::optional<SyntaxElement> Region::next() {
  while (!done_) {
    std::optional<SyntaxElement> e = children_.next();
    if (!e) break;
    SyntaxKind k = e->kind();
    if (!inside_) {
      inside_ = where_->from.has(k);
      continue;
    }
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
  Region ahead = *this;
  while (ahead.next()) {
  }
  return ahead.closed_;
}

std::optional<SyntaxToken> find_token(const SyntaxNode& parent, const KindSet& kinds, const Where& w) {
  Region region(parent, w);
  std::optional<SyntaxToken> found;
  uint32_t seen = 0;
  while (auto e = region.next()) {
    std::optional<SyntaxToken> t = e->as_token();
    if (!t || !kinds.has(t->kind())) continue;
    if (w.take_last) {
      found = t;
    } else if (seen++ == w.n) {
      found = t;
      break;
    }
  }
  if (w.until_required && !region.closed() && !region.will_close()) return std::nullopt;
  return found;
}

}  // namespace detail

AstTokens::AstTokens(const SyntaxNode& parent, const detail::KindSet& kinds, const detail::Where& where)
    : region_(parent, where), kinds_(&kinds) {
  if (where.until_required && !region_.will_close()) region_.stop();
}

std::optional<SyntaxToken> AstTokens::next() {
  while (auto e = region_.next())
    if (auto t = e->as_token(); t && kinds_->has(t->kind())) return t;
  return std::nullopt;
}

}  // namespace vemra_syntax::ast
