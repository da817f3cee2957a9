// A text held whole with its line index, never changed once made, so every
// table that loads the same header can share one: its bytes, where its lines
// start and, for text that is not all ASCII, the characters before each
// block of bytes and where its first byte that is not UTF-8 lies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vemra_text/span.hpp"

namespace vemra_text::text {

struct Text {
  std::string bytes;
  std::vector<uint32_t> line_starts;  // 0, then one past every line feed
  // For a text that is not all ASCII: the characters before each block of
  // BLOCK bytes, so a column costs at most one block's count however long
  // its line. Empty for ASCII text, where a column is a byte count.
  std::vector<uint32_t> block_chars;

  // The offset of the first byte that is part of no UTF-8 sequence (a
  // Latin-1 byte in a comment, say), or the text's size when there is none.
  // Each such byte counts as a character of its own.
  uint32_t first_stray = 0;

  static constexpr uint32_t BLOCK = 256;
  // The number of characters before `offset` (a character boundary).
  uint32_t chars_before(uint32_t offset) const;
  // The line and column of `offset` (a character boundary).
  span::LineCol line_col(uint32_t offset) const;
  // Whether every byte is part of a UTF-8 sequence.
  bool utf8() const { return first_stray == bytes.size(); }

  // The text with its index. Offsets are 32-bit: a text of 4 GiB or more is
  // a fatal internal error.
  static std::shared_ptr<const Text> make(std::string bytes);
};

}  // namespace vemra_text::text
