#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include <fmt/format.h>

#include "vemra/render.hpp"

using vemra::render::unified;

namespace {

// Lines "l1\n" .. "ln\n", with the lines numbered in `changed` read "xk\n".
std::string numbered(int n, std::initializer_list<int> changed = {}) {
  std::string out;
  for (int i = 1; i <= n; ++i)
    out += fmt::format("{}{}\n", std::find(changed.begin(), changed.end(), i) != changed.end() ? "x" : "l", i);
  return out;
}

struct DiffCase {
  const char* name;
  std::string old_text, new_text;
  std::string want;  // after the two header lines
};

}  // namespace

TEST(Diff, Hunks) {
  const DiffCase cases[] = {
      {"identical texts", "a\n", "a\n", ""},
      {"one line in the middle of a long text", numbered(20), numbered(20, {10}),
       "@@ -7,7 +7,7 @@\n l7\n l8\n l9\n-l10\n+x10\n l11\n l12\n l13\n"},
      {"changes six lines apart share a hunk", numbered(20), numbered(20, {3, 10}),
       "@@ -1,13 +1,13 @@\n l1\n l2\n-l3\n+x3\n l4\n l5\n l6\n l7\n l8\n l9\n-l10\n+x10\n l11\n l12\n l13\n"},
      {"changes seven lines apart make two hunks", numbered(20), numbered(20, {3, 11}),
       "@@ -1,6 +1,6 @@\n l1\n l2\n-l3\n+x3\n l4\n l5\n l6\n"
       "@@ -8,7 +8,7 @@\n l8\n l9\n l10\n-l11\n+x11\n l12\n l13\n l14\n"},
      {"a line added at the top", "a\n", "x\na\n", "@@ -1 +1,2 @@\n+x\n a\n"},
      {"into an empty text", "", "a\n", "@@ -0,0 +1 @@\n+a\n"},
      {"everything removed", "a\nb\n", "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
      {"a last line without a line break", "module   m;\nendmodule", "module m;\nendmodule\n",
       "@@ -1,2 +1,2 @@\n-module   m;\n-endmodule\n\\ No newline at end of file\n+module m;\n+endmodule\n"},
      {"carriage returns stay", "a\r\nb\r\n", "a\r\nc\r\n", "@@ -1,2 +1,2 @@\n a\r\n-b\r\n+c\r\n"},
  };
  for (const DiffCase& c : cases)
    EXPECT_EQ(unified("f.sv", c.old_text, c.new_text, false), "--- f.sv\n+++ f.sv\n" + c.want) << c.name;
}

TEST(Diff, Colours) {
  EXPECT_EQ(unified("f.sv", "a\nb\n", "a\nc\n", true),
            "\x1b[1m--- f.sv\x1b[0m\n\x1b[1m+++ f.sv\x1b[0m\n\x1b[36m@@ -1,2 +1,2 @@\x1b[0m\n"
            " a\x1b[0m\n\x1b[31m-b\x1b[0m\n\x1b[32m+c\x1b[0m\n");
}

TEST(Diff, ShortestScript) {
  // Five edits are the fewest that turn one into the other.
  std::string d = unified("f", "a\nb\nc\na\nb\nb\na\n", "c\nb\na\nb\na\nc\n", false);
  // Two header lines, the hunk's line, then four kept lines and five edits.
  EXPECT_EQ(std::count(d.begin(), d.end(), '\n'), 3 + 4 + 5) << d;
  // Texts with nothing in common: every line removed, then every line added.
  std::string a, b;
  for (int i = 0; i < 3000; ++i) a += fmt::format("a{}\n", i), b += fmt::format("b{}\n", i);
  std::string all = unified("f", a, b, false);
  EXPECT_TRUE(all.starts_with("--- f\n+++ f\n@@ -1,3000 +1,3000 @@\n-a0\n")) << all.substr(0, 60);
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3 + 6000);
}
