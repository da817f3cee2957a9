/*
 * Two Unicode services built on valid_at, which sizes one well-formed sequence from its lead byte
 * and then checks that slice whole. lossy copies valid input unchanged and otherwise rebuilds it
 * with U+FFFD for bad bytes. decode turns one sequence into a code point, and the classifiers test
 * code points, answering ASCII without a table lookup.
 */
#include "vemra/utf8.hpp"

#include <utf8proc.h>

#include "vemra_text/files.hpp"

namespace vemra::utf8 {

namespace {

// Length of the valid sequence starting at `p`, or 0.
size_t valid_at(std::string_view s, size_t p) {
  // Bytes are read as unsigned so that comparisons against 0x80 and above hold where char is
  // signed.
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(p);
  if (c < 0x80) return 1;
  size_t n;
  // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF never start a sequence, so they give 0.
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xF0 && c <= 0xF4) n = 4;
  else return 0;
  // A sequence cut off by the end of the text counts as invalid rather than being read past.
  if (p + n > s.size()) return 0;
  return vemra_text::files::valid_utf8(s.substr(p, n)) ? n : 0;
}

}  // namespace

std::string lossy(std::string_view bytes) {
  // Text that is already valid is copied unchanged.
  if (vemra_text::files::valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  size_t p = 0;
  while (p < bytes.size()) {
    size_t n = valid_at(bytes, p);
    if (n) {
      out.append(bytes.substr(p, n));
      p += n;
      continue;
    }
    // One replacement per maximal subpart of a sequence that could have been
    // valid (what Unicode recommends, and what other tools print).
    unsigned char c = static_cast<unsigned char>(bytes[p]);
    // `want` is the length the lead byte promises, and lo..hi the range allowed for its second
    // byte. For E2 82 'A', the E2 82 pair gets one U+FFFD and 'A' is kept; for E0 80, 80 is below
    // A0, so each byte gets its own U+FFFD.
    size_t want = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
    unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    size_t q = p + 1;
    while (q < bytes.size() && q - p < want) {
      unsigned char d = static_cast<unsigned char>(bytes[q]);
      if (q == p + 1 ? (d < lo || d > hi) : (d & 0xC0) != 0x80) break;
      ++q;
    }
    // This is U+FFFD encoded in UTF-8.
    out.append("\xEF\xBF\xBD");
    p = q;
  }
  return out;
}

char32_t decode(std::string_view text, size_t at, size_t& len) {
  // An invalid byte still reports length 1, so a caller stepping by `len` always moves forward.
  len = valid_at(text, at);
  if (len == 0) {
    len = 1;
    return 0xFFFD;
  }
  auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
  switch (len) {
    case 1: return b(0);
    // For C3 A9: (0x03 << 6) | 0x29 = 0xE9.
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

bool is_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool is_alphanumeric(char32_t c) {
  // Only ASCII digits and letters pass here, so '_' is not alphanumeric.
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

}  // namespace vemra::utf8
