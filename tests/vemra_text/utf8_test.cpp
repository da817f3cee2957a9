// The one UTF-8 module: what counts as well-formed, how malformed bytes
// decode and are repaired, boundaries, the classes and widths, and how a
// name or a path is shown.
#include "vemra_text/utf8.hpp"

#include <climits>

#include <gtest/gtest.h>

namespace {

namespace utf8 = vemra_text::utf8;

TEST(Utf8, Valid) {
  struct Case {
    std::string bytes;
    bool ok;
  } cases[] = {
      {"", true},
      {"plain ascii text that is long enough", true},
      {"caf\xc3\xa9", true},
      {"\xe2\x82\xac and \xf0\x9f\x98\x80", true},
      {"\xc3", false},              // truncated
      {"\xc0\xaf", false},          // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\x80", false},              // lone continuation byte
      {std::string("a\0b", 3), true},
      {"eight ascii then \xff", false},  // past the eight-byte fast path
  };
  for (const Case& c : cases) EXPECT_EQ(utf8::valid(c.bytes), c.ok) << c.bytes;
}

TEST(Utf8, DecodeForwardAndBackward) {
  struct Case {
    std::string text;
    size_t at;  // decode here
    char32_t c;
    uint32_t len;
  } cases[] = {
      {"a", 0, 'a', 1},
      {"\xc3\xa9", 0, 0xE9, 2},
      {"\xe2\x82\xac", 0, 0x20AC, 3},
      {"\xf0\x9f\x98\x80", 0, 0x1F600, 4},
      {"\xef\xbf\xbd", 0, 0xFFFD, 3},  // a written replacement character is one
      // Malformed: one byte, as U+FFFD.
      {"\xc3(", 0, 0xFFFD, 1},
      {"\xc0\xaf", 0, 0xFFFD, 1},
      {"\xed\xa0\x80", 0, 0xFFFD, 1},
      {"\xe2\x82", 0, 0xFFFD, 1},
      {"\xa9", 0, 0xFFFD, 1},
  };
  for (const Case& c : cases) {
    utf8::Decoded d = utf8::decode(c.text, c.at);
    EXPECT_EQ(d.c, c.c) << c.text;
    EXPECT_EQ(d.len, c.len) << c.text;
    // Backwards from the end of a whole character gives the same; from the
    // end of a malformed text, its last byte.
    utf8::Decoded b = utf8::decode_before(c.text, c.text.size());
    if (c.len == c.text.size()) {
      EXPECT_EQ(b.c, c.c) << c.text;
      EXPECT_EQ(b.len, c.len) << c.text;
    } else {
      EXPECT_EQ(b.len, 1u) << c.text;
    }
  }
}

TEST(Utf8, EncodeRoundTrips) {
  for (char32_t c : {U'a', U'\u00e9', U'\u20ac', U'\U0001F600', U'\u0000', U'\U0010FFFF'}) {
    std::string s;
    utf8::encode(s, c);
    EXPECT_TRUE(utf8::valid(s));
    EXPECT_EQ(utf8::decode(s, 0).c, c);
    EXPECT_EQ(utf8::decode(s, 0).len, s.size());
  }
}

TEST(Utf8, Lossy) {
  EXPECT_EQ(utf8::lossy("ok"), "ok");
  EXPECT_EQ(utf8::lossy("a\xff"
                        "b"),
            "a\xEF\xBF\xBD"
            "b");
  // One replacement per maximal subpart: E2 82 is the start of a valid
  // three-byte sequence cut short.
  EXPECT_EQ(utf8::lossy("\xE2\x82"
                        "x"),
            "\xEF\xBF\xBD"
            "x");
  EXPECT_EQ(utf8::lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf8::lossy("\xF0\x9F\x98"), "\xEF\xBF\xBD");
}

TEST(Utf8, Boundaries) {
  const std::string_view t = "a\xc3\xa9z";  // a é z
  EXPECT_TRUE(utf8::is_boundary(t, 0));
  EXPECT_TRUE(utf8::is_boundary(t, 1));
  EXPECT_FALSE(utf8::is_boundary(t, 2));
  EXPECT_TRUE(utf8::is_boundary(t, 4));
  EXPECT_FALSE(utf8::is_boundary(t, 5));
  EXPECT_EQ(utf8::floor_boundary(t, 2), 1u);
  EXPECT_EQ(utf8::floor_boundary(t, 3), 3u);
  EXPECT_EQ(utf8::floor_boundary(t, 99), 4u);
  EXPECT_EQ(utf8::count(t), 3u);
}

TEST(Utf8, StrayBytesAreCharactersOfTheirOwn) {
  // A byte that is part of no well-formed sequence (Latin-1 in a comment)
  // starts a character and ends one.
  struct Case {
    std::string text;
    size_t first_stray;  // the text's size when there is none
    std::vector<size_t> boundaries;
  } cases[] = {
      {"a\xc3\xa9z", 4, {0, 1, 3, 4}},
      {"\xa9", 0, {0, 1}},
      {"a\xa9"
       "b",
       1,
       {0, 1, 2, 3}},
      {"\xc3\xa9\xa9", 2, {0, 2, 3}},  // a character, then a stray continuation
      {"\xe2\x82\xac\x80", 3, {0, 3, 4}},
      {"\xf0\x9f\x98\x80\xbf\xbf\xbf", 4, {0, 4, 5, 6, 7}},  // no lead stands within three bytes
      {"\xe2\x82x", 0, {0, 1, 2, 3}},                        // a sequence cut short: each byte
      {"\xed\xa0\x80", 0, {0, 1, 2, 3}},                     // a surrogate
      {"\xc0\xaf", 0, {0, 1, 2}},                            // an overlong form
      {"caf\xe9 ", 3, {0, 1, 2, 3, 4, 5}},                   // Latin-1 e-acute before a space
      {"\xff\xfe", 0, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<size_t> boundaries;
    for (size_t at = 0; at <= c.text.size() + 1; ++at)
      if (utf8::is_boundary(c.text, at)) boundaries.push_back(at);
    EXPECT_EQ(boundaries, c.boundaries) << c.text;
    EXPECT_EQ(utf8::first_stray(c.text), c.first_stray) << c.text;
    EXPECT_EQ(utf8::valid(c.text), c.first_stray == c.text.size()) << c.text;
    EXPECT_EQ(utf8::count(c.text), c.boundaries.size() - 1) << c.text;
    EXPECT_EQ(utf8::floor_boundary(c.text, c.text.size() - 1), c.boundaries[c.boundaries.size() - 2]) << c.text;
    // Decoding steps from boundary to boundary.
    std::vector<size_t> steps{0};
    for (size_t at = 0; at < c.text.size();) steps.push_back(at += utf8::decode(c.text, at).len);
    EXPECT_EQ(steps, c.boundaries) << c.text;
  }
}

TEST(Utf8, CountAgreesWithOneByteAtATime) {
  // Characters of every length, and malformed bytes, at every offset and
  // length around the eight-byte steps: a text counted from its start has a
  // character at every boundary; counted inside the whole, what starts
  // before the range is not counted again.
  const std::string pool =
      "a\xc3\xa9z\xe2\x82\xac\xf0\x9f\x98\x80\x80\xbf\xff\xc0 \x7f\xe3\x80\x80xy\xc2\xa0\xf4\x8f\xbf\xbfq";
  for (size_t from = 0; from < 9; ++from)
    for (size_t len = 0; from + len <= pool.size(); ++len) {
      const std::string_view t = std::string_view(pool).substr(from, len);
      size_t boundaries = 0, leads = 0, inside = 0;
      for (size_t i = 0; i < t.size(); ++i) {
        boundaries += utf8::is_boundary(t, i);
        leads += utf8::starts_char(t[i]);
        inside += utf8::is_boundary(pool, from + i);
      }
      EXPECT_EQ(utf8::count(t), boundaries) << from << "+" << len;
      EXPECT_EQ(utf8::lead_bytes(t), leads) << from << "+" << len;
      EXPECT_EQ(utf8::count_between(pool, from, from + len), inside) << from << "+" << len;
    }
}

TEST(Utf8, WhiteSpaceIsExactlyTheUnicodeProperty) {
  const char32_t white[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                            0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : white) EXPECT_TRUE(utf8::is_white_space(c)) << std::hex << uint32_t(c);
  // Close neighbours that are not: controls, the zero-width space, the
  // Mongolian vowel separator (no longer White_Space), the BOM.
  const char32_t not_white[] = {0x08, 0x0E, 0x1C, 0x1F, 0x84, 0x200B, 0x180E, 0xFEFF, 'a'};
  for (char32_t c : not_white) EXPECT_FALSE(utf8::is_white_space(c)) << std::hex << uint32_t(c);
  EXPECT_TRUE(utf8::starts_white("\xe3\x80\x80x"));
  EXPECT_TRUE(utf8::ends_white("x\xc2\xa0"));
  EXPECT_FALSE(utf8::ends_white("x\xc2\xa9"));
  EXPECT_FALSE(utf8::starts_white(""));
  EXPECT_EQ(utf8::white_suffix("x\xe2\x80\x83"), 3u);  // an em space
  EXPECT_EQ(utf8::white_prefix("\xc2\x85x"), 2u);      // next line
  EXPECT_EQ(utf8::white_suffix("x\t"), 1u);
}

TEST(Utf8, WidthsAndClasses) {
  EXPECT_EQ(utf8::width('a'), 1);
  EXPECT_EQ(utf8::width(0x4E2D), 2);  // a CJK ideograph
  EXPECT_EQ(utf8::width(0x0301), 0);  // a combining accent
  EXPECT_TRUE(utf8::is_control(0x1B));
  EXPECT_TRUE(utf8::is_control(0x9B));
  EXPECT_FALSE(utf8::is_control(0xA0));
  EXPECT_TRUE(utf8::is_alphanumeric(0x0416));  // Cyrillic letter
  EXPECT_TRUE(utf8::is_alphanumeric(0x0663));  // Arabic-Indic digit
  EXPECT_FALSE(utf8::is_alphanumeric('_'));
  EXPECT_TRUE(utf8::is_unprintable(0x200B));
  EXPECT_TRUE(utf8::is_unprintable(0x0301));
  EXPECT_FALSE(utf8::is_unprintable(0xE9));
}

TEST(Utf8, ShownNamesAndPaths) {
  struct Case {
    std::string bytes, want;
  } cases[] = {
      // Printable names come back as they are, so a list of them still works.
      {"rtl/core/alu.sv", "rtl/core/alu.sv"},
      {"my design/caf\xc3\xa9.sv", "my design/caf\xc3\xa9.sv"},
      {"cafe\xcc\x81.sv", "cafe\xcc\x81.sv"},  // the accent written apart, after its letter
      {"\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87"},
      {"back\\slash \"quoted\"", "back\\slash \"quoted\""},
      // What could drive a terminal or hide itself is escaped.
      {"top\x1b]0;owned\x07", "top\\u{1b}]0;owned\\u{7}"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {std::string("nul\0", 4), "nul\\0"},
      {"del\x7f", "del\\u{7f}"},
      {"csi\xc2\x9b"
       "31m",
       "csi\\u{9b}31m"},
      {"abc\xe2\x80\xae"
       "cba",
       "abc\\u{202e}cba"},  // a right-to-left override
      {"nb\xc2\xa0sp", "nb\\u{a0}sp"},
      {"\xcc\x81lone", "\\u{301}lone"},     // a combining mark with nothing to sit on
      {"\x1b\xcc\x81", "\\u{1b}\\u{301}"},  // nor after an escape
      // Bytes that are not UTF-8, a lone 8-bit CSI among them, are replaced.
      {"bad\x9b"
       "31m\xff",
       "bad\xef\xbf\xbd"
       "31m\xef\xbf\xbd"},
      {"\xe2\x82", "\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8::shown(c.bytes), c.want) << c.bytes;
    EXPECT_EQ(utf8::shown(c.want), c.want) << "shown twice: " << c.bytes;
  }
}

// A word of any length is shown cut past 60 bytes, at a character boundary,
// then escaped.
TEST(Utf8, LongWordsAreCut) {
  const std::string a60(60, 'a'), a59(59, 'a');
  struct Case {
    std::string bytes, cut, shown;
  } cases[] = {
      {"", "", ""},
      {a60, a60, a60},
      {a60 + "b", a60 + "...", a60 + "..."},
      {std::string(1 << 20, 'x'), std::string(60, 'x') + "...", std::string(60, 'x') + "..."},
      // The cut never splits a character, nor runs past byte 60.
      {a59 + "\xc3\xa9z", a59 + "...", a59 + "..."},
      {std::string(58, 'a') + "\xc3\xa9z", std::string(58, 'a') + "\xc3\xa9...", std::string(58, 'a') + "\xc3\xa9..."},
      // Escaping comes after the cut: what it adds is not counted.
      {std::string(30, '\x1b') + a60, std::string(30, '\x1b') + std::string(30, 'a') + "...",
       [] {
         std::string escapes;
         for (int i = 0; i < 30; ++i) escapes += "\\u{1b}";
         return escapes + std::string(30, 'a') + "...";
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8::cut(c.bytes), c.cut) << c.bytes.substr(0, 80);
    EXPECT_EQ(utf8::shown_word(c.bytes), c.shown) << c.bytes.substr(0, 80);
  }
  EXPECT_EQ(utf8::cut("abcdef", 3), "abc...");
  // A path stays whole while the system could open one that long.
  const std::string under(PATH_MAX - 1, 'p'), at(PATH_MAX, 'p');
  EXPECT_EQ(utf8::cut_path(under), under);
  EXPECT_EQ(utf8::cut_path(at), std::string(60, 'p') + "...");
}

TEST(Utf8, EscapedTextsNeverCarryBytesThatAreNotUtf8) {
  // A lone byte passed through as it was, where a terminal may read it as
  // an 8-bit control.
  EXPECT_EQ(utf8::escaped("a\x9b"
                          "b"),
            "a\xef\xbf\xbd"
            "b");
  std::string quoted;
  utf8::escape_into(quoted, "\"\xff\"", true);
  EXPECT_EQ(quoted, "\\\"\xef\xbf\xbd\\\"");
}

}  // namespace
