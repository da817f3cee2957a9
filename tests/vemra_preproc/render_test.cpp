// Writing expanded tokens back as text, and the tests that decide what goes
// between two tokens.
#include <gtest/gtest.h>

#include "expand_fixture.hpp"
#include "vemra_preproc/expander.hpp"

using namespace expand_fixture;

TEST(Render, Separator) {
  struct Case {
    std::string_view prev, next, sep;
  } cases[] = {
      {"a", "b", " "},        // identifiers would join
      {"a", "(", ""},         // "(" joins nothing
      {"// c", "x", "\n"},    // only a line break ends a line comment
      {"// c", "  x", "\n"},  // white space does not
      {"// c", " \n", ""},
      {"// c", "\t\r\n", ""},
      {"a ", "b", ""},  // white space already parts them
      {"a", " b", ""},
      {"a\xC2\xA0", "b", ""},  // Unicode white space counts
      {"a",
       "\xE3\x80\x80"
       "b",
       ""},
      {"+", "+", " "},  // "++" is one operator
      {"+", "-", ""},
      {"1", ".5", " "},    // a real literal
      {"1", "ns", " "},    // a time literal
      {"'", "{", " "},     // "'{"
      {"/", "*x*/", " "},  // a comment opener
      {"/", "/", " "},
      {"`a", "b", " "},     // a longer backtick name
      {"\\esc ", "x", ""},  // an escaped name ends in its own white space
      {"x", "`y", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(expand::separator(c.prev, c.next), c.sep) << c.prev << " | " << c.next;
  EXPECT_FALSE(expand::pastes("", ""));
}

TEST(Render, PastesAgreesWithTheLexer) {
  // The quick answers for common pairs must be what lexing the pair says.
  const std::string_view texts[] = {
      "a",    "ab_1$",   "`m",  "`define", "1",         "1'",     "'",     "'h",    "12",     "1.5",      "1s",  "s",
      "tep",  "e3",      ".5",  ".",       "(",         ")",      "[",     "]",     "{",      "}",        ";",   ",",
      "?",    ":",       "::",  "=",       "==",        "+",      "-",     ">",     "<",      "*",        "/",   "//",
      "// c", "/* c */", "/*",  "\"s\"",   "\"s\\\"\"", "\"open", "\"a\\", "\\esc", "\\esc ", "`",        "`\\", "`\\`",
      "\"",   "``",      "`\"", "#",       "##",        "$",      "$x",    "@",     "\x01",   "\xC3\xA9", "&",   "|",
      "^",    "~",       "!",   "%",       "x",         "1step",  "step",  "_",     "1_000",  "9",        "e",   "E",
      "ns",   "ms",      "us",  "ps",      "fs",        "m",      "u",     "p",     "f",      "n",        "0x",  "'0",
      "'{",   "!=",      "->",  "<<=",     "+:",        "#-#",    "::",    "@@",    "|->",    "&&&",      "x1",  "s1",
  };
  auto reference = [](std::string_view a, std::string_view b) {
    std::string joined = std::string(a) + std::string(b);
    return vemra_syntax::lexer::Lexer(joined).tokenize().front().end != a.size();
  };
  for (std::string_view a : texts)
    for (std::string_view b : texts) EXPECT_EQ(expand::pastes(a, b), reference(a, b)) << a << " | " << b;
}

TEST(Render, IsCall) {
  struct Case {
    std::string_view text;
    bool call;
  } cases[] = {
      {"`FOO", true},   {"`foo_1$", true}, {"`define", false}, {"`__FILE__", false}, {"`FOO(", false},
      {"`FOO ", false}, {"FOO", false},    {"", false},        {"`A`B", false},
  };
  for (const Case& c : cases) EXPECT_EQ(expand::is_call(c.text), c.call) << c.text;
}

TEST(Render, Lists) {
  Out r("`define F(x) x+x\n`define C // c\n`F(+) `C\ny\n");
  // Only EOF tokens render to nothing.
  std::vector<ExpandedToken> eofs;
  for (const ExpandedToken& t : r.x.tokens)
    if (t.kind == SyntaxKind::EOF_) eofs.push_back(t);
  EXPECT_EQ(expand::render(r.s.origins, eofs), "");
  EXPECT_EQ(expand::render(r.s.origins, {}), "");
  // "+" from the argument and "+" from the body are parted; the define's
  // trailing comment stays and is ended by the file's own line break.
  EXPECT_EQ(r.text(), "\n // c\n+ + + \ny\n");
}
