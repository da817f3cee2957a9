/*
 * Decodes UTF-8 one character at a time and never fails, encodes code points back to UTF-8,
 * classifies white space and control characters, and takes display widths from utf8proc; valid()
 * rebuilds a string through the decoder.
 */
#include "vemra_diag/unicode.hpp"

#include <utf8proc.h>

namespace vemra_diag::unicode {

// Reads s[i], so i must be below s.size(). The lead byte sets the sequence length and the least
// code point that length may encode: C0 80 would give 0, which is below 0x80, so it yields U+FFFD
// and the next call sees 80 on its own.
char32_t next(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  }
  // A continuation byte or a lead byte of F8 to FF, or a sequence cut off by the end of s, gives
  // U+FFFD.
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return c;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

int width(char32_t c) { return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c)); }

std::string valid(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t from = i;
    char32_t c = next(s, i);
    // A bad byte writes one encoded U+FFFD; a literal U+FFFD in the input is copied as its own
    // three bytes.
    if (c == 0xFFFD && !(i - from == 3 && s.substr(from, 3) == "\xEF\xBF\xBD"))
      append(out, c);
    else
      out.append(s.substr(from, i - from));
  }
  return out;
}

}  // namespace vemra_diag::unicode
