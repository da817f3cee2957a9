// A text held whole with its line index, never changed once made, so every
// table that loads the same header can share one: its bytes, where its lines
// start and, for text that is not all ASCII, the characters before each
// block of bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemra_text::text {

struct Text {
  std::string bytes;
  std::vector<uint32_t> line_starts;  // 0, then one past every line feed
  // For a text that is not all ASCII: the characters before each block of
  // BLOCK bytes, so a column costs at most one block's count however long
  // its line. Empty for ASCII text, where a column is a byte count.
  std::vector<uint32_t> block_chars;

  static constexpr uint32_t BLOCK = 256;
  // The number of characters before `offset` (a character boundary).
  uint32_t chars_before(uint32_t offset) const;

  // The text with its index. Offsets are 32-bit: a text of 4 GiB or more is
  // a fatal internal error.
  static std::shared_ptr<const Text> make(std::string bytes);
};

}  // namespace vemra_text::text
