#include "vemra_preproc/directive.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

using namespace vemra_preproc::directive;
using fixture::Src;
using vemra_syntax::SyntaxKind;

namespace {

// Parses the directive at the text's first token.
Directive first(const Src& t) {
  auto kind = lookup(t.in().text(0));
  EXPECT_TRUE(kind) << t.in().text(0);
  return parse(*kind, t.in(), 0);
}

}  // namespace

TEST(Directive, Lookup) {
  struct Case {
    std::string_view text;
    std::optional<DirectiveType> kind;
  } cases[] = {
      {"`define", DirectiveType::Define},
      {"`undefineall", DirectiveType::UndefineAll},
      {"`nounconnected_drive", DirectiveType::NoUnconnectedDrive},
      {"`__FILE__", DirectiveType::FileName},
      {"`__LINE__", DirectiveType::LineNumber},
      {"`Define", std::nullopt},   // case matters
      {"`defines", std::nullopt},  // a longer name is a macro usage
      {"`ifdefX", std::nullopt},
      {"define", std::nullopt},
      {"`", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup(c.text), c.kind) << c.text;
  // Every type's text looks up to itself, and its name is the variant's.
  for (size_t k = 0; k < DIRECTIVE_TYPES; ++k) {
    auto t = static_cast<DirectiveType>(k);
    EXPECT_EQ(lookup(text(t)), t) << text(t);
  }
  EXPECT_EQ(name(DirectiveType::DefaultNettype), "DefaultNettype");
  EXPECT_EQ(text(DirectiveType::DefaultNettype), "`default_nettype");
}

TEST(Directive, Parse) {
  struct Case {
    std::string src;
    std::string operands;  // fixture::describe
    std::string range;     // the text the directive takes
  } cases[] = {
      // Name kinds stop after the name: what follows is ordinary text.
      {"`ifdef A B\n", "Ifdef A", "`ifdef A"},
      {"`ifdef\nx", "Ifdef Missing", "`ifdef"},
      {"`ifdef // note\nx", "Ifdef Missing", "`ifdef // note"},
      {"`undef \\esc  x", "Undef \\esc ", "`undef \\esc "},
      {"`elsif 42\n", "Elsif 42", "`elsif 42"},
      // A conditional's line continued on the next: the continuation is the
      // directive's, so its branch starts on the next line.
      {"`ifdef A \\\nwire w;", "Ifdef A", "`ifdef A \\\n"},
      {"`ifndef A /* c */\\\n \\\nx", "Ifndef A", "`ifndef A /* c */\\\n \\\n"},
      {"`else \\\nx", "Else", "`else \\\n"},
      {"`undef A \\\nx", "Undef A", "`undef A"},
      // An expression in parentheses is no name, and is taken whole.
      {"`ifdef (A && (B || C)) x\n", "Ifdef Missing", "`ifdef (A && (B || C))"},
      {"`elsif (A\nx", "Elsif Missing", "`elsif (A"},
      {"`undef (A) x", "Undef (", "`undef ("},
      // Bare kinds are their token alone.
      {"`endif // note\n", "Endif", "`endif"},
      {"`else `X\n", "Else", "`else"},
      {"`resetall", "Resetall", "`resetall"},
      // Text kinds: the rest of the line, trimmed; never missing.
      {"`timescale 1ns / 1ps // note\nx", "Timescale Text 1ns / 1ps", "`timescale 1ns / 1ps // note"},
      {"`pragma\nx", "Pragma Text ", "`pragma"},
      {"`default_nettype none  ", "DefaultNettype Text none", "`default_nettype none"},
      // Object-like and function-like defines: the "(" must touch the name.
      {"`define F (x) x\n", "Define F = (x) x", "`define F (x) x"},
      {"`define F(x) x\n", "Define F(x) = x", "`define F(x) x"},
      {"`define F() x\n", "Define F() = x", "`define F() x"},
      {"`define F(\n", "Define F() = ", "`define F("},
      {"`define F(a=(1,2), b) a+b\n", "Define F(a=(1,2), b) = a+b", "`define F(a=(1,2), b) a+b"},
      {"`define F(a = 1 , b=) x", "Define F(a=1, b=) = x", "`define F(a = 1 , b=) x"},
      {"`define F(a=b=c) x", "Define F(a=b=c) = x", "`define F(a=b=c) x"},
      {"`define F(a b, c) x", "Define F(a, c) = x", "`define F(a b, c) x"},
      {"`define F(a,,b) x", "Define F(a, b) = x", "`define F(a,,b) x"},
      // Only parentheses nest here: the "," inside brackets ends the default.
      {"`define F(a=[1,2], b) x", "Define F(a=[1, 2, b) = x", "`define F(a=[1,2], b) x"},
      // A list continued over line continuations is read whole.
      {"`define F(a_,\\\n  b_ = 1) \\\n  a_+b_\nz", "Define F(a_, b_=1) = a_+b_",
       "`define F(a_,\\\n  b_ = 1) \\\n  a_+b_"},
      // A list open at the line's end goes on over the line breaks: the
      // body follows its ")" to the end of that line.
      {"`define F(a,\n          b = 2) a + b\nz", "Define F(a, b=2) = a + b", "`define F(a,\n          b = 2) a + b"},
      {"`define F(\n  a, // first\n\n  b\n) a - b // c\nz", "Define F(a, b) = a - b",
       "`define F(\n  a, // first\n\n  b\n) a - b // c"},
      {"`define F(a = (1,\n 2), b = `__LINE__\n) a\n", "Define F(a=(1,\n 2), b=`__LINE__) = a",
       "`define F(a = (1,\n 2), b = `__LINE__\n) a"},
      {"`define F(a,\n b)\nz", "Define F(a, b) = ", "`define F(a,\n b)"},
      // A list never closed: the formals on its line, an empty body; the
      // same when a directive stands in the list on a later line.
      {"`define F(a, b=2\nx", "Define F(a, b=2) = ", "`define F(a, b=2"},
      {"`define F(a,\n`endif\n b) a\n", "Define F(a) = ", "`define F(a,"},
      {"`define F(a,\n`define G(b) b\n) a\n", "Define F(a) = ", "`define F(a,"},
      // On the define's own line a directive token is read as before.
      {"`define F(a, `endif) x\n", "Define F(a, `endif) = x", "`define F(a, `endif) x"},
      // A body runs on over a line continuation and a comment spanning lines.
      {"`define F x \\\n  y\nz", "Define F = x \\\n  y", "`define F x \\\n  y"},
      {"`define F a /* c\n d */ b\nz", "Define F = a /* c\n d */ b", "`define F a /* c\n d */ b"},
      {"`define F x // note\nz", "Define F = x", "`define F x // note"},
      {"`define F x  ", "Define F = x", "`define F x"},
      {"`define\nF x", "Define Missing", "`define"},
      {"`define // F x\n", "Define Missing", "`define // F x"},
      // Include operands.
      {"`include \"a.svh\" x", "Include Literal \"a.svh\"", "`include \"a.svh\""},
      {"`include < a.svh >", "Include Angled a.svh", "`include < a.svh >"},
      {"`include `NAME(1) x", "Include Macro `NAME(1)", "`include `NAME(1)"},
      {"`include `NAME (a,\n b.sv)", "Include Macro `NAME (a,\n b.sv)", "`include `NAME (a,\n b.sv)"},
      {"`include `NAME\n(1)", "Include Macro `NAME", "`include `NAME"},
      {"`include `NAME(1", "Include Macro `NAME", "`include `NAME"},
      {"`include name", "Include Macro name", "`include name"},
      {"`include `\"a.svh`\" x", "Include Macro `\"a.svh`\"", "`include `\"a.svh`\""},
      {"`include `\"a.svh\nx", "Include Macro `\"a.svh", "`include `\"a.svh"},
      {"`include <a.svh\n>", "Include Missing", "`include <a.svh"},
      {"`include 3", "Include Missing", "`include 3"},
      {"`include\n\"a.svh\"", "Include Missing", "`include"},
  };
  for (const Case& c : cases) {
    Src t(c.src);
    Directive d = first(t);
    EXPECT_EQ(fixture::describe(t.in(), d), c.operands) << c.src;
    EXPECT_EQ(fixture::str(t.in(), d.range), c.range) << c.src;
    EXPECT_EQ(d.range.first, 0u);
    if (auto* def = std::get_if<Define>(&d.operands)) {
      EXPECT_EQ(def->line, d.range) << c.src;
    }
  }
}

// In a macro body, whose lines its define joined with line continuations,
// a directive's line ends at the next continuation.
TEST(Directive, ParseInABody) {
  struct Case {
    std::string src;
    std::string operands;  // fixture::describe
    std::string range;     // the text the directive takes
  } cases[] = {
      {"`define Q 1 \\\nq_after", "Define Q = 1", "`define Q 1 "},
      {"`define Q \\\n`endif", "Define Q = ", "`define Q "},
      {"`define F(a) [a] \\\nrest", "Define F(a) = [a]", "`define F(a) [a] "},
      // A formal list is not read on past the body's line.
      {"`define F(a, \\\n b) a", "Define F(a) = ", "`define F(a, "},
      {"`timescale 1ns/1ps \\\nrest", "Timescale Text 1ns/1ps", "`timescale 1ns/1ps "},
      {"`undef \\\nA", "Undef Missing", "`undef "},
      {"`include \\\n\"a.svh\"", "Include Missing", "`include "},
      // A conditional's name still takes the continuation after it.
      {"`ifdef A \\\nx", "Ifdef A", "`ifdef A \\\n"},
      // A line break ends it as before.
      {"`define Q 1\nq", "Define Q = 1", "`define Q 1"},
  };
  for (const Case& c : cases) {
    Src t(c.src);
    auto kind = lookup(t.in().text(0));
    ASSERT_TRUE(kind) << c.src;
    Directive d = parse(*kind, t.in(), 0, t.in().count(), Breaks::Joined);
    EXPECT_EQ(fixture::describe(t.in(), d), c.operands) << c.src;
    EXPECT_EQ(fixture::str(t.in(), d.range), c.range) << c.src;
  }
  // As written, the same define runs on over the continuation.
  Src t("`define Q 1 \\\nq_after");
  EXPECT_EQ(fixture::describe(t.in(), first(t)), "Define Q = 1 \\\nq_after");
}

TEST(Directive, UnclosedListHasEmptyBodyAtLineEnd) {
  Src t("`define F(a\nx");
  auto d = std::get<Define>(first(t).operands);
  uint32_t eol = end_of_line(t.in(), 1);
  EXPECT_EQ(d.body, t.in().span(eol, eol));
}

TEST(Directive, ListClosedPastTheLimitIsUnclosed) {
  // The caller's range ends on the define's line: the ")" after it does
  // not belong to the list.
  Src t("`define F(a,\n b) a\n");
  const uint32_t eol = end_of_line(t.in(), 1);
  Directive d = parse(DirectiveType::Define, t.in(), 0, eol);
  EXPECT_EQ(fixture::describe(t.in(), d), "Define F(a) = ");
  EXPECT_EQ(d.range.end, eol);
  d = parse(DirectiveType::Define, t.in(), 0, eol + 1);
  EXPECT_EQ(fixture::describe(t.in(), d), "Define F(a) = ");
}

TEST(Directive, EndOfLine) {
  struct Case {
    std::string src;
    uint32_t start;
    std::string upto;  // the text from `start` to the line's end
  } cases[] = {
      {"a b\nc", 0, "a b"},
      {"a /* x\n y */ b\nc", 0, "a /* x\n y */ b"},
      {"a \\\n b\nc", 0, "a \\\n b"},
      {"a // c\nb", 0, "a // c"},
      {"a  ", 0, "a"},  // trailing blanks before the end of text end the line
      {"a", 0, "a"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    Src t(c.src);
    uint32_t e = end_of_line(t.in(), c.start);
    EXPECT_EQ(fixture::str(t.in(), t.in().span(c.start, e)), c.upto) << c.src;
  }
  Src t("a\n");
  EXPECT_EQ(end_of_line(t.in(), 99), t.in().count());
}

TEST(Directive, Trim) {
  Src t("  /* c */ x y // c\n");
  auto in = t.in();
  auto [f, e] = trim(in.tokens(), 0, in.count());
  EXPECT_EQ(fixture::str(in, in.span(f, e)), "x y");
  // Only filler: the empty range at the first index given.
  EXPECT_EQ(trim(in.tokens(), 0, 3), (std::pair<uint32_t, uint32_t>{0, 0}));
  EXPECT_EQ(trim(in.tokens(), 2, 2), (std::pair<uint32_t, uint32_t>{2, 2}));
}

TEST(Directive, LineProblem) {
  struct Case {
    std::string src;
    std::optional<std::string_view> problem;
  } cases[] = {
      {"`line 10 \"f.sv\" 1", std::nullopt},
      {"`line 10 \"f.sv\" 2 // note", std::nullopt},
      {"`line 18446744073709551615 \"f\" 0", std::nullopt},
      {"`line", "no line number"},
      {"`line // only a comment", "no line number"},
      {"`line 0 \"f.sv\" 1", "not a positive line number"},
      {"`line 1_0 \"f.sv\" 1", "not a positive line number"},
      {"`line 18446744073709551616 \"f\" 0", "not a positive line number"},
      {"`line x \"f.sv\" 1", "not a positive line number"},
      {"`line 10", "no file name"},
      {"`line 10 f.sv 1", "the file name is not in quotes"},
      {"`line 10 \"f.sv\"", "no level"},
      {"`line 10 \"f.sv\" 3", "the level is not 0, 1 or 2"},
      {"`line 10 \"f.sv\" 01", "the level is not 0, 1 or 2"},
      {"`line 10 \"f.sv\" 1 x", "more than three operands"},
      // A continuation is an operand here, not filler.
      {"`line 10 \\\n \"f.sv\" 1", "the file name is not in quotes"},
  };
  for (const Case& c : cases) {
    Src t(c.src);
    Directive d = first(t);
    ASSERT_EQ(d.kind, DirectiveType::Line);
    EXPECT_EQ(line_problem(t.in(), std::get<vemra_preproc::directive::Text>(d.operands).text), c.problem) << c.src;
  }
}

TEST(DirectiveDeath, IndexOutOfRange) {
  Src t("`define");
  EXPECT_EXIT(parse(DirectiveType::Define, t.in(), 5), testing::ExitedWithCode(101), "token index 5 is past");
}
