#include "vemra_text/text.hpp"

#include <algorithm>
#include <cstring>

#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_text::text {

namespace {

// The characters that start in [from, to). In UTF-8 one starts at every byte
// but the continuation bytes, wherever the count starts; stray bytes need a
// walk.
uint32_t count(std::string_view text, bool utf8, size_t from, size_t to) {
  if (utf8) return static_cast<uint32_t>(utf8::lead_bytes(text.substr(from, to - from)));
  return static_cast<uint32_t>(utf8::count_between(text, from, to));
}

}  // namespace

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
  t->first_stray = static_cast<uint32_t>(bytes.size());
  if (!utf8::is_ascii(bytes)) {
    t->first_stray = static_cast<uint32_t>(utf8::first_stray(bytes));
    t->block_chars.reserve(bytes.size() / BLOCK + 1);
    uint32_t chars = 0;
    for (size_t at = 0; at <= bytes.size(); at += BLOCK) {
      t->block_chars.push_back(chars);
      chars += count(bytes, t->first_stray == bytes.size(), at, std::min(bytes.size(), at + BLOCK));
    }
  }
  t->bytes = std::move(bytes);
  return t;
}

uint32_t Text::chars_before(uint32_t offset) const {
  if (block_chars.empty()) return offset;
  const uint32_t block = offset / BLOCK;
  return block_chars[block] + count(bytes, utf8(), block * BLOCK, offset);
}

span::LineCol Text::line_col(uint32_t offset) const {
  auto it = std::upper_bound(line_starts.begin(), line_starts.end(), offset);
  const size_t line = static_cast<size_t>(it - line_starts.begin()) - 1;
  return span::LineCol{static_cast<uint32_t>(line + 1), chars_before(offset) - chars_before(line_starts[line]) + 1};
}

}  // namespace vemra_text::text
