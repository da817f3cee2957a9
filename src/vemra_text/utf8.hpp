// UTF-8 text as every stage sees it: validating, decoding and encoding
// characters, repairing bytes that are not UTF-8, finding character
// boundaries, and the character classes and display widths the system splits
// and draws by. The tables behind the classes and widths are utf8proc's.
//
// Decoding never fails: a malformed sequence decodes as U+FFFD and takes one
// byte, so any bytes can be walked. Offsets are byte offsets.
//
// A source file may hold bytes that are not UTF-8 in its comments and
// strings (a Latin-1 copyright sign, most often). Such a stray byte is a
// character of its own wherever characters are counted: a column, a width,
// a boundary. Text that is UTF-8 is counted exactly as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemra_text::utf8 {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// The length of the well-formed sequence that starts at `at` (inside the
// text): 1 to 4, or 0 when the byte there starts none, a stray byte.
// Well-formed as Unicode says: no overlong forms, surrogates or values above
// U+10FFFF.
constexpr size_t sequence_at(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b = byte(at);
  if (b < 0x80) return 1;
  if (b < 0xC2 || b > 0xF4) return 0;
  const size_t n = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (text.size() - at < n) return 0;
  // The second byte's range depends on the lead; later ones are 80..BF.
  const unsigned char lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
  const unsigned char hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
  if (byte(at + 1) < lo || byte(at + 1) > hi) return 0;
  for (size_t i = 2; i < n; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  return n;
}

// The offset of the first byte that is part of no well-formed sequence, or
// the text's size when it is all UTF-8.
size_t first_stray(std::string_view bytes);
// Whether `bytes` is well-formed UTF-8.
inline bool valid(std::string_view bytes) { return first_stray(bytes) == bytes.size(); }
// Whether every byte is ASCII.
bool is_ascii(std::string_view bytes);

// One character decoded: the code point and how many bytes it took.
struct Decoded {
  char32_t c = 0;
  uint32_t len = 1;
};

// The character that starts at `at` (which must lie inside the text).
Decoded decode(std::string_view text, size_t at);
// The character that ends just before `end` (which must be at least 1): the
// longest well-formed sequence ending there, else the last byte as U+FFFD.
Decoded decode_before(std::string_view text, size_t end);

// Appends the UTF-8 form of `c` (a Unicode scalar value).
void encode(std::string& out, char32_t c);

// The bytes as text: each maximal ill-formed subpart (what Unicode names so:
// the longest start of a sequence that could still have been well-formed)
// becomes one U+FFFD. Valid text comes back unchanged.
std::string lossy(std::string_view bytes);

// Whether the byte starts a character (it is no continuation byte).
constexpr bool starts_char(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }
// Of eight bytes read as one word: the top bit of each continuation byte
// (10xxxxxx: the top bit set, the one below clear), and nothing else.
constexpr uint64_t continuation_tops(uint64_t w) { return w & ~(w << 1) & 0x8080'8080'8080'8080ull; }
// The number of bytes whose top bit is set in a word where only top bits
// may be set: summed across the word by one multiplication.
constexpr uint32_t count_tops(uint64_t w) { return static_cast<uint32_t>(((w >> 7) * 0x0101'0101'0101'0101ull) >> 56); }
// Whether the continuation byte at `at` is a stray one: no well-formed
// sequence that starts before it takes it in.
constexpr bool stray_continuation(std::string_view text, size_t at) {
  for (size_t back = 1; back <= 3 && back <= at; ++back)
    if (starts_char(text[at - back])) return sequence_at(text, at - back) <= back;
  return true;
}
// Whether `at` is a character boundary of the text: a byte that starts a
// well-formed sequence or is a stray byte, or the text's end; any offset
// past it is none. Only a continuation byte looks back.
constexpr bool is_boundary(std::string_view text, size_t at) {
  if (at >= text.size()) return at == text.size();
  return starts_char(text[at]) || stray_continuation(text, at);
}
// The largest boundary at or before `at`; offsets past the end give the end.
size_t floor_boundary(std::string_view text, size_t at);
// The number of characters, the text read from its start: well-formed
// sequences and stray bytes, one each.
size_t count(std::string_view text);
// The bytes that are no continuation bytes: the characters of UTF-8 text,
// wherever it is cut.
size_t lead_bytes(std::string_view text);
// The number of characters that start in [from, to) of the text, those that
// begin before `from` not counted: offsets need not be boundaries.
size_t count_between(std::string_view text, size_t from, size_t to);

// Unicode White_Space.
bool is_white_space(char32_t c);
// General category Cc: the C0 and C1 controls and DEL.
constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
// Letters and numbers (general categories L* and N*).
bool is_alphanumeric(char32_t c);
// Not printable as itself in a quoted dump: control, format, surrogate,
// private-use, unassigned and separator characters (the plain space
// excepted), and characters that extend the one before them.
bool is_unprintable(char32_t c);
// Columns a terminal gives the character: 0, 1 or 2.
int width(char32_t c);

// Appends the text with every unprintable character written as an escape,
// so no text can drive a terminal: tab, carriage return, line feed and NUL as
// \t, \r, \n and \0, the others as \u{hex}; a byte that is not UTF-8 as
// U+FFFD. With `quote`, double quotes and backslashes are escaped too, as
// inside a quoted literal.
void escape_into(std::string& out, std::string_view text, bool quote = false);
// The same, as a new text; the text itself when there is nothing to escape.
std::string escaped(std::string_view text);

// A name or a path from the input, the command line or the configuration,
// as the program writes it anywhere (diagnostics, warnings, errors, lists):
// what is not UTF-8 replaced as `lossy` does, then escaped as `escape_into`
// does, but for a combining character right after a character written as
// itself, which stays (an accented name reads the same whichever of its two
// Unicode forms it is written in). A printable name comes back unchanged, so
// a list of them stays usable; applied twice it changes nothing more.
std::string shown(std::string_view bytes);

// How much of a word of the input (a name, a token, a word of a filelist
// or of the configuration) a message or a dump shows: past this many bytes
// it is cut, so a line stays a line however long the word.
inline constexpr size_t WORD_SHOWN = 60;
// The text whole, or, when longer than `most` bytes, its bytes up to the
// last character boundary at or before `most`, then "...".
std::string cut(std::string_view text, size_t most = WORD_SHOWN);
// A word of the input as a message shows it: `cut`, then `shown`.
inline std::string shown_word(std::string_view bytes) { return shown(cut(bytes)); }
// A path as a message quotes it: whole while the system could open a path
// that long (shorter than PATH_MAX bytes); a longer one names no file, and
// is cut as a word is.
std::string cut_path(std::string_view path);

namespace detail {
constexpr bool ascii_white(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }
size_t wide_white_prefix(std::string_view text);
size_t wide_white_suffix(std::string_view text);
}  // namespace detail

// The length in bytes of the White_Space character the text starts or ends
// with, or 0. Inline for ASCII: the preprocessor asks at every token.
inline size_t white_prefix(std::string_view text) {
  if (text.empty()) return 0;
  unsigned char b = static_cast<unsigned char>(text.front());
  return b < 0x80 ? detail::ascii_white(b) : detail::wide_white_prefix(text);
}
inline size_t white_suffix(std::string_view text) {
  if (text.empty()) return 0;
  unsigned char b = static_cast<unsigned char>(text.back());
  return b < 0x80 ? detail::ascii_white(b) : detail::wide_white_suffix(text);
}
inline bool starts_white(std::string_view text) { return white_prefix(text) != 0; }
inline bool ends_white(std::string_view text) { return white_suffix(text) != 0; }

}  // namespace vemra_text::utf8
