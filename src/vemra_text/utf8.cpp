#include "vemra_text/utf8.hpp"

#include <climits>
#include <cstdio>
#include <cstring>

#include <utf8proc.h>

namespace vemra_text::utf8 {

namespace {

// Hands `word` each eight bytes of `bytes` read as one word, then `byte`
// each byte left over.
template <class Word, class Byte>
void by_words(std::string_view bytes, Word&& word, Byte&& byte) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    word(w);
  }
  for (; n > 0; ++p, --n) byte(*p);
}

}  // namespace

size_t first_stray(std::string_view bytes) {
  const size_t size = bytes.size();
  size_t p = 0;
  while (p < size) {
    // Eight ASCII bytes at a time.
    if (size - p >= 8) {
      uint64_t w;
      std::memcpy(&w, bytes.data() + p, 8);
      if ((w & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    const size_t n = sequence_at(bytes, p);
    if (n == 0) return p;
    p += n;
  }
  return size;
}

bool is_ascii(std::string_view bytes) {
  uint64_t high = 0;
  by_words(
      bytes, [&](uint64_t w) { high |= w; }, [&](char b) { high |= static_cast<unsigned char>(b); });
  return (high & 0x8080808080808080ull) == 0;
}

Decoded decode(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
  // The same judgement as every count and boundary: sequence_at's.
  switch (sequence_at(text, at)) {
    case 1: return {byte(0), 1};
    case 2: return {(byte(0) & 0x1F) << 6 | (byte(1) & 0x3F), 2};
    case 3: return {(byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F), 3};
    case 4: return {(byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F), 4};
    default: return {REPLACEMENT, 1};
  }
}

Decoded decode_before(std::string_view text, size_t end) {
  unsigned char b = static_cast<unsigned char>(text[end - 1]);
  if (b < 0x80) return {b, 1};
  for (size_t back = 2; back <= 4 && back <= end; ++back) {
    if (!starts_char(text[end - back])) continue;
    Decoded d = decode(text, end - back);
    if (d.len == back) return d;
    break;
  }
  return {REPLACEMENT, 1};
}

void encode(std::string& out, char32_t c) {
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

std::string lossy(std::string_view bytes) {
  if (valid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  size_t p = 0;
  while (p < bytes.size()) {
    if (size_t n = sequence_at(bytes, p)) {
      out.append(bytes.substr(p, n));
      p += n;
      continue;
    }
    // The maximal subpart: a lead byte and the continuation bytes that
    // could still follow it (their range depends on the lead).
    unsigned char c = static_cast<unsigned char>(bytes[p]);
    size_t want = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
    unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    size_t q = p + 1;
    while (q < bytes.size() && q - p < want) {
      unsigned char d = static_cast<unsigned char>(bytes[q]);
      if (q == p + 1 ? (d < lo || d > hi) : (d & 0xC0) != 0x80) break;
      ++q;
    }
    encode(out, REPLACEMENT);
    p = q;
  }
  return out;
}

size_t floor_boundary(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  while (at > 0 && !is_boundary(text, at)) --at;
  return at;
}

std::string cut(std::string_view text, size_t most) {
  if (text.size() <= most) return std::string(text);
  std::string out(text.substr(0, floor_boundary(text, most)));
  out += "...";
  return out;
}

std::string cut_path(std::string_view path) { return path.size() < PATH_MAX ? std::string(path) : cut(path); }

namespace {

// The characters from `p`, a boundary, up to `to`, walked a sequence at a
// time, eight ASCII bytes a step.
size_t walk(std::string_view text, size_t p, size_t to) {
  size_t chars = 0;
  while (p < to) {
    if (to - p >= 8) {
      uint64_t w;
      std::memcpy(&w, text.data() + p, 8);
      if ((w & 0x8080808080808080ull) == 0) {
        p += 8;
        chars += 8;
        continue;
      }
    }
    const size_t n = sequence_at(text, p);
    p += n == 0 ? 1 : n;
    ++chars;
  }
  return chars;
}

}  // namespace

size_t lead_bytes(std::string_view text) {
  // Eight bytes a step, the continuation bytes among them counted at once.
  size_t continuations = 0;
  by_words(
      text, [&](uint64_t w) { continuations += count_tops(continuation_tops(w)); },
      [&](char b) { continuations += !starts_char(b); });
  return text.size() - continuations;
}

size_t count(std::string_view text) {
  // Without a continuation byte, every byte starts a character, stray or
  // not.
  const size_t leads = lead_bytes(text);
  return leads == text.size() ? leads : walk(text, 0, text.size());
}

size_t count_between(std::string_view text, size_t from, size_t to) {
  // Continuation bytes at `from` belong to a character that starts before
  // it, unless they are stray; the first boundary is at most three on.
  while (from < to && !starts_char(text[from]) && !stray_continuation(text, from)) ++from;
  return walk(text, from, to);
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  if (c == 0x85) return true;
  // Beyond ASCII and NEL, White_Space is exactly the separators.
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP: return true;
    default: return false;
  }
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO: return true;
    default: return false;
  }
}

bool is_unprintable(char32_t c) {
  const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
  switch (p->category) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP: return true;
    case UTF8PROC_CATEGORY_ZS: return c != ' ';
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME: return true;
    default: return p->boundclass == UTF8PROC_BOUNDCLASS_EXTEND;
  }
}

int width(char32_t c) { return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c)); }

namespace {

// Whether the character joins the one before it on screen: a combining mark,
// or another printable character that extends a grapheme cluster.
bool attaches(char32_t c) {
  const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
  switch (p->category) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME: return true;
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP: return false;
    default: return p->boundclass == UTF8PROC_BOUNDCLASS_EXTEND;
  }
}

// `escape_into`, and with `keep_attached` a combining character that follows
// one written as itself is written as itself too.
void escape(std::string& out, std::string_view text, bool quote, bool keep_attached) {
  bool after_plain = false;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      if (quote && (b == '"' || b == '\\')) out += '\\';
      out += static_cast<char>(b);
      after_plain = true;
      ++i;
      continue;
    }
    const Decoded d = decode(text, i);
    bool plain = false;
    switch (d.c) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (b >= 0x80 && d.len == 1) {
          // No UTF-8 here: a lone byte may be a terminal's 8-bit control.
          encode(out, REPLACEMENT);
        } else if (is_unprintable(d.c) && !(keep_attached && after_plain && attaches(d.c))) {
          char hex[16];
          int n = std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(d.c));
          out.append(hex, static_cast<size_t>(n));
        } else {
          out.append(text.substr(i, d.len));
          plain = true;
        }
    }
    after_plain = plain;
    i += d.len;
  }
}

// Whether every byte is printable ASCII, so no escape is needed.
bool plain_ascii(std::string_view text) {
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F) return false;
  }
  return true;
}

}  // namespace

void escape_into(std::string& out, std::string_view text, bool quote) { escape(out, text, quote, false); }

std::string escaped(std::string_view text) {
  if (plain_ascii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  escape_into(out, text);
  return out;
}

std::string shown(std::string_view bytes) {
  if (plain_ascii(bytes)) return std::string(bytes);
  const std::string text = lossy(bytes);
  std::string out;
  out.reserve(text.size() + 8);
  escape(out, text, false, true);
  return out;
}

size_t detail::wide_white_prefix(std::string_view text) {
  Decoded d = decode(text, 0);
  return is_white_space(d.c) ? d.len : 0;
}

size_t detail::wide_white_suffix(std::string_view text) {
  Decoded d = decode_before(text, text.size());
  return is_white_space(d.c) ? d.len : 0;
}

}  // namespace vemra_text::utf8
