// Single lines: no orphan line, no new over-width line.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using fixtures::Case;

TEST(Orphan, Table) {
  static const Case cases[] = {
      {"an operator left alone by a comment in a broken chain",
       "module m;\nassign x = a // first\n  || b;\nendmodule\n",
       "module m;\n  assign x = a // first\n             ||\n             b;\nendmodule\n",
       {3}},
      {"a lone colon of a conditional holding comments",
       "module m;\nassign x = c ? a // a\n  : b;\nendmodule\n",
       "module m;\n  assign x = c ? a // a\n             :\n             b;\nendmodule\n",
       {3}},
      {"a lone comma before a comment",
       "module m;\nassign x = {a, // a\n  b};\nendmodule\n",
       "module m;\n  assign x = {a\n             , // a\n             b};\nendmodule\n",
       {3}},
      {"a line of blanks",
       "module m;\nwire a;\n// c\nendmodule\n",
       "module m;\n  wire a;\n  \n  // c\nendmodule\n",
       {3}},
      {"the author's own lone comma stays", "module m (\n  input a\n  ,\n  input b\n);\nendmodule\n", nullptr, {}},
      {"the author's own line of blanks stays", "module m;\n  wire a;\n  \n  wire b;\nendmodule\n", nullptr, {}},
      {"a closing parenthesis with its semicolon is no orphan",
       "module m;\nfoo u (.a(a));\nendmodule\n",
       "module m;\n  foo u (\n    .a(a)\n  );\nendmodule\n",
       {}},
      {"empty lines and a blank line inside a block comment are none",
       "module m;\n/* a\n  \n b */\nwire a;\n\nendmodule\n",
       "module m;\n  /* a\n  \n b */\n  wire a;\n\nendmodule\n",
       {}},
  };
  fixtures::expect(vemra_fmtcheck::Property::Orphan, cases);
}

TEST(OverWidth, Table) {
  // The cases treat narrow's 30 as the width. `assign x = {aaaa, bbbb, cccc, dddd};` is 36
  // columns: it is reported when the formatter joined it and stays silent when the input already
  // had it, while `assign x = {a, b};` at 18 fits. A lone comment, a select printed flat, a macro
  // body and a line under a generate kept as written stay silent too.
  const vemra_fmt::Options narrow{30, 2, 12};
  // A break only helps if what follows the last break point fits at the line's indentation. `a; //
  // ` plus 21 x's is 27 columns, 29 at indent 2, so it fits within 30 and is reported; with 23 x's
  // it needs 31 and is not. `    assign xxxxxxxx = yyyy | z;` reaches 31 once moved to column 4,
  // so it is reported.
  static const Case cases[] = {
      {"lines the author broke joined past the width",
       "assign x = {aaaa, bbbb,\n  cccc, dddd};\n",
       "assign x = {aaaa, bbbb, cccc, dddd};\n",
       {1},
       narrow},
      {"a trailing comment counts",
       "assign x =\n  a; // a long comment\n",
       "assign x = a; // a long comment\n",
       {1},
       narrow},
      {"a line past the width as written may stay so", "assign x = {aaaa, bbbb, cccc, dddd};\n", nullptr, {}, narrow},
      {"one token and its comment hold no break point",
       "//xxxxxxxxxxxxxxxxxxxxxxxxxxx\nwire a;\n",
       "  //xxxxxxxxxxxxxxxxxxxxxxxxxxx\nwire a;\n",
       {},
       narrow},
      {"an operator may break",
       "foo u (\n  .a(aaaaaaaaaaaaaaaaaaa +\n  bbbbbbb)\n);\n",
       "foo u (\n  .a(aaaaaaaaaaaaaaaaaaa + bbbbbbb)\n);\n",
       {2},
       narrow},
      {"a select is printed flat: no break point inside it",
       "foo u (\n  .a(y[aaaaaaaaaaaaaaaaaaa +\n  bbbbbbb])\n);\n",
       "foo u (\n  .a(y[aaaaaaaaaaaaaaaaaaa+bbbbbbb])\n);\n",
       {},
       narrow},
      {"a break after text already past the width would not help",
       "assign x[aaaaaaaaaaaaaaaaa +\n  bbbb] =\n  a;\n",
       "assign x[aaaaaaaaaaaaaaaaa+bbbb] = a;\n",
       {},
       narrow},
      {"nor in a macro body", "`define F \\\n  a + b\n", "`define F \\\n          a + b\n", {}, {12, 2, 12}},
      {"a line of text kept as written moves with it",
       "module m;\ngenerate\n  if (A) begin\n    assign xxxxxxx = yyyy | z;\n  end\nendgenerate\nendmodule\n",
       "module m;\n  generate\n    if (A) begin\n      assign xxxxxxx = yyyy | z;\n    end\n  endgenerate\nendmodule\n",
       {},
       narrow},
      {"the same line laid out",
       "module m;\n  assign xxxxxxxx = yyyy | z;\nendmodule\n",
       "module m;\n    assign xxxxxxxx = yyyy | z;\nendmodule\n",
       {2},
       narrow},
      {"what follows the last break point does not fit at the line's indentation: no break helps",
       "module m;\nassign x =\na; // xxxxxxxxxxxxxxxxxxxxxxx\nendmodule\n",
       "module m;\n  assign x = a; // xxxxxxxxxxxxxxxxxxxxxxx\nendmodule\n",
       {},
       narrow},
      {"what follows it fits there: reported",
       "module m;\nassign x =\na; // xxxxxxxxxxxxxxxxxxxxx\nendmodule\n",
       "module m;\n  assign x = a; // xxxxxxxxxxxxxxxxxxxxx\nendmodule\n",
       {2},
       narrow},
      {"within the width", "assign x = {a,\n  b};\n", "assign x = {a, b};\n", {}, narrow},
  };
  fixtures::expect(vemra_fmtcheck::Property::OverWidth, cases);
}

}  // namespace
