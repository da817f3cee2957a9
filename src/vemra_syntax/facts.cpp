#include "vemra_syntax/facts.hpp"

#include "vemra_text/utf8.hpp"

namespace vemra_syntax::facts {

using tree::SyntaxNode;
using tree::SyntaxToken;

bool ends_formal_list(std::string_view tick_text) {
  static constexpr std::string_view TEXTS[] = {
#define DIRECTIVE(name, text, reads) text,
#include "vemra_syntax/directives.def"
#undef DIRECTIVE
  };
  if (tick_text == "`__FILE__" || tick_text == "`__LINE__") return false;
  for (std::string_view t : TEXTS)
    if (t == tick_text) return true;
  return false;
}

bool at_file_level(const SyntaxNode& node) {
  for (std::optional<SyntaxNode> n = node.parent(); n; n = n->parent())
    if (n->kind() != K::CONDITIONAL_BRANCH && n->kind() != K::CONDITIONAL_REGION) return n->kind() == K::SOURCE_FILE;
  return false;
}

// Most nodes start and end with a significant token, or have one right
// after (before) the white space they start (end) with. A token that starts
// inside a node's text, not at either edge, is the node's; at an edge only
// a token of no length could be another's, and there the walk is bounded by
// the node's other end instead.
std::optional<SyntaxToken> first_significant(const SyntaxNode& node) {
  std::optional<SyntaxToken> t = node.first_token();
  if (!t || !kind::is_trivia(t->kind())) return t;
  const uint32_t end = node.range().end;
  for (t = t->next_token(); t && t->offset() < end; t = t->next_token())
    if (!kind::is_trivia(t->kind())) return t;
  for (std::optional<SyntaxToken> u = node.first_token(), last = node.last_token(); u; u = u->next_token()) {
    if (!kind::is_trivia(u->kind())) return u;
    if (*u == *last) break;
  }
  return std::nullopt;
}

std::optional<SyntaxToken> last_significant(const SyntaxNode& node) {
  std::optional<SyntaxToken> t = node.last_token();
  if (!t || !kind::is_trivia(t->kind())) return t;
  const uint32_t start = node.range().start;
  for (t = t->prev_token(); t && (t->offset() > start || (t->offset() == start && t->text_len() > 0));
       t = t->prev_token())
    if (!kind::is_trivia(t->kind())) return t;
  for (std::optional<SyntaxToken> u = node.last_token(), first = node.first_token(); u; u = u->prev_token()) {
    if (!kind::is_trivia(u->kind())) return u;
    if (*u == *first) break;
  }
  return std::nullopt;
}

std::string_view name_key(std::string_view token_text) {
  if (!token_text.starts_with('\\')) return token_text;
  token_text.remove_prefix(1);
  while (size_t n = vemra_text::utf8::white_suffix(token_text)) token_text.remove_suffix(n);
  return token_text;
}

bool encrypted(const SyntaxNode& root) {
  for (std::optional<SyntaxToken> t = root.first_token(); t; t = t->next_token()) {
    if (t->text() != PRAGMA) continue;
    std::optional<SyntaxToken> at = t;
    auto next = [&]() -> std::optional<Word> {
      at = at->next_token();
      if (!at) return std::nullopt;
      return Word{at->kind(), at->text()};
    };
    if (protects(next, BEGIN_PROTECTED)) return true;
  }
  return false;
}

}  // namespace vemra_syntax::facts
