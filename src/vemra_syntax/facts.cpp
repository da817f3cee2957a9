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

// Most nodes start and end with a significant token: the other end of the
// node, which bounds the walk, is found only where one does not.
std::optional<SyntaxToken> first_significant(const SyntaxNode& node) {
  std::optional<SyntaxToken> t = node.first_token();
  if (!t || !kind::is_trivia(t->kind())) return t;
  for (const std::optional<SyntaxToken> last = node.last_token(); *t != *last;) {
    t = t->next_token();
    if (!t) break;
    if (!kind::is_trivia(t->kind())) return t;
  }
  return std::nullopt;
}

std::optional<SyntaxToken> last_significant(const SyntaxNode& node) {
  std::optional<SyntaxToken> t = node.last_token();
  if (!t || !kind::is_trivia(t->kind())) return t;
  for (const std::optional<SyntaxToken> first = node.first_token(); *t != *first;) {
    t = t->prev_token();
    if (!t) break;
    if (!kind::is_trivia(t->kind())) return t;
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
