#include "vemra_text/text.hpp"

#include <cstring>

#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_text::text {

std::shared_ptr<const Text> Text::make(std::string bytes) {
  if (bytes.size() > UINT32_MAX - 1u) fatal::internal_error("a text of 4 GiB or more cannot be registered");
  auto t = std::make_shared<Text>();
  // Every text of a run is indexed once: the line feeds are found by a
  // search that takes a word at a step, counted first so the index is
  // made at its exact size.
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  auto next_line = [end](const char* p) {
    return static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
  };
  size_t lines = 1;
  for (const char* p = next_line(begin); p; p = next_line(p + 1)) ++lines;
  t->line_starts.reserve(lines);
  t->line_starts.push_back(0);
  for (const char* p = next_line(begin); p; p = next_line(p + 1))
    t->line_starts.push_back(static_cast<uint32_t>(p - begin + 1));
  if (!utf8::is_ascii(bytes)) {
    t->block_chars.reserve(bytes.size() / BLOCK + 1);
    uint32_t chars = 0;
    for (size_t at = 0; at <= bytes.size(); at += BLOCK) {
      t->block_chars.push_back(chars);
      chars += static_cast<uint32_t>(utf8::count(std::string_view(bytes).substr(at, BLOCK)));
    }
  }
  t->bytes = std::move(bytes);
  return t;
}

uint32_t Text::chars_before(uint32_t offset) const {
  if (block_chars.empty()) return offset;
  const uint32_t block = offset / BLOCK;
  const uint32_t from = block * BLOCK;
  return block_chars[block] + static_cast<uint32_t>(utf8::count(std::string_view(bytes).substr(from, offset - from)));
}

}  // namespace vemra_text::text
