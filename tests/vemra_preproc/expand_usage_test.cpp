// Macro usages: arguments, defaults, recursion, and formal substitution.
#include <gtest/gtest.h>

#include "expand_fixture.hpp"

using namespace expand_fixture;
using Strings = std::vector<std::string>;

namespace {

struct UsageCase {
  const char* name;
  std::string src;
  std::string text;
  Strings diags;
};

}  // namespace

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
  for (const UsageCase& c : cases) {
    Out r(c.src);
    EXPECT_EQ(r.text(), c.text) << c.name;
    EXPECT_EQ(r.diags(), c.diags) << c.name;
    expect_reads_the_same(r, c.name);
  }
}

TEST(ExpandUsage, ManyFormals) {
  // Past a handful of formals names are looked up another way; the first
  // formal of a name still wins, and escaped names still match (the white
  // space that ends one goes with it).
  std::string formals, args, body, expected;
  for (int k = 0; k < 40; ++k) {
    formals += fmt::format("{}f{}", k ? ", " : "", k);
    args += fmt::format("{}{}", k ? "," : "", k);
    body += fmt::format("f{} ", 39 - k);
    expected += fmt::format("{} ", 39 - k);
  }
  Out r(fmt::format("`define F({}, f3, g) {}\\f5 g\n`F({}, x, y)", formals, body, args));
  EXPECT_EQ(r.text(), "\n" + expected + "5y");
  EXPECT_EQ(r.diags(), Strings{});
}

TEST(ExpandUsage, Messages) {
  Out r("`define F(a,b) a\n`F(1,2,3)\n`F()\n`G\n`define H(x) x\n`H\n");
  EXPECT_EQ(r.messages(), (Strings{"`F takes 2 argument(s), and is given 3", "`F is not given an argument for `b`",
                                   "`G is not defined", "`H takes an argument list"}));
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
      EXPECT_TRUE(r.s.origins.view(t.span.source).through) << text;
      EXPECT_EQ(r.where(t.span), "2:12") << text;
      EXPECT_EQ(r.s.origins.buffer(t.span.source).id, r.id) << text;
    }
  }
}
