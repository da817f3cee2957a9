// The lexer: one whole text into tokens that cover every byte exactly once,
// trivia included, ending with one EOF token. It never fails: text that starts
// no token becomes LEX_ERROR tokens, adjacent ones merged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vemra_syntax/kind.hpp"

namespace vemra_syntax::lexer {

struct Token {
  uint32_t start = 0;
  uint32_t end = 0;
  SyntaxKind kind = SyntaxKind::EOF_;

  friend bool operator==(const Token&, const Token&) = default;
};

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
