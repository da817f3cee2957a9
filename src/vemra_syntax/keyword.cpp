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

// Rows bucketed by length and first letter: a lookup compares against the
// one to six keywords of that bucket, with no hashing at all.
struct Index {
  struct Bucket {
    uint8_t first = 0, count = 0;  // a run of rows, which are sorted by text
  };
  Bucket bucket[MAX_LEN + 1][26] = {};
  uint8_t order[248] = {};  // row indices grouped by bucket
  Index() {
    uint8_t n = 0;
    for (size_t len = 0; len <= MAX_LEN; ++len)
      for (int c = 0; c < 26; ++c) {
        bucket[len][c].first = n;
        for (size_t r = 0; r < std::size(ROWS); ++r)
          if (ROWS[r].text.size() == len && ROWS[r].text[0] == 'a' + c) order[n++] = uint8_t(r);
        bucket[len][c].count = uint8_t(n - bucket[len][c].first);
      }
  }
};

const Index& index() {
  static const Index idx;  // built once; concurrent first callers wait for it
  return idx;
}

}  // namespace

std::span<const Keyword> INDEX_1800_2023() { return ROWS; }

std::optional<SyntaxKind> lookup(std::string_view text) {
  if (text.size() < 2 || text.size() > MAX_LEN) return std::nullopt;
  unsigned c = static_cast<unsigned char>(text[0]) - 'a';
  if (c >= 26) return std::nullopt;
  const Index& idx = index();
  const Index::Bucket& b = idx.bucket[text.size()][c];
  for (uint8_t i = 0; i < b.count; ++i) {
    const Keyword& k = ROWS[idx.order[b.first + i]];
    // Inline comparison: keywords are too short for a call to memcmp to pay.
    size_t j = 1;
    while (j < text.size() && k.text[j] == text[j]) ++j;
    if (j == text.size()) return k.kind;
  }
  return std::nullopt;
}

}  // namespace vemra_syntax::keyword
