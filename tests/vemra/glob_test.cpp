// Glob patterns over relative paths: what each form matches, and the
// errors of malformed patterns.
#include <gtest/gtest.h>

#include "vemra/glob.hpp"

namespace vemra::glob {
namespace {

// One table row: a pattern, the paths it must match and the paths it must not. Either list may be
// empty.
struct Row {
  std::string_view pattern;
  std::vector<std::string_view> match;
  std::vector<std::string_view> miss;
};

const Row ROWS[] = {
    {"*.sv", {"a.sv", ".sv", "x.y.sv"}, {"rtl/a.sv", "a.svh", "a.sv/b"}},
    {"**/*.sv", {"a.sv", "rtl/a.sv", "a/b/c/d.sv"}, {"a.svh", "rtl/a.v"}},
    {"rtl/**", {"rtl/a.sv", "rtl/x/y.sv"}, {"rtl", "lib/rtl/a.sv", "rtlx/a.sv"}},
    {"rtl/**/top.sv", {"rtl/top.sv", "rtl/a/top.sv", "rtl/a/b/top.sv"}, {"top.sv", "rtl/atop.sv", "x/rtl/top.sv"}},
    {"**", {"a", "a/b/c", ""}, {}},
    {"?.sv", {"a.sv", "\xc3\xa9.sv"}, {"ab.sv", "/.sv", ".sv"}},
    {"a/?/b", {"a/x/b"}, {"a//b", "a/xy/b"}},
    {"[abc].sv", {"a.sv", "c.sv"}, {"d.sv", "A.sv"}},
    {"[a-c0-9]x", {"bx", "7x"}, {"dx", "-x"}},
    {"[!a-c]x", {"dx", "Ax"}, {"ax", "/x"}},
    {"[^a]x", {"bx"}, {"ax"}},
    {"[]]x", {"]x"}, {"ax"}},
    {"[a-]x", {"ax", "-x"}, {"bx"}},
    {"[/]x", {}, {"/x"}},
    {"{rtl,tb}/*.sv", {"rtl/a.sv", "tb/b.sv"}, {"lib/a.sv", "rtl/x/a.sv"}},
    {"*.{sv,svh}", {"a.sv", "a.svh"}, {"a.v", "a.s"}},
    {"x{,y}z", {"xz", "xyz"}, {"xyyz"}},
    {"{**/a.sv,b}", {"a.sv", "p/q/a.sv", "b"}, {"c"}},
    {"a,b", {"a,b"}, {"a"}},
    {"\\*.sv", {"*.sv"}, {"a.sv"}},
    {"\\[a\\].sv", {"[a].sv"}, {"a.sv"}},
    {"RTL/*.sv", {"RTL/a.sv"}, {"rtl/a.sv"}},
    {"*", {"abc", ""}, {"a/b"}},
    {"a*b*c", {"abc", "aXbYc", "abbbc"}, {"ab", "a/bc"}},
    // A "**" after "**/" is one more whole component, and adds nothing.
    {"a/**/**/b", {"a/b", "a/x/b", "a/x/y/b"}, {"b", "a/xb", "x/a/b"}},
    {"**/**", {"a", "a/b/c", ""}, {}},
    {"**/**/*.sv", {"a.sv", "x/a.sv", "x/y/a.sv"}, {"a.svh", "x/a.v"}},
    {"rtl/**/**", {"rtl/a.sv", "rtl/x/y.sv"}, {"rtl", "lib/rtl/a.sv"}},
    {"{**/**/a.sv,b}", {"a.sv", "p/q/a.sv", "b"}, {"c"}},
    // Too many states to tabulate: run as written, with the same answers.
    {"*a??????????????",
     {"a12345678901234", "xxa12345678901234", "aaaaaaaaaaaaaaaa"},
     {"a1234567890123", "a123456789/12345", "b12345678901234"}},
    {"\u00e9[\u00e0-\u00ff]*", {"\u00e9\u00e0b", "\u00e9\u00ff"}, {"\u00e9A", "e\u00e0", "\u00e9\u0100"}},
};

// The first pattern that fails to compile stops the test and prints its error string. Every other
// failing path is reported and the loop goes on.
TEST(Glob, Matches) {
  for (const Row& row : ROWS) {
    auto compiled = Pattern::compile(row.pattern);
    // The failure message is built only when the assertion fails. std::get<std::string> therefore
    // runs only when the variant really holds the error text.
    ASSERT_TRUE(std::holds_alternative<Pattern>(compiled)) << row.pattern << ": " << std::get<std::string>(compiled);
    const Pattern& p = std::get<Pattern>(compiled);
    for (auto path : row.match) EXPECT_TRUE(p.matches(path)) << row.pattern << " should match " << path;
    for (auto path : row.miss) EXPECT_FALSE(p.matches(path)) << row.pattern << " should not match " << path;
  }
}

// Each message must match in full, including the prefix that quotes the whole pattern. In the last
// row, the bad range comes before the unclosed '{', so only the range is reported.
TEST(Glob, Errors) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"[ab", "unclosed character class; missing ']'"},
      {"[]", "unclosed character class; missing ']'"},
      {"[z-a]", "invalid range; 'z' > 'a'"},
      {"a}", "unopened alternate group; missing '{' (maybe escape '}' with '[}]'?)"},
      {"{a,b", "unclosed alternate group; missing '}' (maybe escape '{' with '[{]'?)"},
      {"{a,{b}}", "nested alternate groups are not allowed"},
      {"ab\\", "dangling '\\'"},
      {"a**", "invalid use of **; must be one path component"},
      {"**b", "invalid use of **; must be one path component"},
      {"a/**b/c", "invalid use of **; must be one path component"},
      {"***", "invalid use of **; must be one path component"},
      {"a/**/**b", "invalid use of **; must be one path component"},
      {"**/***", "invalid use of **; must be one path component"},
      // The first problem from the left is the one reported.
      {"[z-a]{", "invalid range; 'z' > 'a'"},
  };
  for (const auto& [pattern, why] : rows) {
    auto compiled = Pattern::compile(pattern);
    ASSERT_TRUE(std::holds_alternative<std::string>(compiled)) << pattern;
    EXPECT_EQ(std::get<std::string>(compiled),
              "error parsing glob '" + std::string(pattern) + "': " + std::string(why));
  }
}

// The text holds no 'b', so every placement of the eight stars fails and the answer must be false.
// Only the result is checked here; the time is not measured.
TEST(Glob, LongPathsCostLinearTime) {
  auto compiled = Pattern::compile("*a*a*a*a*a*a*a*a*b");
  // If compile returned an error string, std::get<Pattern> throws std::bad_variant_access, and the
  // test fails there.
  const Pattern& p = std::get<Pattern>(compiled);
  EXPECT_FALSE(p.matches(std::string(20000, 'a')));
}

}  // namespace
}  // namespace vemra::glob
