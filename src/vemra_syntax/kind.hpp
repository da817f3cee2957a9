// SyntaxKind: the one enumeration of every token kind and node kind. Expanded
// from kinds.def, which is the single source of the values, the printed names
// and the fixed texts of punctuation and keywords.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace vemra_syntax::kind {

enum class SyntaxKind : uint16_t {
#define KIND(name, group, text) name,
#include "vemra_syntax/kinds.def"
#undef KIND
  LAST,  // end marker: names no kind
};

enum class Group : uint8_t { Trivia, Literal, Punct, Keyword, Lexer, Node };

constexpr uint16_t raw(SyntaxKind k) { return static_cast<uint16_t>(k); }

// The kind of a raw value; 487 and above stop the program with
// "{} names no SyntaxKind".
SyntaxKind from_raw(uint16_t value);

std::string_view name(SyntaxKind k);
// The fixed text of a punctuation or keyword kind; empty for the rest.
std::string_view text(SyntaxKind k);
Group group(SyntaxKind k);

// A set of syntax kinds, tokens or nodes: one bit per kind.
class KindSet {
 public:
  constexpr KindSet() = default;
  template <std::same_as<SyntaxKind>... K>
  constexpr explicit KindSet(K... kinds) {
    (add(kinds), ...);
  }

  constexpr KindSet& add(SyntaxKind k) {
    bits_[kind::raw(k) / 64] |= uint64_t{1} << (kind::raw(k) % 64);
    return *this;
  }
  constexpr bool has(SyntaxKind k) const { return (bits_[kind::raw(k) / 64] >> (kind::raw(k) % 64)) & 1; }
  // The kinds of both sets.
  constexpr KindSet operator|(const KindSet& other) const {
    KindSet u = *this;
    for (size_t i = 0; i < bits_.size(); ++i) u.bits_[i] |= other.bits_[i];
    return u;
  }
  constexpr bool empty() const {
    for (uint64_t w : bits_)
      if (w != 0) return false;
    return true;
  }

 private:
  std::array<uint64_t, (kind::raw(SyntaxKind::LAST) + 63) / 64> bits_{};
};

// Trivia are exactly the kinds 0 to 3.
constexpr bool is_trivia(SyntaxKind k) { return raw(k) <= 3; }
constexpr bool is_keyword(SyntaxKind k) {
  return raw(k) >= raw(SyntaxKind::ACCEPT_ON_KW) && raw(k) <= raw(SyntaxKind::XOR_KW);
}
constexpr bool is_punct(SyntaxKind k) {
  return raw(k) >= raw(SyntaxKind::L_PAREN) && raw(k) <= raw(SyntaxKind::TILDE_CARET);
}
constexpr bool is_token(SyntaxKind k) { return raw(k) <= raw(SyntaxKind::EOF_); }
constexpr bool is_node(SyntaxKind k) {
  return raw(k) >= raw(SyntaxKind::SOURCE_FILE) && raw(k) < raw(SyntaxKind::LAST);
}

static_assert(raw(SyntaxKind::DIRECTIVE_TRIVIA) == 3);
static_assert(raw(SyntaxKind::LINE_CONTINUATION) == 19);
static_assert(raw(SyntaxKind::TILDE_CARET) == 100);
static_assert(raw(SyntaxKind::ACCEPT_ON_KW) == 101 && raw(SyntaxKind::XOR_KW) == 348);
static_assert(raw(SyntaxKind::LEX_ERROR) == 349 && raw(SyntaxKind::EOF_) == 350);
static_assert(raw(SyntaxKind::SOURCE_FILE) == 351 && raw(SyntaxKind::REPEAT_CONTROL) == 484);
static_assert(raw(SyntaxKind::LAST) == 487);

}  // namespace vemra_syntax::kind

namespace vemra_syntax {
using kind::SyntaxKind;
}

template <>
struct fmt::formatter<vemra_syntax::kind::SyntaxKind> : fmt::formatter<std::string_view> {
  template <typename Ctx>
  auto format(vemra_syntax::kind::SyntaxKind k, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(vemra_syntax::kind::name(k), ctx);
  }
};
