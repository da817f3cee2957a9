// What the report writer needs to know of the texts behind one file's
// diagnostics: their names, and their lines, split once per text and kept for
// every report of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vemra_text/origins.hpp"
#include "vemra_text/span.hpp"

namespace vemra_diag::sources {

using vemra_text::origins::Origins;
using vemra_text::span::LineCol;
using vemra_text::span::SourceId;

// One line of a text, without its line feed, in bytes and in characters.
struct Line {
  uint32_t byte_start = 0;
  uint32_t byte_end = 0;
  uint32_t char_start = 0;
  uint32_t char_len = 0;
};

// A text split at line feeds. A text ending in a line feed has an empty last
// line, so the offset of its end can be placed like any other.
struct LineIndex {
  std::string_view text;
  std::vector<Line> lines;  // never empty

  explicit LineIndex(std::string_view text);
  // The character offset of a byte offset; nothing when the offset lies past
  // the text or inside a character.
  std::optional<uint32_t> char_offset(uint32_t byte) const;
  // The line holding a character offset (a line feed belongs to the line it
  // ends); offsets past the text give the last line.
  size_t line_of(uint32_t char_offset) const;
};

class Sources {
 public:
  explicit Sources(const Origins& origins) : origins(origins) {}

  // The path the id's text was read from, as `vemra_text::utf8::shown` writes
  // it, or "<expansion>" for a text made by expansion.
  std::string name(SourceId id) const;
  // The lines of the whole text behind the id; built on first request.
  const LineIndex& lines(SourceId id);
  // Line and column of a byte offset, or nothing when it cannot be found.
  std::optional<LineCol> line_col(SourceId id, uint32_t offset) const;

  const Origins& origins;

 private:
  // Keyed by the plain view of the text: every view of it shares one index.
  std::unordered_map<uint32_t, LineIndex> cache_;
};

}  // namespace vemra_diag::sources
