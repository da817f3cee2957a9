// How the formatter measures text. Printed widths count characters (Unicode
// scalar values, a tab as one); where the source's own indentation is
// measured, a tab advances to the next multiple of 8.
#pragma once

#include <cstdint>
#include <string_view>

#include "vemra_text/utf8.hpp"

namespace vemra_fmt::width {

// Characters: every byte that starts one.
inline uint64_t chars(std::string_view s) { return vemra_text::utf8::count(s); }

// The display column where `s` ends when it starts at column `from`, a tab
// advancing to the next multiple of 8.
inline uint64_t display(std::string_view s, uint64_t from = 0) {
  uint64_t col = from;
  for (char c : s) {
    if (c == '\t')
      col = (col / 8 + 1) * 8;
    else
      col += vemra_text::utf8::starts_char(c);
  }
  return col;
}

// The display width of the white space `s` starts with.
inline uint64_t leading(std::string_view s) {
  size_t n = 0;
  while (size_t w = vemra_text::utf8::white_prefix(s.substr(n))) n += w;
  return display(s.substr(0, n));
}

}  // namespace vemra_fmt::width
