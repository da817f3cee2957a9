// Macro usages: arguments, defaults, recursion, and formal substitution.
#include <gtest/gtest.h>

#include "expand_fixture.hpp"

using namespace expand_fixture;
using Strings = std::vector<std::string>;

namespace {

// One table row: name, source, expected rendered text and expected diagnostics as
// kind@line:column.
struct UsageCase {
  const char* name;
  std::string src;
  std::string text;
  Strings diags;
};

}  // namespace

// Worked example: in "a formal named twice", `F(`T) expands `T separately at each use. The first
// pass gives 1 and then defines X as 2, so the second pass gives 2, and the output is "1  2 ".
TEST(ExpandUsage, Texts) {
  const UsageCase cases[] = {
      {"undefined with a list holding a defined usage: all as written",
       "`define D 1\n`U(`D, 2) x",
       "\n`U(`D, 2) x",
       {"undefined-macro@2:1"}},
      {"a body using itself", "`define R (`R+1)\n`R", "\n(`R+1)", {"recursive-macro@2:1"}},
      {"two macros using each other report at the second level",
       "`define A a`B\n`define B b`A\n`A",
       "\n\na b`A",
       {"recursive-macro@3:1"}},
      {"a macro in its own argument expands both", "`define F(x) [x]\n`F(`F(1))", "\n[[1]]", {}},
      {"an empty list binds the first formal to nothing given",
       "`define F(a, b) <a|b>\n`F()",
       "\n<|>",
       {"missing-argument@2:1"}},
      {"an empty argument takes the formal's default", "`define W(a, t = 10) #(t * 1ns)\n`W(1, )", "\n#(10 * 1ns)", {}},
      {"an empty argument of a formal without a default stands for nothing", "`define F(x, a) x+a\n`F(,2)", "\n+2", {}},
      {"a formal past the last argument takes its default", "`define F(x, a=5) x+a\n`F(1)", "\n1+5", {}},
      {"a lone formal with a default, given an empty list", "`define F(a=5) [a]\n`F()", "\n[5]", {}},
      {"an empty default stands for nothing", "`define F(a=) [a]\n`F()", "\n[]", {}},
      {"no formals and an empty list", "`define F() k\n`F()", "\nk", {}},
      {"no formals and an argument", "`define F() k\n`F(1)", "\nk", {"too-many-arguments@2:1"}},
      {"extra arguments are dropped", "`define F(a,b) a+b\n`F(1,2,3)", "\n1+2", {"too-many-arguments@2:1"}},
      {"a function-like macro without its list",
       "`define F(a) a\n`F + `F\n(1)",
       "\n`F + `F\n(1)",
       {"missing-argument-list@2:1", "missing-argument-list@2:6"}},
      {"a list left open to the end counts as absent",
       "`define F(a) a\n`F(1, 2",
       "\n`F(1, 2",
       {"missing-argument-list@2:1"}},
      {"a list after a line continuation is read", "`define F(a) [a]\n`F \\\n(1)", "\n[1]", {}},
      {"a formal written as an escaped identifier", "`define F(a) \\a +a\n`F(7)", "\n7+7", {}},
      {"an argument opening with a paste loses it; the white space stays", "`define F(a) [a]\n`F( ``b)", "\n[b]", {}},
      {"a formal named twice expands its argument twice, each time anew",
       "`define X 1\n`define T `X `define X 2\n`define F(a) a a\n`F(`T)",
       "\n\n\n1  2 ",
       {}},
      {"an argument is expanded against the table at substitution",
       "`define D `define V 2\n`define F(a, b) a b\n`F(`D, `V)",
       "\n\n 2",
       {}},
      {"a default that uses the macro being expanded, reached",
       "`define F(a, b=`F(1,2)) a b\n`F(0)",
       "\n0 `F(1,2)",
       {"recursive-macro@2:1"}},
      {"a conflicting name, latest object-like: its list follows the body",
       "`define F(a) a\n`define F z\n`F(1)",
       "\n\nz(1)",
       {}},
      {"an argument's formals are the caller's",
       "`define IN(x) <x>\n`define OUT(a) `IN(a a)\n`OUT(q)",
       "\n\n<q q>",
       {}},
      {"an object-like macro with a list after it", "`define O 1\n`O(2)", "\n1(2)", {}},
      {"a redefinition is another macro for recursion",
       "`define A 1\n`define B `A\n`define A `B\n`A",
       "\n\n\n`A",
       {"recursive-macro@4:1"}},
  };
  // Each row checks its text and diagnostics, then runs the helper check under its name.
  for (const UsageCase& c : cases) {
    Out r(c.src);
    EXPECT_EQ(r.text(), c.text) << c.name;
    EXPECT_EQ(r.diags(), c.diags) << c.name;
    expect_reads_the_same(r, c.name);
  }
}

// Worked example: there are 42 formals (f0 to f39, a second f3, and g) and 42 arguments (0 to 39,
// x, y). The body's f3 takes 3 because the first f3 wins, and g takes y.
TEST(ExpandUsage, ManyFormals) {
  // Past a handful of formals names are looked up another way; the first
  // formal of a name still wins, and escaped names still match (the white
  // space that ends one goes with it).
  std::string formals, args, body, expected;
  // The separator is left out only for k equal to 0, so the lists start without a comma.
  for (int k = 0; k < 40; ++k) {
    formals += fmt::format("{}f{}", k ? ", " : "", k);
    args += fmt::format("{}{}", k ? "," : "", k);
    body += fmt::format("f{} ", 39 - k);
    expected += fmt::format("{} ", 39 - k);
  }
  // \f5 matches the formal f5 and swallows the space that ends it, so "\f5 g" renders as "5y" with
  // nothing between.
  Out r(fmt::format("`define F({}, f3, g) {}\\f5 g\n`F({}, x, y)", formals, body, args));
  // The expected text is 39 down to 0, each followed by a space, then 5y.
  EXPECT_EQ(r.text(), "\n" + expected + "5y");
  EXPECT_EQ(r.diags(), Strings{});
}

TEST(ExpandUsage, Messages) {
  Out r("`define F(a,b) a\n`F(1,2,3)\n`F()\n`G\n`define H(x) x\n`H\n");
  EXPECT_EQ(r.messages(), (Strings{"`F takes 2 argument(s), and is given 3", "`F is not given an argument for `b`",
                                   "`G is not defined", "`H takes an argument list"}));
  // The first diagnostic also carries a short text that points at the extra argument.
  EXPECT_EQ(*r.x.diagnostics[0].pointing_text, "3 given, 2 taken");
}

TEST(ExpandUsage, ArgumentsSeenThroughTheUsage) {
  // An argument's tokens are in the file but reach the output through the
  // usage that substituted them, so they are shown at that usage.
  Out r("`define F(x) (x)\nassign y = `F(a + b);\n");
  ASSERT_EQ(r.text(), "\nassign y = (a + b);\n");
  for (const ExpandedToken& t : r.x.tokens) {
    std::string text = r.slice(t);
    if (text == "a" || text == "+" || text == "b") {
      // The argument's tokens count as made by the usage, even though their text lies in the file.
      EXPECT_TRUE(r.s.origins.view(t.span.source).through) << text;
      // `F begins at column 12, after "assign y = ", which is eleven characters.
      EXPECT_EQ(r.where(t.span), "2:12") << text;
      // The buffer behind the made source is the file itself, so these tokens read their text from
      // it.
      EXPECT_EQ(r.s.origins.buffer(t.span.source).id, r.id) << text;
    }
  }
}

// A directive in a body whose operand is one of the body's formals acts on
// what the formal stands for, and a directive on a line of a body continued
// over several lines ends with that line.
TEST(ExpandUsage, FormalsAsDirectiveOperands) {
  // Worked example: in `OVERRIDE(w, W_OVR, 4), `ifdef d tests W_OVR, which was defined as 7. Then
  // `d expands to 7, giving "w: 7" followed by the line break of the continued body.
  const UsageCase cases[] = {
      {"a define of a formal defines the argument", "`define MK(C) `define C 1\n`MK(Z)\na = `Z;\n", "\n\na = 1;\n", {}},
      {"an ifndef of a formal tests the argument",
       "`define NI(A) `ifndef A not_def `else is_def `endif\n`define X\n`NI(X)\n",
       "\n\n is_def \n",
       {}},
      {"an undef of a formal removes the argument",
       "`define Z 1\n`define UN(C) `undef C\n`UN(Z)\na = `Z;\n",
       "\n\n\na = `Z;\n",
       {"undefined-macro@4:5"}},
      {"an elsif of a formal tests the argument",
       "`define E(A) `ifdef NO n `elsif A a `endif\n`define Y\n`E(Y)\n",
       "\n\n a \n",
       {}},
      {"a define on a continued line of a body ends with that line",
       "`define MK2 \\\n`define Q 1 \\\nq_after\n`MK2\nb = `Q;\n",
       "\n\nq_after\nb = 1;\n",
       {}},
      {"a kept directive on a continued line of a body ends with that line",
       "`define T \\\n`timescale 1ns/1ps \\\nkept\n`T\n",
       "\n\nkept\n",
       {}},
      {"an ifdef over continued lines, with a usage whose name is a formal",
       "`define OVERRIDE(p, d, def) \\\n`ifdef d \\\np: `d \\\n`else \\\np: def \\\n`endif\n`define W_OVR 7\n"
       "x = '{`OVERRIDE(w, W_OVR, 4)};\n",
       "\n\nx = '{w: 7 \n};\n",
       {}},
      {"the same, the name not defined",
       "`define O(d, def) `ifdef d `d `else def `endif\nx = `O(W, 4);\n",
       "\nx =  4 ;\n",
       {}},
      {"an undef, then ifdef and ifndef defining a formal, over continued lines",
       "`define OR_NOT(A,B,C) \\\n    `undef C \\\n    `ifdef A \\\n        `define C \\\n    `endif \\\n"
       "    `ifndef B \\\n        `define C \\\n    `endif\n`define C\n`define A\n`define B\n`OR_NOT(A, B, C)\n"
       "`ifdef C yes `endif\n`undef A\n`OR_NOT(A, B, C)\n`ifdef C again `endif\n",
       "\n\n\n\n \n            \n        \n yes \n\n \n        \n\n",
       {}},
      {"a formal passed on to another macro's formal",
       "`define MK(C) `define C 1\n`define FWD(A, B) `MK(B)\n`FWD(1, W)\n`W\n",
       "\n\n\n1\n",
       {}},
      {"a formal's default names the macro", "`define D(N=FOO) `define N 2\n`D()\n`FOO\n", "\n\n2\n", {}},
      {"a formal bound to nothing defines nothing", "`define MK(C) `define C 1\n`MK()\n", "\n\n", {}},
      {"an ifdef of a formal bound to nothing tests no name",
       "`define NI(A) `ifdef A y `else n `endif\n`NI()\n",
       "\n n \n",
       {"conditional-without-name@2:1"}},
      {"a usage named by a formal takes its list",
       "`define CALL(m, x) `m(x)\n`define F(a) [a]\n`CALL(F, 3)\n",
       "\n\n[3]\n",
       {}},
      {"a usage named by a formal of several tokens stays as written",
       "`define CALL(m) `m\n`CALL(F G)\n",
       "\n`m\n",
       {"undefined-macro@2:1"}},
      {"a formal defined to a directive's name",
       "`define MK(C) `define C 1\n`MK(timescale)\n",
       "\n\n",
       {"redefined-directive@2:1"}},
  };
  // The same three checks as in the Texts table are applied to each row.
  for (const UsageCase& c : cases) {
    Out r(c.src);
    EXPECT_EQ(r.text(), c.text) << c.name;
    EXPECT_EQ(r.diags(), c.diags) << c.name;
    expect_reads_the_same(r, c.name);
  }
}

// Names a body's define gives through its formals are macros of their own:
// each is another macro for the recursion check, and the table lists it at
// the place its name is written.
TEST(ExpandUsage, NamesDefinedThroughFormals) {
  // `MK(A, `B) defines A as `B, and `MK(B, 2) defines B as 2. `A then reaches 2 through `B with no
  // recursion report, because each name is a macro of its own.
  Out r("`define MK(C, V) `define C V\n`MK(A, `B)\n`MK(B, 2)\n`A\n");
  EXPECT_EQ(r.diags(), Strings{});
  const macros::Entry* a = r.x.macros.get("A");
  const macros::Entry* b = r.x.macros.get("B");
  ASSERT_TRUE(a && b);
  // The name tokens differ: each is the argument as written in its own usage.
  EXPECT_NE(a->name, b->name);
  EXPECT_EQ(a->name.id, r.id);
  EXPECT_EQ(r.s.origins.line_col(r.id, r.s.input(r.id).token(a->name.index).start).line, 2u);
}
