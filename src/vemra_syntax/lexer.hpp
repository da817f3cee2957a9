// The lexer: one whole text into tokens that cover every byte exactly once,
// trivia included, ending with one EOF token. It never fails: text that starts
// no token becomes LEX_ERROR tokens, adjacent ones merged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_syntax/kind.hpp"

namespace vemra_syntax::lexer {

struct Token {
  uint32_t start = 0;
  uint32_t end = 0;
  SyntaxKind kind = SyntaxKind::EOF_;

  friend bool operator==(const Token&, const Token&) = default;
};

// Whether a token of this kind may hold bytes that are not UTF-8: a comment
// or a string literal, which every stage keeps as written (a Latin-1
// copyright sign in a heading comment, most often). Anywhere else such a
// byte is text no stage can read.
constexpr bool holds_any_bytes(SyntaxKind k) {
  return k == SyntaxKind::LINE_COMMENT || k == SyntaxKind::BLOCK_COMMENT || k == SyntaxKind::STRING_LITERAL;
}

// The first byte at or after `from` (a character boundary) that is part of
// no UTF-8 sequence and lies in a token that may not hold one, or none.
// `tokens` are the text's own, as `tokenize` made them.
std::optional<uint32_t> stray_outside(std::string_view text, std::span<const Token> tokens, uint32_t from);

class Lexer {
 public:
  // The text must stay alive until tokenize returns and be shorter than
  // 4 GiB. A std::string is required because the scanner relies on the NUL
  // that std::string keeps after its last byte to check bounds only there; a
  // NUL inside the text is input like any other byte.
  explicit Lexer(const std::string& text) : text_(text) {}

  std::vector<Token> tokenize() const;

 private:
  const std::string& text_;
};

}  // namespace vemra_syntax::lexer
