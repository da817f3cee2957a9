/*
 * Runs table-driven checks of column alignment in the document printer. Each Case builds a Doc and
 * check() compares the printed text with the expected text. Docs come either from table() over
 * rows() of text carrying {n} cell marks and {#} trailing-comment marks, or by hand from t, cat,
 * hang, hard and verbatim blocks. The trailing numbers some cases add set the line width and
 * max_pad, as their names show. The cases cover when neighbouring rows pad to a shared column,
 * strict tables, and continuation lines that must follow their row's padding.
 */
#include <gtest/gtest.h>

#include "docs.hpp"

using namespace docs;

namespace {

// Wraps the rows parsed from text in a table node. Marks only take effect inside one, as 'marks
// outside a table do nothing' shows.
Doc table(std::string_view text, bool strict = false) { return Doc::table(rows(text), strict); }
// Builds a column mark directly, for docs that mix cells with hangs and verbatim blocks.
Doc cell(uint64_t column) { return Doc::cell_mark(column); }

// These long names give rows whose spread from their neighbours passes max_pad.
const std::string A24(24, 'a');
const std::string A30(30, 'a');

}  // namespace

TEST(Align, Runs) {
  // The cases show a default max_pad of 12: 4 against 16 characters (spread 12) aligns, but 4
  // against 17 does not. Going from 10 to 30 characters spreads by 20, so the 30-character row
  // starts a run of its own while the first two rows still pad to 10. A row lacking the column,
  // like ';', leaves its run unbroken.
  const Case cases[] = {
      {"names of two lengths", [] { return table("a{0} = 1;\nabc{0} = 2;"); }, "a   = 1;\nabc = 2;\n"},
      {"a spread past max_pad starts a run",
       [] { return table("aaaa{0} = 1;\naaaaaaaaaa{0} = 2;\n" + A30 + "{0} = 3;"); },
       ("aaaa       = 1;\naaaaaaaaaa = 2;\n" + A30 + " = 3;\n")},
      {"a spread of exactly max_pad aligns", [] { return table("aaaa{0} = 1;\naaaaaaaaaaaaaaaa{0} = 2;"); },
       "aaaa             = 1;\naaaaaaaaaaaaaaaa = 2;\n"},
      {"a spread of one more does not", [] { return table("aaaa{0} = 1;\naaaaaaaaaaaaaaaaa{0} = 2;"); },
       "aaaa = 1;\naaaaaaaaaaaaaaaaa = 2;\n"},
      {"a row that starts a run breaks the later columns",
       [] {
         return table("aaaa{0} bbbbbbbbbbbbbbbb{1} = 1;\naaaaaaaaaa{0} bbbbbbbbbbbbbbbb{1} = 2;\n" + A24 +
                      "{0} b{1} = 3;");
       },
       ("aaaa       bbbbbbbbbbbbbbbb = 1;\naaaaaaaaaa bbbbbbbbbbbbbbbb = 2;\n" + A24 + " b = 3;\n")},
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
       [] { return Doc::table(cat(rows("a{0} = 1;\n"), Doc::table(rows("abc{0} = 2;"), false)), false); },
       "a = 1;\nabc = 2;\n"},
      {"trailing comments after the other columns", [] { return table("a{0} = 1;{#} // x\nabc{0} = 22;{#} // y"); },
       "a   = 1;  // x\nabc = 22; // y\n"},
      {"trailing comments align whatever the spread", [] { return table("a;{#} // x\nbbbbbbbbbbbbbbbbbbbb;{#} // y"); },
       "a;                    // x\nbbbbbbbbbbbbbbbbbbbb; // y\n"},
  };
  check(cases);
}

TEST(Align, Strict) {
  // With strict set, max_pad no longer splits rows, so the rows of 4, 10 and 30 all pad to 30.
  // Under a width of 20, a row whose padded form would pass the width stays as written: 'bb'
  // padded to 9 would make 23 columns. Leading columns are padded only while the row fits, so the
  // first row pads column 0 to 7 but not column 1.
  const Case cases[] = {
      {"every row aligns", [] { return table("aaaa{0} = 1;\naaaaaaaaaa{0} = 2;\n" + A30 + "{0} = 3;", true); },
       ("aaaa" + std::string(26, ' ') + " = 1;\naaaaaaaaaa" + std::string(20, ' ') + " = 2;\n" + A30 + " = 3;\n")},
      {"rows that fit align apart from those that do not",
       [] { return table("a{0} = 1;\nccccccccc{0} = 2;\nbb{0} = 1234567890;", true); },
       "a         = 1;\nccccccccc = 2;\nbb = 1234567890;\n", 20},
      {"leading cells that fit are padded",
       [] { return table("a{0} b{1} cccc;\naaaaaaa{0} bbbbbbbbb{1} ccccc;", true); },
       "a       b cccc;\naaaaaaa bbbbbbbbb ccccc;\n", 20},
  };
  check(cases);
}

TEST(Align, Continuations) {
  // A hang that opens after the cell shifts with its row's padding: y moves from column 4 to 6
  // when a pads by 2. A hang opened before the cell keeps its indent. A verbatim block's indented
  // line shifts by the padding too, from 6 to 8. Under width 11 padding would push the first row's
  // hanging line to 13 columns, so that row is left unpadded.
  const Case cases[] = {
      {"a hanging line moves with its row",
       [] {
         return Doc::table(cat(t("a"), cell(0), t(" = "), hang(cat(t("f(x,"), hard(), t("y)"))), hard(), t("abc"),
                               cell(0), t(" = 2;")),
                           false);
       },
       "a   = f(x,\n      y)\nabc = 2;\n"},
      {"a hang from before the padded cell stays",
       [] {
         return Doc::table(cat(t("a"), hang(cat(t("b"), cell(0), t(" = x,"), hard(), t("y;"))), hard(), t("abc"),
                               cell(0), t(" = 2;")),
                           false);
       },
       "ab  = x,\n y;\nabc = 2;\n"},
      {"a block's lines move with the line it starts on",
       [] {
         Verbatim v{"f(", {VerbatimLine::indented("x", 6)}, {}, 4, 0};
         return Doc::table(
             cat(t("a"), cell(0), t(" = "), Doc::verbatim(std::move(v)), hard(), t("abc"), cell(0), t(" = 2;")), false);
       },
       "a   = f(\n        x\nabc = 2;\n"},
      {"a block's lines move at most their limit",
       [] {
         Verbatim v{"f(", {VerbatimLine::indented("x", 6)}, {}, 8, 2};
         return Doc::table(
             cat(t("a"), cell(0), t(" "), Doc::verbatim(std::move(v)), hard(), t("abcdef"), cell(0), t(" = 2;")),
             false);
       },
       "a      f(\n    x\nabcdef = 2;\n"},
      {"a row whose hanging line would pass the width is not padded",
       [] {
         return Doc::table(cat(t("a"), cell(0), t(" = "), hang(cat(t("f(x,"), hard(), t("yyyyyy)"))), hard(), t("abc"),
                               cell(0), t(" = 2;")),
                           false);
       },
       "a = f(x,\n    yyyyyy)\nabc = 2;\n", 11},
  };
  check(cases);
}
