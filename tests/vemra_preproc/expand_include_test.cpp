// Includes, the built-in macros and protected envelopes.
#include <gtest/gtest.h>

#include "expand_fixture.hpp"
#include "vemra_preproc/expander.hpp"

using namespace expand_fixture;
using Strings = std::vector<std::string>;

namespace {

struct IncludeCase {
  const char* name;
  std::string src;
  Files files;
  std::string text;
  Strings diags;
};

size_t eofs(const Out& r) {
  return static_cast<size_t>(
      std::count_if(r.x.tokens.begin(), r.x.tokens.end(), [](const auto& t) { return t.kind == SyntaxKind::EOF_; }));
}

Strings kinds(const Out& r) {
  Strings out;
  for (const ExpandedToken& t : r.x.tokens) out.push_back(fmt::format("{}", t.kind));
  return out;
}

}  // namespace

TEST(ExpandInclude, Texts) {
  const IncludeCase cases[] = {
      {"a quoted name next to the file", "x\n`include \"a.svh\" // c\ny\n", {{"a.svh", "A\n"}}, "x\nA\n // c\ny\n", {}},
      {"an include directory", "`include \"b.svh\"\n", {{"inc/b.svh", "B"}}, "B\n", {}},
      {"the includer's own directory comes first",
       "`include \"sub/c.svh\"\n",
       {{"sub/c.svh", "`include \"d.svh\""}, {"sub/d.svh", "D1"}, {"inc/d.svh", "D2"}},
       "D1\n",
       {}},
      {"an angled name finds nothing",
       "`include <a.svh>\n",
       {{"a.svh", "A"}},
       "`include <a.svh>\n",
       {"include-not-found@1:1"}},
      {"a name not found is kept",
       "`include \"none.svh\" // c\nx",
       {},
       "`include \"none.svh\" // c\nx",
       {"include-not-found@1:1"}},
      {"a macro naming the file", "`define F \"a.svh\"\n`include `F\n", {{"a.svh", "A"}}, "\nA\n", {}},
      // Bytes that are not UTF-8: in a comment or a string, read as they
      // stand and warned of once per file, at the first; anywhere else the
      // file is refused as unreadable.
      {"a header with Latin-1 in a comment, included twice",
       "`include \"a.svh\"\n`include \"a.svh\"\n",
       {{"a.svh", "// \xa9 \xff\nA\n"}},
       "// \xa9 \xff\nA\n\n// \xa9 \xff\nA\n\n",
       {"stray-byte@a.svh:1:4"}},
      {"a header with Latin-1 in a string",
       "`include \"a.svh\"\n",
       {{"a.svh", "s = \"\xe9\";"}},
       "s = \"\xe9\";\n",
       {"stray-byte@a.svh:1:6"}},
      {"a header with Latin-1 in code is refused",
       "`include \"a.svh\"\n",
       {{"a.svh", "// \xa9\nwire \xa9;\n"}},
       "`include \"a.svh\"\n",
       {"include-not-found@1:1"}},
      {"the file's own, and a header's",
       "// \xa9\n`include \"a.svh\"\n",
       {{"a.svh", "/* \xa9 */"}},
       "// \xa9\n/* \xa9 */\n",
       {"stray-byte@1:4", "stray-byte@a.svh:1:4"}},
      {"a function-like macro and its arguments name the file",
       "`define foo(f) `\"f`\"\n`include `foo(a.svh)\n",
       {{"a.svh", "A"}},
       "\nA\n",
       {}},
      {"a macro naming the file in angle brackets",
       "`define F <a.svh>\n`include `F\n",
       {{"a.svh", "A"}},
       "\n`include <a.svh>\n",
       {"include-not-found@2:1"}},
      {"a macro that names nothing expands to nothing",
       "`define E\n`include `E\n",
       {},
       "\n\n",
       {"include-without-name@2:1"}},
      {"no operand expands to nothing", "`include\nx\n", {}, "\nx\n", {"include-without-name@1:1"}},
      {"an unusable operand expands to nothing", "`include 42 // c\n", {}, " // c\n", {"include-without-name@1:1"}},
      {"an empty name expands to nothing", "`include \"\"\n", {}, "\n", {"include-without-name@1:1"}},
      {"a file including itself is in the output once",
       "T\n`include \"top.sv\"\n",
       {{"top.sv", "T\n`include \"top.sv\"\n"}},
       "T\n\n",
       {"include-cycle@2:1"}},
      {"two files including each other",
       "T\n`include \"a.svh\"\n",
       {{"a.svh", "A\n`include \"top.sv\"\n"}, {"top.sv", "T\n`include \"a.svh\"\n"}},
       "T\nA\n\n\n",
       {"include-cycle@a.svh:2:1"}},
      {"what an included file defines stays defined",
       "`include \"a.svh\"\n`M\n",
       {{"a.svh", "`define M m\n"}},
       "\n\nm\n",
       {}},
      {"an include from a macro body is placed at the usage",
       "`define I `include \"none.svh\"\nx `I y\n",
       {},
       "\nx  y\n",
       {"include-not-found@2:3"}},
      {"an include from a macro body inlines the file",
       "`define I `include \"a.svh\"\n`I\n",
       {{"a.svh", "A"}},
       "\nA\n",
       {}},
      {"a problem in an included file is shown there",
       "`include \"a.svh\"\n",
       {{"a.svh", "\n`U\n"}},
       "\n`U\n\n",
       {"undefined-macro@a.svh:2:1"}},
  };
  for (const IncludeCase& c : cases) {
    Out r(c.src, c.files, {}, {"inc"});
    EXPECT_EQ(r.text(), c.text) << c.name;
    EXPECT_EQ(r.diags(), c.diags) << c.name;
  }
}

TEST(ExpandInclude, InlinedTokens) {
  Out r("`include \"a.svh\"\n`include <b.svh>\n", {{"a.svh", "A"}});
  EXPECT_EQ(kinds(r), (Strings{"IDENT", "EOF", "WHITESPACE", "DIRECTIVE_TRIVIA", "WHITESPACE", "DIRECTIVE_TRIVIA",
                               "DIRECTIVE_TRIVIA", "DIRECTIVE_TRIVIA", "DIRECTIVE_TRIVIA", "DIRECTIVE_TRIVIA",
                               "WHITESPACE", "EOF"}));
  // The included file's tokens are in its own plain view, which knows where
  // it was included.
  const auto& a = r.x.tokens[0];
  EXPECT_EQ(*r.s.origins.path(a.span.source), "a.svh");
  EXPECT_FALSE(r.s.origins.view(a.span.source).through);
  EXPECT_EQ(r.s.origins.include_depth(a.span.source), 1u);
}

TEST(ExpandInclude, DepthLimit) {
  // Each file, guarded as headers are, includes the next: the files at
  // depths 1 to 200 are inlined, and the 200th's include is refused once.
  Files files;
  for (int k = 1; k <= 205; ++k)
    files[fmt::format("f{}.svh", k)] =
        fmt::format("`ifndef F{0}\n`define F{0}\nf{0}\n`include \"f{1}.svh\"\n`endif\n", k, k + 1);
  Out r("`include \"f1.svh\"\n", files);
  EXPECT_EQ(r.diags(), (Strings{"include-too-deep@f200.svh:4:1"}));
  EXPECT_EQ(r.messages(), (Strings{"`f201.svh` is more than 200 includes deep"}));
  EXPECT_EQ(eofs(r), 201u);
  EXPECT_NE(r.text().find("f200\n"), std::string::npos);
  EXPECT_EQ(r.text().find("f201\n"), std::string::npos);
}

TEST(ExpandInclude, BuiltIns) {
  struct BuiltInCase {
    std::string src;
    Files files;
    std::string text;
  } cases[] = {
      {"a\nb\n`__LINE__ `__FILE__\n", {}, "a\nb\n3 \"top.sv\"\n"},
      {"`define L `__LINE__\n\n  `L\n", {}, "\n\n  3\n"},
      // In an argument written in the file: the line it is written on, also
      // through a usage nested in the argument.
      {"`define L(x) x\n`L(\n`__LINE__)\n", {}, "\n3\n"},
      {"`define L(x) x\n`define T(a, b) a b\n`T(1,\n  `L(`__LINE__))\n", {}, "\n\n1 4\n"},
      // In an argument written in a body: the line of the outermost usage.
      {"`define T(a, b) a b\n`define U `T(1, `__LINE__)\n\n`U\n", {}, "\n\n\n1 4\n"},
      // Through a usage written in a multi-line argument: where that usage
      // is written, however deep.
      {"`define W(x) x\n`define I(m) m `__LINE__\n`W(\na = `__LINE__;\n`I(\"b\");\n`W(`W(\n`I(c)))\n)\n",
       {},
       "\n\na = 4;\n\"b\" 5;\nc 7\n"},
      // Through a name made by pasting, or a default, in a usage written in
      // a multi-line argument: where that usage is written.
      {"`define E_x(m) m `__LINE__\n`define C(s) `E_``s(1)\n`define W(x) x\n`W(\n\n`C(x))\n", {}, "\n\n\n1 6\n"},
      {"`define E_x(m) m `__LINE__\n`define P_x(m) `E_``m(m)\n`define C(s) `P_``s(s)\n"
       "`define W(x) x\n`W(\n`C(x)\n`C(x))\n",
       {},
       "\n\n\n\nx 6\nx 7\n"},
      {"`define E_x `__LINE__\n`define C(s) `E_``s\n`define W(x) x\n`W(\n\n`C(x))\n", {}, "\n\n\n6\n"},
      {"`define M(a=`__LINE__) a\n`define W(x) x\n`W(\n  `M()\n  `M()\n)\n", {}, "\n\n4\n  5\n"},
      // Outside any argument: the line of the outermost usage, as before.
      {"`define E_x(m) m `__LINE__\n`define C(s) \\\n  `E_``s(1)\n\n`C(x)\n", {}, "\n\n\n1 5\n"},
      {"`include \"inc/a.svh\"\n", {{"inc/a.svh", "`__FILE__:`__LINE__"}}, "\"inc/a.svh\":1\n"},
      {"`define E_x(m) m:`__FILE__:`__LINE__\n`define C(s) `E_``s(1)\n`include \"a.svh\"\n",
       {{"a.svh", "`define W(x) x\n`W(\n`C(x))"}},
       "\n\n\n1:\"a.svh\":3\n"},
      // Paths that would break the literal are escaped.
      {"`include \"q\\\"b.svh\"\n", {{"q\\\"b.svh", "`__FILE__"}}, "\"q\\\\\\\"b.svh\"\n"},
      {"`include \"d\\\\x.svh\"\n", {{"d\\\\x.svh", "`__FILE__"}}, "\"d\\\\\\\\x.svh\"\n"},
      // Bytes that are not UTF-8 become the replacement character.
      {"`include \"\xFF.svh\"\n", {{"\xFF.svh", "`__FILE__"}}, "\"\xEF\xBF\xBD.svh\"\n"},
  };
  for (const auto& c : cases) {
    Out r(c.src, c.files);
    EXPECT_EQ(r.text(), c.text) << c.src;
    // A name that is not UTF-8 is a string that is not, which is warned of.
    EXPECT_EQ(r.diags(), c.src.find('\xFF') == std::string::npos ? Strings{} : Strings{"stray-byte@1:11"}) << c.src;
    // The made token is one valid literal.
    for (const ExpandedToken& t : r.x.tokens) {
      if (r.s.origins.path(t.span.source)) continue;
      std::string made = r.slice(t);
      auto lexed = vemra_syntax::lexer::Lexer(made).tokenize();
      ASSERT_EQ(lexed.size(), 2u) << made;
      EXPECT_EQ(lexed[0].kind, t.kind) << made;
      EXPECT_TRUE(r.s.origins.view(t.span.source).through) << made;
    }
  }
}

TEST(ExpandInclude, Envelopes) {
  struct EnvelopeCase {
    const char* name;
    std::string src;
    Strings diags;
    Strings grammar;  // the texts of the tokens that are not trivia
  } cases[] = {
      {"closed, with anything inside",
       "a\n`pragma protect begin_protected\n\x01\xFF `define X 1 `\" ``\n`endif `U\n"
       "`pragma protect end_protected // c\nb\n",
       {},
       {"a", "b", ""}},
      {"never closed", "a\n`pragma protect begin_protected\n\x01 `U\n", {"unclosed-envelope@2:1"}, {"a", ""}},
      {"a comment between the words is no envelope", "`pragma protect /* c */ begin_protected\nx\n", {}, {"x", ""}},
  };
  for (const auto& c : cases) {
    Out r(c.src);
    EXPECT_EQ(r.text(), c.src) << c.name;
    EXPECT_EQ(r.diags(), c.diags) << c.name;
    EXPECT_TRUE(r.x.macros.empty()) << c.name;
    Strings grammar;
    for (const ExpandedToken& t : r.x.tokens)
      if (!vemra_syntax::kind::is_trivia(t.kind)) grammar.push_back(r.slice(t));
    EXPECT_EQ(grammar, c.grammar) << c.name;
    EXPECT_EQ(r.x.tokens.back().kind, SyntaxKind::EOF_) << c.name;
  }
}

TEST(ExpandInclude, Protects) {
  struct ProtectsCase {
    std::string src;
    bool begin;
  } cases[] = {
      {"`pragma protect begin_protected", true},
      {"`pragma  protect\tbegin_protected x", true},
      {"`pragma protect end_protected", false},
      {"`pragma protect\nbegin_protected", false},
      {"`pragma protect", false},
      {"`pragma", false},
      {"`pragma protect // c\n", false},
      {"`pragma protect /**/ begin_protected", false},
      {"`pragma PROTECT begin_protected", false},
      {"`define protect begin_protected", false},
  };
  for (const auto& c : cases) {
    session::Session s;
    SourceId id = s.add("t.sv", c.src);
    EXPECT_EQ(expand::protects(s.input(id), 0, "begin_protected"), c.begin) << c.src;
  }
}
