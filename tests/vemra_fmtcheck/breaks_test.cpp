// The input's white space: its line breaks kept, its blanks inside lines
// read nowhere; and the items whose layout the formatter refused.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "vemra_fmtcheck/checks.hpp"

namespace {

using fixtures::Case;
using vemra_fmtcheck::Property;

TEST(NeverJoin, Table) {
  static const Case cases[] = {
      {"a list written one entry per line filled",
       "module m;\nassign a = {\n  x.q,\n  y.q,\n  z.q\n};\nendmodule\n",
       "module m;\n  assign a = {\n    x.q, y.q,\n    z.q\n  };\nendmodule\n",
       {3}},
      {"kept one entry per line",
       "module m;\nassign a = {\n  x.q,\n  y.q\n};\nendmodule\n",
       "module m;\n  assign a = {\n    x.q,\n    y.q\n  };\nendmodule\n",
       {}},
      {"entries hung after the bracket join the bracket's line and the closing one",
       "module m;\nassign a = {\n  x.q,\n  y.q\n};\nendmodule\n",
       "module m;\n  assign a = {x.q,\n              y.q};\nendmodule\n",
       {2, 3}},
      {"a list written comma first joined whole: one report a break",
       "module m;\nassign a =\n  { x\n  , y\n  };\nendmodule\n",
       "module m;\n  assign a = {x, y};\nendmodule\n",
       {2, 2, 2}},
      {"a statement joined to its header",
       "module m;\nalways_comb\n  x = 1;\nendmodule\n",
       "module m;\n  always_comb x = 1;\nendmodule\n",
       {2}},
      {"a comment joined to the code above it",
       "module m;\nwire a;\n// c\nendmodule\n",
       "module m;\n  wire a; // c\nendmodule\n",
       {2}},
      {"two comments joined",
       "module m;\n/* a */\n/* b */\nendmodule\n",
       "module m;\n  /* a */ /* b */\nendmodule\n",
       {2}},
      {"breaks added and blank lines dropped are no join",
       "module m; wire a;\n\n\nwire b; endmodule\n",
       "module m;\n  wire a;\n\n  wire b;\nendmodule\n",
       {}},
      {"a block comment holds its own line breaks",
       "module m;\n/* a\n   b */ wire a;\nendmodule\n",
       "module m;\n  /* a\n     b */ wire a;\nendmodule\n",
       {}},
  };
  // Runs every case for NeverJoin alone, after first confirming that each output keeps its input's
  // tokens.
  fixtures::expect(Property::NeverJoin, cases);
}

// The message names the token before and after the lost break. The short `;` is printed whole,
// while the comment is cut to its first 21 characters followed by an ellipsis.
TEST(NeverJoin, NamesTheTwoTokensAndCutsALongOne) {
  const std::vector<vemra_fmtcheck::Violation> found =
      vemra_fmtcheck::check("module m;\nwire a;\n// a comment longer than any name\nendmodule\n",
                            "module m;\n  wire a; // a comment longer than any name\nendmodule\n", {},
                            vemra_fmtcheck::Properties().set(static_cast<size_t>(Property::NeverJoin)));
  // Only the break between `wire a;` and the comment below it is lost, so exactly one report is
  // expected.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, "`;` and `// a comment longer t...`, on two lines in the input, share this line");
}

TEST(Blanks, Table) {
  static const Case cases[] = {
      {"the formatter's output of plain code, whatever its blanks",
       "module  m;\nwire a ,b;\nassign  x=a+ b;\nendmodule\n",
       "module m;\n  wire a, b;\n  assign x = a + b;\nendmodule\n",
       {}},
      {"an output the copy does not format to: reported where they part",
       "module m;\nwire  a;\nendmodule\n",
       nullptr,
       {2}},
      // A module whose header the parser cannot read is printed as written,
      // its blanks with it: a blank copied through is no reading of it.
      {"blanks text kept as written copies through", "module $m  (input a,  input b);\nendmodule\n", nullptr, {}},
      {"no blank to change outside text kept as written: nothing to format",
       "`define A  x  +  y\nmodule\nm;\nendmodule\n",
       nullptr,
       {}},
  };
  fixtures::expect(Property::Blanks, cases);
}

// The copy the blanks property formats: each case has at most eight places,
// all of them changed.
TEST(Blanks, Respaced) {
  // One respacing case: a name for the trace, an input, and the exact text the respaced copy must
  // have.
  struct Respace {
    const char* name;
    const char* in;
    const char* copy;
  };
  // The first case shows the rule. In `assign x =a  +\tb;` each single blank, the lone tab
  // included, becomes three, and the double blank after `a` becomes one. `=a`, where the tokens
  // touch, gets no blank, so the result is `assign   x   =a +   b;`. Indentation, trailing blanks,
  // strings, comments, directives, macro arguments, split literals, vemra_fmt_skip items and the
  // inside of kinds printed as written all keep their blanks.
  static const Respace cases[] = {
      {"one blank made three, more made one, a tab as a blank; none added where tokens touch", "assign x =a  +\tb;\n",
       "assign   x   =a +   b;\n"},
      {"a line's indentation and its trailing blanks stay", "  wire a;  \n  wire b;\n", "  wire   a;  \n  wire   b;\n"},
      {"the blanks before a trailing comment change", "wire a; // c\n", "wire   a;   // c\n"},
      {"strings and comments hold their own blanks", "initial $display(\"a  b\"); /* x  y */\n",
       "initial   $display(\"a  b\");   /* x  y */\n"},
      {"directives and macro bodies, with a comment trailing the line",
       "`define A  x  +  y\n`timescale 1ns/1ps  // t\n", "`define A  x  +  y\n`timescale 1ns/1ps  // t\n"},
      {"macro arguments", "assign x = `m(a  ,  b);\n", "assign   x   =   `m(a  ,  b);\n"},
      {"a literal whose parts stand apart", "assign x = 8'h FF;\n", "assign   x   =   8'h FF;\n"},
      {"an item fenced off with vemra_fmt_skip, attributes and all",
       "module m;\n(* vemra_fmt_skip *) wire  a;\n(* keep *) wire  b;\nendmodule\n",
       "module   m;\n(* vemra_fmt_skip *) wire  a;\n(* keep *)   wire b;\nendmodule\n"},
      {"kinds printed as written",
       "module m;\nassert property (@(posedge c) a  |->  b);\nassign x = a inside {1,  2};\nendmodule\n",
       "module   m;\nassert   property   (@(posedge c) a  |->  b);\nassign   x   =   a inside {1,  2};\nendmodule\n"},
      {"a branch its conditional region lays out is no such kind, nor its directive",
       "module m;\n`ifdef A\nwire  a;\n`endif\nendmodule\n", "module   m;\n`ifdef   A\nwire a;\n`endif\nendmodule\n"},
  };
  for (const Respace& c : cases) {
    SCOPED_TRACE(c.name);
    const vemra_fmtcheck::text::Text in(c.in);
    // Only the text of the result is compared here; the lines it records are checked in the next
    // test.
    EXPECT_EQ(vemra_fmtcheck::checks::respaced(in).text, c.copy);
  }
}

// The second argument caps how many places change. Two calls with the same cap must pick the same
// places and so give the same text.
TEST(Blanks, PicksTheSamePlacesEveryRun) {
  const vemra_fmtcheck::text::Text in("wire a;\nwire b;\nwire c;\nwire d;\nwire e;\n");
  const vemra_fmtcheck::checks::Respaced once = vemra_fmtcheck::checks::respaced(in, 2);
  // The five lines hold one blank each, and two of them grow from one blank to three. The copy
  // therefore has 5 + 2 * 2 = 9 blanks, and two lines are recorded.
  EXPECT_EQ(once.lines.size(), 2u);
  EXPECT_EQ(std::count(once.text.begin(), once.text.end(), ' '), 5 + 2 * 2);
  EXPECT_EQ(vemra_fmtcheck::checks::respaced(in, 2).text, once.text);
}

TEST(Fallbacks, Table) {
  static const Case cases[] = {
      {"each item whose layout was refused counts, on line 1",
       "module m;\nwire a;\nendmodule\n",
       nullptr,
       {1, 1},
       {},
       2},
      {"none refused", "module m;\nwire a;\nendmodule\n", nullptr, {}},
  };
  fixtures::expect(Property::Fallbacks, cases);
}

}  // namespace
