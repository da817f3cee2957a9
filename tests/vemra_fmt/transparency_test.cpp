/*
 * Checks that transparency::check lets a rewritten text through only when it keeps the input's
 * tokens, what each directive covers and each define as written. Otherwise check refuses with the
 * input offset of the first token concerned and the kind of difference. Each case marks that
 * offset with MARK in the input. run strips the mark and expects a refusal there, or none when no
 * kind is given, and asks the same of the overload that takes an input already lexed by a
 * preprocessor session. The last test fixes the message each kind formats to.
 */
#include "vemra_fmt/transparency.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using vemra_fmt::transparency::check;
using vemra_fmt::transparency::Difference;
using vemra_fmt::transparency::Refusal;

namespace {

// The refusal is expected at the input's token right after this mark.
constexpr std::string_view MARK = "▸";

// A case with no kind expects check to accept the pair; a case with a kind must also have a mark
// in before.
struct TransparencyCase {
  const char* name;
  const char* before;  // with MARK where the refusal points, when one is expected
  const char* after;
  std::optional<Difference> kind;
};

void run(std::span<const TransparencyCase> cases) {
  for (const TransparencyCase& c : cases) {
    std::string before = c.before;
    // The mark's byte offset in the marked text is also the offset of the token after it once the
    // mark is erased, since nothing before it moves; in `f(a▸, b);` it is 3, the comma. A mark at
    // the very end gives the text's length.
    size_t mark = before.find(MARK);
    // Erases MARK.size() bytes, so the whole multi-byte mark goes; only the first mark is taken
    // out.
    if (mark != std::string::npos) before.erase(mark, MARK.size());
    std::optional<Refusal> want;
    if (c.kind) {
      // A kind with no mark is a broken case; ASSERT_NE returns from run, so the cases after it
      // are not checked.
      ASSERT_NE(mark, std::string::npos) << c.name << ": no mark";
      want = Refusal{static_cast<uint32_t>(mark), *c.kind};
    }
    std::optional<Refusal> got = check(before, c.after);
    // On failure, the refusal found is printed with its message and offset, or as none.
    EXPECT_EQ(got, want) << c.name << "\n  got: " << (got ? fmt::format("{} at {}", *got, got->offset) : "none");
    // The same when the input was lexed by the session that parsed it.
    vemra_preproc::session::Session session;
    // The session holds the same stripped input under a file name, and check on its id must give
    // the same refusal as check on the plain text.
    const auto id = session.add("in.sv", before);
    EXPECT_EQ(check(session, id, c.after), want) << c.name << ": input lexed already";
  }
}

}  // namespace

// White space and line ends between tokens may change freely. A changed token text, a token added,
// dropped or split, a comment moved past a token, or changed spacing inside a line comment is
// refused at the input's first token concerned. For example, adding a `;` to `x = 1\n` is refused
// at the end of the input. Bytes the lexer reads as errors are compared in the same way.
TEST(Transparency, Tokens) {
  const TransparencyCase cases[] = {
      {"identical", "module m;\nendmodule\n", "module m;\nendmodule\n", {}},
      {"empty texts", "", "", {}},
      {"re-indented and re-wrapped",
       "module m(input a,\n        output b);\n  assign b=a;\nendmodule",
       "module m(input a, output b);\nassign b = a;\nendmodule\n",
       {}},
      {"line ends changed", "a = b;\r\nc = d;\r\n", "a = b;\nc = d;\n", {}},
      {"comment moved past a token", "a = b; ▸// c\nx = y;\n", "a = b;\nx // c\n= y;\n", Difference::Tokens},
      {"comma removed", "f(a▸, b);", "f(a b);", Difference::Tokens},
      {"last token removed", "x = 1▸;\n", "x = 1\n", Difference::Tokens},
      {"token added at the end", "x = 1\n▸", "x = 1;\n", Difference::Tokens},
      {"token text changed", "x = 8▸'hff;", "x = 8'hFF;", Difference::Tokens},
      {"spaces inside a line comment", "x; ▸// a  b\n", "x; // a b\n", Difference::Tokens},
      // A block comment moves as a block: the white space that starts its
      // later lines may change, nothing else in it.
      {"block comment re-indented", "x;\n/* a\n     b */\n", "x;\n  /* a\n   b */\n", {}},
      {"block comment re-indented with tabs", "x;\n/* a\n\t\tb\r\n  */\n", "x;\n/* a\n    b\r\n*/\n", {}},
      {"block comment lines joined", "x;\n▸/* a\n     b */\n", "x;\n/* a b */\n", Difference::Tokens},
      {"block comment line split", "x;\n▸/* a b */\n", "x;\n/* a\nb */\n", Difference::Tokens},
      {"block comment trailing space dropped", "x;\n▸/* a \n b */\n", "x;\n/* a\n b */\n", Difference::Tokens},
      {"token split in two", "x ▸<= y;", "x < = y;", Difference::Tokens},
      {"escaped name keeps its blank", "assign ▸\\a+b  = c;", "assign \\a+b\n= c;", Difference::Tokens},
      // Nothing is parsed: text the grammar cannot read is checked alike.
      {"unparsable text re-spaced", "module ((( ; ]] endmodule", "module(((;]]\nendmodule", {}},
      {"unparsable text loses a token", "module ((( ▸; ]]", "module ((( ]]", Difference::Tokens},
      {"bytes that lex as errors", "a \x01\x02 ▸b", "a \x01\x02 c", Difference::Tokens},
      {"unclosed comment kept", "x /* y\nz", "x /*\ty\n  z", {}},
  };
  run(cases);
}

// Breaking or joining lines so that a directive's line holds other text is refused as Directive at
// that directive, even when it is not the first directive in the file.
TEST(Transparency, Directives) {
  const TransparencyCase cases[] = {
      {"define line broken", "▸`define A 1\n", "`define A\n1\n", Difference::Directive},
      {"next line joined onto a define", "▸`define A 1\nx\n", "`define A 1 x\n", Difference::Directive},
      {"comment moved off a define line", "▸`define A 1 // one\n", "`define A 1\n// one\n", Difference::Directive},
      {"include line broken", "▸`include \"a.svh\"\nmodule m; endmodule\n",
       "`include\n\"a.svh\"\nmodule m; endmodule\n", Difference::Directive},
      {"angled include broken", "▸`include <a.svh>\n", "`include <a\n.svh>\n", Difference::Directive},
      {"ifdef line broken", "▸`ifdef A\nx;\n`endif\n", "`ifdef\nA\nx;\n`endif\n", Difference::Directive},
      {"timescale line broken", "▸`timescale 1ns / 1ps\n", "`timescale 1ns /\n1ps\n", Difference::Directive},
      {"next line joined onto a timescale", "▸`timescale 1ns/1ps\nmodule m;\n", "`timescale 1ns/1ps module m;\n",
       Difference::Directive},
      {"the second directive differs", "`ifdef A\n`endif\n▸`pragma x\ny\n", "`ifdef A\n`endif\n`pragma x y\n",
       Difference::Directive},
      // Directives that take a name, an include name or nothing end after it,
      // so what follows on their line is ordinary text.
      {"next line joined onto an ifdef", "`ifdef A\nx;\n`endif\n", "`ifdef A x;\n`endif\n", {}},
      {"next line joined onto an include", "`include \"a.svh\"\nx;\n", "`include \"a.svh\" x;\n", {}},
      {"directive re-indented",
       "module m;\n    `ifdef A\n  `endif\nendmodule\n",
       "module m;\n`ifdef A\n`endif\nendmodule\n",
       {}},
      // A usage's argument list must open on its line, so moving the "("
      // hides or shows the directives inside it.
      {"a directive appears", "`timescale 1ns/1ps\n`F (▸`ifdef X)\n", "`timescale 1ns/1ps\n`F\n(`ifdef X)\n",
       Difference::Directive},
      {"a directive disappears", "`timescale 1ns/1ps\n`F\n(▸`ifdef X)\n", "`timescale 1ns/1ps\n`F (`ifdef X)\n",
       Difference::Directive},
  };
  run(cases);
}

// Inside a define, the padding before a continuation backslash may grow or shrink, also after a
// macro string. Any other change to its spacing, formals, the gap after its name or the
// indentation of a continued line is refused as Define. So is padding before a backslash that
// follows a token paste or sits inside a macro string. An undef may be re-spaced freely.
TEST(Transparency, Defines) {
  const TransparencyCase cases[] = {
      {"backslashes lined up",
       "`define A(x) x + \\\n  1 \\\n  - x\n",
       "`define A(x) x +   \\\n  1        \\\n  - x\n",
       {}},
      {"space before a backslash removed", "`define A(x) x + \\\n  1\n", "`define A(x) x +\\\n  1\n", {}},
      {"space between body tokens", "▸`define A(x) x + 1\n", "`define A(x) x  + 1\n", Difference::Define},
      {"indentation of a continued line", "▸`define A \\\n  1\n", "`define A \\\n    1\n", Difference::Define},
      {"space in the formals", "▸`define F(a, b) a\n", "`define F(a,b) a\n", Difference::Define},
      {"space after the name", "▸`define F  1\n", "`define F 1\n", Difference::Define},
      {"backslash after a token paste", "▸`define A(x) x`` \\\n y\n", "`define A(x) x``   \\\n y\n",
       Difference::Define},
      {"backslash inside a macro string", "▸`define A `\" x \\\n y`\"\n", "`define A `\" x   \\\n y`\"\n",
       Difference::Define},
      {"backslash after a macro string", "`define A `\"x`\" \\\n y\n", "`define A `\"x`\"    \\\n y\n", {}},
      {"the second define differs", "`define A \\\n 1\n▸`define B 2 \\\n  3\n",
       "`define A    \\\n 1\n`define B  2 \\\n  3\n", Difference::Define},
      {"an undef is no define", "`undef A\n", "  `undef    A\n", {}},
  };
  run(cases);
}

// The offset plays no part in the message; each Difference formats to its own text.
TEST(Transparency, Messages) {
  EXPECT_EQ(fmt::format("{}", Refusal{0, Difference::Tokens}), "formatting would change the tokens here");
  EXPECT_EQ(fmt::format("{}", Refusal{0, Difference::Directive}), "formatting would change what this directive covers");
  EXPECT_EQ(fmt::format("{}", Refusal{0, Difference::Define}), "formatting would rewrite this `define");
}
