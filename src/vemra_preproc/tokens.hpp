// Addressing the tokens of one lexed text: a borrowed view of the text with
// its tokens, ranges of token indices, and single tokens. Everything the
// preprocessor records points into token lists through these, never copying
// text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/lexer.hpp"
#include "vemra_text/span.hpp"

namespace vemra_preproc::tokens {

using vemra_syntax::SyntaxKind;
using vemra_syntax::lexer::Token;
using vemra_text::span::SourceId;
using vemra_text::span::Span;

// One text's tokens, shared read-only by the session's cache, scans and
// expansions, so a holder keeps them alive while the cache grows.
using TokenList = std::vector<Token>;
using SharedTokens = std::shared_ptr<const TokenList>;

// A fast hash for 32-bit ids (the cache is probed once per text, but the
// key is small and the multiply spreads sequential ids well).
struct IdHash {
  size_t operator()(SourceId id) const noexcept {
    uint64_t x = uint64_t{vemra_text::span::raw(id)} * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(x ^ (x >> 32));
  }
};

// For each text of a session, its tokens.
using TokenCache = std::unordered_map<SourceId, SharedTokens, IdHash>;

// A range of token indices [first, end) of one text.
struct TokenSpan {
  SourceId id{};
  uint32_t first = 0;
  uint32_t end = 0;

  constexpr bool empty() const { return first == end; }
  constexpr uint32_t len() const { return end - first; }
  // The bytes the range covers; an empty range is the zero-width span at the
  // start of its first token, clamped to the last token (the EOF).
  Span bytes(std::span<const Token> tokens) const;

  friend constexpr bool operator==(const TokenSpan&, const TokenSpan&) = default;
};

// One token of one text.
struct TokenId {
  SourceId id{};
  uint32_t index = 0;

  friend constexpr bool operator==(const TokenId&, const TokenId&) = default;
};

// A borrowed view of one lexed text: valid while the session that owns the
// text is not changed. The token list always ends with EOF. Indices at or
// past the token count are fatal internal errors.
class Input {
 public:
  Input(std::string_view text, std::span<const Token> tokens, SourceId id) : text_(text), tokens_(tokens), id_(id) {}

  std::string_view text() const { return text_; }
  std::span<const Token> tokens() const { return tokens_; }
  SourceId id() const { return id_; }
  uint32_t count() const { return static_cast<uint32_t>(tokens_.size()); }

  const Token& token(uint32_t index) const {
    if (index >= tokens_.size()) out_of_range(index);
    return tokens_[index];
  }
  SyntaxKind kind(uint32_t index) const { return token(index).kind; }
  // The bytes of one token.
  std::string_view text(uint32_t index) const {
    const Token& t = token(index);
    return text_.substr(t.start, t.end - t.start);
  }
  // The bytes from the start of the range's first token to the end of its
  // last one; empty for an empty range.
  std::string_view text(TokenSpan range) const;

  TokenSpan span(uint32_t first, uint32_t end) const { return TokenSpan{id_, first, end}; }
  TokenId at(uint32_t index) const { return TokenId{id_, index}; }

 private:
  [[noreturn]] void out_of_range(uint32_t index) const;

  std::string_view text_;
  std::span<const Token> tokens_;
  SourceId id_;
};

// Filler: what separates the operands of a directive or a macro usage and is
// trimmed from their ends. Trivia, line continuations and the end of text.
constexpr bool is_filler(SyntaxKind k) {
  return vemra_syntax::kind::is_trivia(k) || k == SyntaxKind::LINE_CONTINUATION || k == SyntaxKind::EOF_;
}

}  // namespace vemra_preproc::tokens
