// Stringification and token pasting in macro bodies.
#include <gtest/gtest.h>

#include "expand_fixture.hpp"

using namespace expand_fixture;
using Strings = std::vector<std::string>;

namespace {

// One table row: a name shown with every failure, the source, the expected rendered text, and the
// expected diagnostics in order, each as kind@line:column; an empty list means none are expected.
struct PasteCase {
  const char* name;
  std::string src;
  std::string text;
  Strings diags;
};

}  // namespace

// Each define line renders as nothing but its line break, so expected texts start with one "\n"
// per define. For example, two defines and then `S(hi "q") `CAT(foo,bar) give "\n\n" followed by
// the quoted argument with its inner quotes escaped, then foobar.
TEST(ExpandPaste, Texts) {
  const PasteCase cases[] = {
      {"stringify and paste",
       "`define S(x) `\"x`\"\n`define CAT(a,b) a``b\n`S(hi \"q\") `CAT(foo,bar)",
       "\n\n\"hi \\\"q\\\"\" foobar",
       {}},
      {"a backslash in an argument is doubled", "`define S(x) `\"x`\"\n`S(a\\b c)", "\n\"a\\\\b c\"", {}},
      {"a line continuation becomes \\n", "`define S `\"a \\\n b`\"\n`S", "\n\"a \\n b\"", {}},
      {"tabs are written as \\t", "`define S `\"a\tb`\"\n`S", "\n\"a\\tb\"", {}},
      {"an escaped quote inside", "`define S `\"say `\\`\"hi`\\`\"`\"\n`S", "\n\"say \\\"hi\\\"\"", {}},
      {"string escapes between the marks stay escapes",
       "`define NL(x) `\"x\\n\\t\\\"\\\\`\"\nwire w = `NL(hi);",
       "\nwire w = \"hi\\n\\t\\\"\\\\\";",
       {}},
      {"white space at both ends is kept", "`define S(x) `\" x `\"\n`S(1)", "\n\" 1 \"", {}},
      {"tokens from different places get a space only where they would join",
       "`define S(x) `\"x+x(x)`\"\n`S(a)",
       "\n\"a+a(a)\"",
       {}},
      {"identifiers from different places are parted",
       "`define S(x) `\"x`\"\n`define W(y) `S(y y)\n`W(a)",
       "\n\n\"a a\"",
       {}},
      {"comments inside are dropped; what they parted stays apart", "`define S `\"a/*c*/b`\"\n`S", "\n\"a b\"", {}},
      {"an unclosed stringification quotes the rest",
       "`define S(x) `\"x y\n`S(1)",
       "\n\"1 y\"",
       {"unclosed-stringification@2:1"}},
      {"a paste with an identifier argument", "`define P(x) pre_``x\n`P(id)", "\npre_id", {}},
      {"a paste whose argument is two identifiers joins the first", "`define P(x) pre_``x\n`P(a b)", "\npre_a b", {}},
      {"a paste with an empty argument leaves the left alone", "`define P(x) pre``x\n`P()", "\npre", {}},
      {"a paste with a formal bound to nothing", "`define P(x, y) x``y\n`P(1)", "\n1", {"missing-argument@2:1"}},
      {"a paste with white space around it is dropped", "`define P(x) a `` x\n`P(b)", "\na  b", {}},
      {"a paste at the end of a body", "`define P(x) x``\n`P(a)", "\na", {"paste-without-operand@2:1"}},
      {"a paste at the end of a body, before trailing space",
       "`define P(x) x`` \n`P(a)",
       " \na",
       {"paste-without-operand@2:1"}},
      // A body ends before the continuation of its last line; the paste
      // stands next to white space as written.
      {"a paste before the continuation that ends a body is dropped silently",
       "`define P(x) (o.``x`` \\\n)\n`define Q(x) o.``x``\\\n\n`define R(x) o.``x``\\\n  // c\n`P(a) `Q(b) `R(c)",
       "\n\n  // c\n(o.a \n) o.b o.c",
       {}},
      {"a paste after the white space that opens a body is dropped silently", "`define P(x) ``x\n`P(a)", "\na", {}},
      {"a paste with nothing produced before it",
       "`define S(y) `\"y``a`\"\n`S()",
       "\n\"a\"",
       {"paste-without-operand@2:1"}},
      {"a paste making two operators", "`define P(x) +``x\n`P(=) `P(+)", "\n+= ++", {}},
      {"a paste making a macro name, with its arguments",
       "`define F2(a) [a]\n`define P(s) `F``s(s)\n`P(2)",
       "\n\n[2]",
       {}},
      {"the arguments of a pasted name come from the body only",
       "`define F2(a) [a]\n`define P(s) `F``s\n`P(2)(7)",
       "\n\n`F2(7)",
       {"missing-argument-list@3:1"}},
      {"a pasted macro name without arguments",
       "`define F2(a) [a]\n`define P `F``2\n`P",
       "\n\n`F2",
       {"missing-argument-list@3:1"}},
      {"a pasted name that names nothing", "`define P `F``oo\n`P", "\n`Foo", {"undefined-macro@2:1"}},
      {"a pasted name before its argument list is a usage",
       "`define pk_queue(A, pk) A = pk;\n`define FIELD(T, A) `pk_``T``(A, pk)\n`FIELD(queue, q)",
       "\n\nq = pk;",
       {}},
      {"a backtick name pasted to its argument list", "`define F(a) [a]\n`define P `F``(1)\n`P", "\n\n[1]", {}},
      {"an object-like name pasted before a parenthesis", "`define O 1\n`define P(s) `O``s``(2)\n`P()", "\n\n1(2)", {}},
      {"a comment built by pasting is a comment",
       "`define C(t) /``* t *``/ int\n`C(hello) x;",
       "\n/* hello */ int x;",
       {}},
      {"a comment opened by pasting and closed as written", "`define C /``* a */ b\n`C", "\n/* a */ b", {}},
      {"a paste chain is tried as a name only at its end", "`define abc 9\n`define P(x) `a``b``x\n`P(c)", "\n\n9", {}},
      {"pastes in a row join as one", "`define P(x, y) v_``x````y``_if\n`P(a, 0)", "\nv_a0_if", {}},
      {"a paste chain of plain text", "`define P(x, y) x``_``y\n`P(a, b)", "\na_b", {}},
      {"outside bodies the marks are text", "`\"x`\" a``b", "`\"x`\" a``b", {}},
  };
  // Each row is checked for text, diagnostics and the helper's check under the row's name, so a
  // failing row can be found in the table by its message.
  for (const PasteCase& c : cases) {
    Out r(c.src);
    EXPECT_EQ(r.text(), c.text) << c.name;
    EXPECT_EQ(r.diags(), c.diags) << c.name;
    expect_reads_the_same(r, c.name);
  }
}

TEST(ExpandPaste, MadeTokens) {
  Out r("`define S(x) `\"x`\"\n`define P(x) v``x\n`S(a b) `P(1) `P(=)\n");
  // Each made token is one token of its own kind, in a text with no file,
  // seen through the usage that made it.
  Strings got;
  // Only tokens seen through a usage are kept; the file's own tokens and white space are skipped.
  for (const ExpandedToken& t : r.x.tokens) {
    if (!r.s.origins.view(t.span.source).through) continue;
    // A null path shows the made token's text belongs to no file.
    EXPECT_EQ(r.s.origins.path(t.span.source), nullptr) << r.slice(t);
    got.push_back(fmt::format("{} {} @{}", t.kind, r.slice(t), r.where(t.span)));
  }
  // The string comes from `S(a b) at 3:1, v1 from `P(1) at 3:9, and v and = from `P(=) at 3:15.
  EXPECT_EQ(got, (Strings{"STRING_LITERAL \"a b\" @3:1", "IDENT v1 @3:9", "IDENT v @3:15", "EQ = @3:15"}));
  EXPECT_TRUE(r.x.diagnostics.empty());
}

TEST(ExpandPaste, TextsJoinedAgainAreMadeAnew) {
  // A pasted text that a later paste joins, stringifies or renders is left
  // unused, and the texts made after it take its record: each made token
  // still reads its own text and traces its own usages.
  Out r(
      "`define A(x) x``1\n`define B(x) `A(x``2)\n`define S(x) `\"x`\"\n`define F2(a) [a]\n"
      "`define C(x) `F``x(x``3)\n`B(p) `B(q) `S(`B(r)) `C(2)\n");
  // Traced example: `B(p) becomes `A(p``2), then p2``1, then p21. `C(2) becomes `F2(2``3), which
  // is `F2(23), then [23]. The five leading line breaks are the five define lines.
  EXPECT_EQ(r.text(), "\n\n\n\n\np21 q21 \"r21\" [23]\n");
  Strings got;
  for (const ExpandedToken& t : r.x.tokens) {
    // White space is left out so that only the visible tokens are compared.
    if (!r.s.origins.view(t.span.source).through || t.kind == SyntaxKind::WHITESPACE) continue;
    std::string chain;
    // A trace lists usages innermost first, so p21 reads `A before `B.
    for (const auto& e : r.s.origins.trace(t.span)) chain += fmt::format(" < {}", r.s.origins.slice(e.name));
    got.push_back(fmt::format("{} @{}{}", r.slice(t), r.where(t.span), chain));
  }
  EXPECT_EQ(got, (Strings{"p21 @6:1 < `A < `B", "q21 @6:7 < `A < `B", "\"r21\" @6:13 < `S", "[ @6:23 < `F2 < `C",
                          "23 @6:23 < `F2 < `C", "] @6:23 < `F2 < `C"}));
  EXPECT_TRUE(r.x.diagnostics.empty());
  // The file, two names, the string and the usage `F2(23): the inner
  // pastes' texts, the stringified name and the pasted argument were taken
  // again.
  EXPECT_EQ(r.s.origins.files().size(), 5u);
}
