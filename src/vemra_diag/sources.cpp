#include "vemra_diag/sources.hpp"

#include <algorithm>

#include "vemra_text/utf8.hpp"

namespace vemra_diag::sources {

using vemra_text::utf8::is_boundary;
using vemra_text::utf8::starts_char;

LineIndex::LineIndex(std::string_view text) : text(text) {
  Line line;
  uint32_t chars = 0;
  for (uint32_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      line.byte_end = i;
      line.char_len = chars - line.char_start;
      lines.push_back(line);
      ++chars;
      line = Line{i + 1, 0, chars, 0};
      continue;
    }
    if (starts_char(c)) ++chars;
  }
  line.byte_end = static_cast<uint32_t>(text.size());
  line.char_len = chars - line.char_start;
  lines.push_back(line);
}

std::optional<uint32_t> LineIndex::char_offset(uint32_t byte) const {
  if (!is_boundary(text, byte)) return std::nullopt;
  auto it = std::upper_bound(lines.begin(), lines.end(), byte,
                             [](uint32_t b, const Line& l) { return b < l.byte_start; });
  const Line& line = *(it - 1);
  return line.char_start + static_cast<uint32_t>(vemra_text::utf8::count(text.substr(line.byte_start, byte - line.byte_start)));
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
