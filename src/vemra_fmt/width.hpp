// How the formatter measures text. Printed widths count characters (Unicode
// scalar values, a tab as one); where the source's own indentation is
// measured, a tab advances to the next multiple of 8.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "vemra_text/utf8.hpp"

namespace vemra_fmt::width {

// Characters: every byte that starts one, and every byte that is not UTF-8
// (which a comment or a string may hold).
inline uint64_t chars(std::string_view s) { return vemra_text::utf8::count(s); }

// The display column where `s` ends when it starts at column `from`, a tab
// advancing to the next multiple of 8.
inline uint64_t display(std::string_view s, uint64_t from = 0) {
  uint64_t col = from;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\t') col = (col / 8 + 1) * 8;
    else col += vemra_text::utf8::is_boundary(s, i);
  }
  return col;
}

// The display width of the white space `s` starts with.
inline uint64_t leading(std::string_view s) {
  size_t n = 0;
  while (size_t w = vemra_text::utf8::white_prefix(s.substr(n))) n += w;
  return display(s.substr(0, n));
}

// Whether the line of `text` that holds `offset` is longer than `width`
// characters (its line end left out).
inline bool line_past(std::string_view text, uint32_t offset, uint64_t width) {
  const size_t nl = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  const size_t start = nl == std::string_view::npos ? 0 : nl + 1;
  size_t end = text.find('\n', offset);
  if (end == std::string_view::npos) end = text.size();
  if (end > start && text[end - 1] == '\r') --end;
  // No more bytes than that, the line holds no more characters.
  return end - start > width && chars(text.substr(start, end - start)) > width;
}

// Where offsets of one text lie on their lines. Each measure resumes from
// the offset measured before when the next one lies further on, so offsets
// measured in ascending order (as the layout visits a file) cost time linear
// in the text, however long its lines.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  struct Place {
    uint64_t display = 0;  // display column: tabs to the next multiple of 8
    uint64_t chars = 0;    // characters from the line's start
    uint64_t indent = 0;   // display width of the line's leading white space
    uint32_t line = 0;     // offset of the line's start
    char first = 0;        // the line's first character after its white space
  };

  Place at(uint32_t offset) {
    if (!valid_ || offset < at_) {
      const size_t nl = offset == 0 ? std::string_view::npos : text_.rfind('\n', offset - 1);
      start(nl == std::string_view::npos ? 0 : static_cast<uint32_t>(nl + 1), offset);
    } else if (const void* nl = memrchr(text_.data() + at_, '\n', offset - at_)) {
      // A later line: its start is after the last line feed before `offset`.
      scanned_ += offset - at_;
      start(static_cast<uint32_t>(static_cast<const char*>(nl) - text_.data() + 1), offset);
    }
    const std::string_view s = text_.substr(at_, offset - at_);
    scanned_ += s.size();
    // Without a tab, each character is one display column.
    const uint64_t n = chars(s);
    place_.display = std::memchr(s.data(), '\t', s.size()) ? display(s, place_.display) : place_.display + n;
    place_.chars += n;
    at_ = offset;
    return place_;
  }

 private:
  void start(uint32_t line, uint32_t offset) {
    scanned_ += offset - line;
    at_ = line;
    const std::string_view before = text_.substr(line, offset - line);
    size_t n = 0;
    while (size_t w = vemra_text::utf8::white_prefix(before.substr(n))) n += w;
    place_ = Place{0, 0, display(before.substr(0, n)), line, line + n < text_.size() ? text_[line + n] : '\0'};
    valid_ = true;
  }

  // Bytes read so far, for the tests that bound the work.
 public:
  uint64_t scanned() const { return scanned_; }

 private:
  std::string_view text_;
  uint32_t at_ = 0;
  Place place_;
  bool valid_ = false;
  uint64_t scanned_ = 0;
};

}  // namespace vemra_fmt::width
