#include <gtest/gtest.h>

#include "docs.hpp"

using namespace docs;

namespace {

using vemra_fmt::doc::Mark;
using vemra_fmt::doc::TableReading;
Doc table(std::string_view text, bool strict = false) { return Doc::table(rows(text), TableReading{.strict = strict}); }
Doc cell(uint16_t column) { return Doc::cell_mark(column); }
Doc cell(Mark mark) { return Doc::cell_mark(mark); }

const std::string A24(24, 'a');
const std::string A30(30, 'a');

}  // namespace

TEST(Align, Runs) {
  const Case cases[] = {
      {"names of two lengths", [] { return table("a{0} = 1;\nabc{0} = 2;"); }, "a   = 1;\nabc = 2;\n"},
      // A table that is not strict lines up only when no cell needs more
      // than max_pad spaces: half a table lined up reads as ragged.
      {"a cell needing more than max_pad leaves the table as printed",
       [] { return table("aaaa{0} = 1;\naaaaaaaaaa{0} = 2;\n" + A30 + "{0} = 3;"); },
       ("aaaa = 1;\naaaaaaaaaa = 2;\n" + A30 + " = 3;\n")},
      {"a spread of exactly max_pad aligns", [] { return table("aaaa{0} = 1;\naaaaaaaaaaaaaaaa{0} = 2;"); },
       "aaaa             = 1;\naaaaaaaaaaaaaaaa = 2;\n"},
      {"a spread of one more does not", [] { return table("aaaa{0} = 1;\naaaaaaaaaaaaaaaaa{0} = 2;"); },
       "aaaa = 1;\naaaaaaaaaaaaaaaaa = 2;\n"},
      {"a later column past max_pad leaves the earlier ones as printed too",
       [] {
         return table(
             "aaaa{0} bbbbbbbbbbbbbbbb{1} = 1;\naaaaaaaaaa{0} bbbbbbbbbbbbbbbb{1} = 2;\n"
             "aaaa{0} b{1} = 3;");
       },
       "aaaa bbbbbbbbbbbbbbbb = 1;\naaaaaaaaaa bbbbbbbbbbbbbbbb = 2;\naaaa b = 3;\n"},
      {"trailing comments still line up in a table left as printed",
       [] { return table("a{0} = 1;{#} // x\n" + A24 + "{0} = 2;{#} // y"); },
       ("a = 1;" + std::string(24, ' ') + "// x\n" + A24 + " = 2; // y\n")},
      {"a row without the column does not break its run", [] { return table("a{0} = 1;\n;\nabc{0} = 2;"); },
       "a   = 1;\n;\nabc = 2;\n"},
      {"max_pad 0 aligns only equal columns", [] { return table("a{0} = 1;\nab{0} = 2;"); }, "a = 1;\nab = 2;\n", 100,
       0},
      {"a blank line makes two groups", [] { return table("a{0} = 1;\nab{0} = 1;\n\nabc{0} = 2;\nabcd{0} = 2;"); },
       "a  = 1;\nab = 1;\n\nabc  = 2;\nabcd = 2;\n"},
      {"a cell with nothing after it is ignored", [] { return table("abc{0}\na{0} = 1;"); }, "abc\na = 1;\n"},
      {"a mark at the start of a line is ignored", [] { return table("a{0} = 1;\n{0}abc = 2;"); },
       "a = 1;\nabc = 2;\n"},
      {"marks outside a table do nothing", [] { return rows("a{0} = 1;\nabc{0} = 2;"); }, "a = 1;\nabc = 2;\n"},
      {"an inner table keeps its marks",
       [] {
         return Doc::table(cat(rows("a{0} = 1;\n"), Doc::table(rows("abc{0} = 2;"), TableReading{})), TableReading{});
       },
       "a = 1;\nabc = 2;\n"},
      {"trailing comments after the other columns", [] { return table("a{0} = 1;{#} // x\nabc{0} = 22;{#} // y"); },
       "a   = 1;  // x\nabc = 22; // y\n"},
      {"trailing comments align whatever the spread", [] { return table("a;{#} // x\nbbbbbbbbbbbbbbbbbbbb;{#} // y"); },
       "a;                    // x\nbbbbbbbbbbbbbbbbbbbb; // y\n"},
  };
  check(cases);
}

TEST(Align, Strict) {
  const Case cases[] = {
      {"every row aligns", [] { return table("aaaa{0} = 1;\naaaaaaaaaa{0} = 2;\n" + A30 + "{0} = 3;", true); },
       ("aaaa" + std::string(26, ' ') + " = 1;\naaaaaaaaaa" + std::string(20, ' ') + " = 2;\n" + A30 + " = 3;\n")},
      {"rows that fit align apart from those that do not",
       [] { return table("a{0} = 1;\nccccccccc{0} = 2;\nbb{0} = 1234567890;", true); },
       "a         = 1;\nccccccccc = 2;\nbb = 1234567890;\n", 20},
      {"a row that does not fit breaks out and the rows around it stay aligned",
       [] { return table("a{0} = 1;\nbbbbbbbbb{0} = 1234567890;\nccc{0} = 2;", true); },
       "a   = 1;\nbbbbbbbbb = 1234567890;\nccc = 2;\n", 20},
      {"a row that broke out pads the columns it still reaches",
       [] { return table("out{0} aaaaaaa{1} = 1;\nin{0} b{1} = 123456789;\nin{0} c{1} = 2;", true); },
       "out aaaaaaa = 1;\nin  b = 123456789;\nin  c       = 2;\n", 20},
      {"a row past the width for its comment alone lines up its code",
       [] { return table("aaaa{0}(x),{#} // c\nb{0}(y),{#} // a comment too long", true); },
       "aaaa(x), // c\nb   (y), // a comment too long\n", 20},
      // Padding pushes no line past the width, its comment included, unless
      // the row was past the width as written: then only its code must fit.
      {"a row whose padding would push its comment past the width breaks out",
       [] {
         return table("a{0} bbbbbbbbbbbbbbbb;{#} // c\ncccccccccc{0} d;{#} // e\ncccccccccc{0} ddddddddddd;{#} // f",
                      true);
       },
       "a bbbbbbbbbbbbbbbb;     // c\ncccccccccc d;           // e\ncccccccccc ddddddddddd; // f\n", 30},
      {"a row past the width as written lines up its code, its comment after it",
       [] {
         return Doc::table(cat(cell(Mark::row()), cell(Mark::wide_as_written()), rows("a{0} bbbbbbbbbbbbbbbb;{#} // c"),
                               hard(), cell(Mark::row()), rows("cccccccccc{0} d;{#} // e"), hard(), cell(Mark::row()),
                               rows("cccccccccc{0} ddddddddddd;{#} // f")),
                           TableReading{.strict = true});
       },
       "a          bbbbbbbbbbbbbbbb; // c\ncccccccccc d;           // e\ncccccccccc ddddddddddd; // f\n", 30},
      {"... and its comment joins the column the others set, where that stands past it",
       [] {
         return Doc::table(cat(cell(Mark::row()), cell(Mark::wide_as_written()), rows("a{0} b;{#} // a long comment"),
                               hard(), cell(Mark::row()), rows("cccccccccc{0} ddddddddddd;{#} // f")),
                           TableReading{.strict = true});
       },
       "a          b;           // a long comment\ncccccccccc ddddddddddd; // f\n", 30},
      {"a row in the middle keeps its code lined up",
       [] { return table("a{0} = 1;{#} // x\nb{0} = 22;{#} // a long comment\nccc{0} = 3;{#} // z", false); },
       "a   = 1; // x\nb   = 22; // a long comment\nccc = 3; // z\n", 24},
      {"a row whose padded code does not fit breaks out; the others line up",
       [] {
         return table("a{0} bbbbbbbbbbbbbbbbbbbbbbbbbb;{#} // c\ncccccccccc{0} d;{#} // e\ncccccccccc{0} dd;{#} // f",
                      true);
       },
       "a bbbbbbbbbbbbbbbbbbbbbbbbbb; // c\ncccccccccc d;  // e\ncccccccccc dd; // f\n", 30},
      // No row fits with both columns: the last is given up, and the rows
      // line up the first where they fit; the second row does in none.
      {"no row fits: the last column is given up before any row pads",
       [] { return table("a{0} b{1} cccc;\naaaaaaa{0} bbbbbbbbb{1} ccccc;", true); },
       "a b cccc;\naaaaaaa bbbbbbbbb ccccc;\n", 20},
      {"the rows that fit the first column line it up",
       [] { return table("a{0} b{1} cccc;\naaa{0} b{1} c;\naaaaaaa{0} bbbbbbbbbbbbbbbbbb{1} ccccc;", true); },
       "a   b cccc;\naaa b c;\naaaaaaa bbbbbbbbbbbbbbbbbb ccccc;\n", 20},
  };
  check(cases);
}

TEST(Align, Continuations) {
  const Case cases[] = {
      {"a hanging line moves with its row",
       [] {
         return Doc::table(cat(t("a"), cell(0), t(" = "), hang(cat(t("f(x,"), hard(), t("y)"))), hard(), t("abc"),
                               cell(0), t(" = 2;")),
                           TableReading{});
       },
       "a   = f(x,\n      y)\nabc = 2;\n"},
      {"a hang from before the padded cell stays",
       [] {
         return Doc::table(cat(t("a"), hang(cat(t("b"), cell(0), t(" = x,"), hard(), t("y;"))), hard(), t("abc"),
                               cell(0), t(" = 2;")),
                           TableReading{});
       },
       "ab  = x,\n y;\nabc = 2;\n"},
      {"a block's lines move with the line it starts on",
       [] {
         Verbatim v{"f(", {VerbatimLine::indented("x", 6)}, {}, 4, 0};
         return Doc::table(
             cat(t("a"), cell(0), t(" = "), Doc::verbatim(std::move(v)), hard(), t("abc"), cell(0), t(" = 2;")),
             TableReading{});
       },
       "a   = f(\n        x\nabc = 2;\n"},
      {"a block's lines move at most their limit",
       [] {
         Verbatim v{"f(", {VerbatimLine::indented("x", 6)}, {}, 8, 2};
         return Doc::table(
             cat(t("a"), cell(0), t(" "), Doc::verbatim(std::move(v)), hard(), t("abcdef"), cell(0), t(" = 2;")),
             TableReading{});
       },
       "a      f(\n    x\nabcdef = 2;\n"},
      {"a row whose hanging line would pass the width is not padded",
       [] {
         return Doc::table(cat(t("a"), cell(0), t(" = "), hang(cat(t("f(x,"), hard(), t("yyyyyy)"))), hard(), t("abc"),
                               cell(0), t(" = 2;")),
                           TableReading{});
       },
       "a = f(x,\n    yyyyyy)\nabc = 2;\n", 11},
  };
  check(cases);
}
