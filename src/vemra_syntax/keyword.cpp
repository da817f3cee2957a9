#include "vemra_syntax/keyword.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace vemra_syntax::keyword {

namespace {

constexpr Keyword ROWS[] = {
#define KIND(name, group, text) KIND_##group(name, text)
#define KIND_Trivia(name, text)
#define KIND_Literal(name, text)
#define KIND_Punct(name, text)
#define KIND_Lexer(name, text)
#define KIND_Node(name, text)
#define KIND_Keyword(name, text) {text, SyntaxKind::name},
#include "vemra_syntax/kinds.def"
#undef KIND
#undef KIND_Trivia
#undef KIND_Literal
#undef KIND_Punct
#undef KIND_Lexer
#undef KIND_Node
#undef KIND_Keyword
};
static_assert(std::size(ROWS) == 248);

constexpr size_t MAX_LEN = 19;  // "pulsestyle_ondetect"

// An open-addressed table of the rows, a quarter full: a lookup hashes the
// length and three bytes, and most often compares against one row or none.
constexpr size_t SLOTS = 1024;

constexpr size_t hash(std::string_view t) {
  const size_t n = t.size();
  return (n * 0x9E37u + static_cast<unsigned char>(t[0]) * 0x2F1u + static_cast<unsigned char>(t[1]) * 0x65u +
          static_cast<unsigned char>(t[n - 1]) * 0x1Bu) %
         SLOTS;
}

// Each slot holds a row number plus one, or 0 when free.
constexpr auto TABLE = [] {
  std::array<uint8_t, SLOTS> slots{};
  for (size_t r = 0; r < std::size(ROWS); ++r) {
    size_t h = hash(ROWS[r].text);
    while (slots[h] != 0) h = (h + 1) % SLOTS;
    slots[h] = static_cast<uint8_t>(r + 1);
  }
  return slots;
}();

}  // namespace

std::span<const Keyword> INDEX_1800_2023() { return ROWS; }

std::optional<SyntaxKind> lookup(std::string_view text) {
  const size_t n = text.size();
  if (n < 2 || n > MAX_LEN) return std::nullopt;
  for (size_t h = hash(text);; h = (h + 1) % SLOTS) {
    const uint8_t slot = TABLE[h];
    if (slot == 0) return std::nullopt;
    const Keyword& k = ROWS[slot - 1];
    // Inline comparison: keywords are too short for a call to memcmp to pay.
    if (k.text.size() != n) continue;
    size_t j = 0;
    while (j < n && k.text[j] == text[j]) ++j;
    if (j == n) return k.kind;
  }
}

}  // namespace vemra_syntax::keyword
