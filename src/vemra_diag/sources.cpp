#include "vemra_diag/sources.hpp"

#include <algorithm>
#include <cstring>

#include "vemra_text/utf8.hpp"

namespace vemra_diag::sources {

using vemra_text::utf8::continuation_tops;
using vemra_text::utf8::count_tops;
using vemra_text::utf8::is_boundary;
using vemra_text::utf8::starts_char;

namespace {

constexpr uint64_t ONES = 0x0101'0101'0101'0101ull, LOW = 0x7F7F'7F7F'7F7F'7F7Full;

}  // namespace

LineIndex::LineIndex(std::string_view text) : text(text) {
  // Eight bytes at a time. A line's characters are its bytes less their
  // continuation bytes (10xxxxxx: the top bit set, the one below clear);
  // the line feed is a character of its own. In a word, the line feeds are
  // the bytes whose xor with '\n' is zero, marked exactly by their top bits
  // and taken lowest first.
  const char* p = text.data();
  const size_t size = text.size();
  uint32_t start = 0, chars = 0, continued = 0;
  auto line_ends = [&](uint32_t end) {
    const uint32_t len = end - start - continued;
    lines.push_back(Line{start, end, chars, len});
    chars += len + 1;
    start = end + 1;
    continued = 0;
  };
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    const uint64_t cont = continuation_tops(w);
    const uint64_t x = w ^ (ONES * '\n');
    uint64_t feeds = ~(((x & LOW) + LOW) | x | LOW);
    uint64_t counted = 0;  // the bits of `cont` already counted
    while (feeds != 0) {
      const int bit = __builtin_ctzll(feeds);  // the top bit of a line feed
      const uint64_t below = (uint64_t{1} << bit) - 1;
      continued += count_tops(cont & below & ~counted);
      counted = below | (uint64_t{1} << bit);
      line_ends(static_cast<uint32_t>(i) + static_cast<uint32_t>(bit) / 8);
      feeds &= feeds - 1;
    }
    continued += count_tops(cont & ~counted);
  }
  for (; i < size; ++i) {
    if (p[i] == '\n') line_ends(static_cast<uint32_t>(i));
    else continued += !starts_char(p[i]);
  }
  const uint32_t end = static_cast<uint32_t>(size);
  lines.push_back(Line{start, end, chars, end - start - continued});
  // A byte that is not UTF-8 (in a comment or a string) is a character of
  // its own, continuation byte or not: count such a text again, line by
  // line.
  if (vemra_text::utf8::valid(text)) return;
  chars = 0;
  for (Line& l : lines) {
    l.char_start = chars;
    l.char_len = static_cast<uint32_t>(vemra_text::utf8::count(text.substr(l.byte_start, l.byte_end - l.byte_start)));
    chars += l.char_len + 1;
  }
}

std::optional<uint32_t> LineIndex::char_offset(uint32_t byte) const {
  if (!is_boundary(text, byte)) return std::nullopt;
  auto it =
      std::upper_bound(lines.begin(), lines.end(), byte, [](uint32_t b, const Line& l) { return b < l.byte_start; });
  const Line& line = *(it - 1);
  return line.char_start +
         static_cast<uint32_t>(vemra_text::utf8::count(text.substr(line.byte_start, byte - line.byte_start)));
}

size_t LineIndex::line_of(uint32_t char_offset) const {
  auto it = std::upper_bound(lines.begin(), lines.end(), char_offset,
                             [](uint32_t c, const Line& l) { return c < l.char_start; });
  return static_cast<size_t>(it - lines.begin()) - 1;
}

std::string Sources::name(SourceId id) const {
  const std::string* path = origins.path(id);
  return path ? vemra_text::utf8::shown(*path) : std::string("<expansion>");
}

const LineIndex& Sources::lines(SourceId id) {
  const auto& buffer = origins.buffer(id);
  auto key = vemra_text::span::raw(buffer.id);
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.emplace(key, LineIndex(buffer.text())).first;
  return it->second;
}

std::optional<LineCol> Sources::line_col(SourceId id, uint32_t offset) const {
  // The origins table treats such offsets as broken invariants; a report
  // shows "?" for them instead.
  if (!is_boundary(origins.text(id), offset)) return std::nullopt;
  return origins.line_col(id, offset);
}

}  // namespace vemra_diag::sources
