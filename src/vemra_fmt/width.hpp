// How the formatter measures text. Printed widths count characters (Unicode
// scalar values, a tab as one); where the source's own indentation is
// measured, a tab advances to the next multiple of 8.
#pragma once

#include <cstdint>
#include <string_view>

namespace vemra_fmt::width {

// Characters in valid UTF-8: every byte that does not continue a sequence.
inline uint64_t chars(std::string_view s) {
  uint64_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The display width of `s` when it starts at display column `from`, with a
// tab advancing to the next multiple of 8; the column where `s` ends.
inline uint64_t display(std::string_view s, uint64_t from = 0) {
  uint64_t col = from;
  for (char c : s) {
    if (c == '\t')
      col = (col / 8 + 1) * 8;
    else
      col += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  return col;
}

}  // namespace vemra_fmt::width
