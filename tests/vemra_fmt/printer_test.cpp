/*
 * Checks the document printer through the builder shorthands of docs.hpp. Each Case names itself,
 * builds its Doc in a lambda and gives the expected text, in some cases with a width as a fourth
 * field, and check runs a table of them. The tests start with how Doc::token splits text and how
 * copies share fill lists. They go on through pending whitespace, groups, author breaks, Prefer,
 * Fill and Hang, and end with verbatim blocks, their backslash columns and the line end the
 * printer writes. Columns are counted in characters, so the widths in the cases are character
 * counts.
 */
#include <gtest/gtest.h>

#include <optional>

#include "docs.hpp"

using namespace docs;

namespace {

// A later line of a verbatim block, placed by its recorded indentation; raw makes one that is
// printed as written from column 0.
VerbatimLine in(std::string text, uint32_t indent) { return VerbatimLine::indented(std::move(text), indent); }
VerbatimLine raw(std::string text) { return VerbatimLine::raw(std::move(text)); }
// Builds a verbatim Doc from its first line, its later lines, the indexes (0 being the first line)
// of the lines whose trailing backslashes are lined up, and the column of its first token and the
// indentation of its line where it was written.
Doc block(std::string first, std::vector<VerbatimLine> lines, uint32_t column, uint32_t indent,
          std::vector<uint64_t> backslashes = {}) {
  return Doc::verbatim(Verbatim{std::move(first), std::move(lines), std::move(backslashes), column, indent});
}

// Fifty and fifty-one columns, one on each side of the half-width limit that the Prefer tests
// probe for a hang.
const std::string X50(50, 'x');
const std::string X51(51, 'x');

}  // namespace

TEST(Doc, Token) {
  // A line feed makes the token Verbatim. The text before the first line feed is the first line,
  // each later piece is a raw line, and a final line feed leaves an empty raw line.
  const Doc lf = Doc::token("a\nb\n");
  ASSERT_EQ(lf.kind(), Doc::Kind::Verbatim);
  EXPECT_EQ(lf.verbatim(), (Verbatim{"a", {raw("b"), raw("")}, {}, 0, 0}));
  // A carriage return stays at the end of the line it closes, because the split is made only at
  // the line feed.
  const Doc crlf = Doc::token("a\r\nb");
  EXPECT_EQ(crlf.verbatim(), (Verbatim{"a\r", {raw("b")}, {}, 0, 0}));
  const Doc one = Doc::token("a\tb");
  // Without a line feed the token is Text, with its width counted in characters: the tab counts as
  // one here, and "é→x", six bytes, is three wide.
  ASSERT_EQ(one.kind(), Doc::Kind::Text);
  EXPECT_EQ(one.width(), 3u);
  EXPECT_EQ(Doc::token("é→x").width(), 3u);
  EXPECT_EQ(Doc::token("").kind(), Doc::Kind::Text);
}

TEST(Doc, Copy) {
  // The same checks run once with an Arena in place and once without one.
  for (bool pooled : {false, true}) {
    std::optional<vemra_fmt::doc::Arena> arena;
    if (pooled) arena.emplace();
    Doc f = fill(t("a"), line(), t("b"));
    // g prefers one copy of the fill and otherwise a group around another copy, so both paths to
    // the list can be checked.
    Doc g = Doc::prefer(f.copy(), group(f.copy()));
    // Copies of a fill share its list; other documents are copied deeply.
    EXPECT_EQ(g.first().elements().data(), f.elements().data());
    EXPECT_EQ(g.second().child().elements().data(), f.elements().data());
    Doc h = g.copy();
    // Copying g makes new nodes, yet the fill under them still points at the same list.
    EXPECT_NE(&h.second(), &g.second());
    EXPECT_EQ(h.second().child().elements().data(), f.elements().data());
    // The list outlives the document it was made for.
    f = Doc();
    g = Doc();
    // h alone now holds the list, and printing it still gives the fill's elements.
    EXPECT_EQ(print(h), "a b\n") << (pooled ? "in an arena" : "on the heap");
  }
}

TEST(Printer, PendingWhitespace) {
  // Spaces and breaks wait until text arrives. Those before the first text or after the last are
  // dropped, leaving one final newline. A space before a break is dropped, and breaks merge into
  // the largest, so hard, blank, hard gives one blank line. Empty text does not end the wait.
  // column_zero puts its line at column 0 inside an indent, and the indentation returns after it.
  const Case cases[] = {
      {"a break at the start", [] { return cat(hard(), t("a")); }, "a\n"},
      {"a space at the start", [] { return cat(sp(), t("a")); }, "a\n"},
      {"no space after a space", [] { return cat(t("a "), sp(), t("b")); }, "a b\n"},
      {"no space before a break", [] { return cat(t("a"), sp(), hard(), t("b")); }, "a\nb\n"},
      {"breaks merge", [] { return cat(t("a"), hard(), blank(), hard(), t("b")); }, "a\n\nb\n"},
      {"two blank lines give one", [] { return cat(t("a"), blank(), blank(), t("b")); }, "a\n\nb\n"},
      {"ends in breaks", [] { return cat(t("a"), blank()); }, "a\n"},
      {"ends in a space", [] { return cat(t("a"), sp()); }, "a\n"},
      {"empty document", [] { return Doc(); }, ""},
      {"only white space", [] { return cat(sp(), blank(), hard()); }, ""},
      {"empty text keeps a space pending", [] { return cat(t("a"), sp(), t(""), t("b")); }, "a b\n"},
      {"empty text keeps breaks pending", [] { return cat(t("a"), hard(), t(""), hard(), t("b")); }, "a\nb\n"},
      {"indent", [] { return cat(t("a"), indent(cat(hard(), t("b"))), hard(), t("c")); }, "a\n  b\nc\n"},
      {"indented empty line has no spaces", [] { return cat(t("a"), indent(cat(blank(), t("b")))); }, "a\n\n  b\n"},
      {"column zero",
       [] { return cat(t("a"), indent(cat(hard(), t("b"), Doc::column_zero(cat(hard(), t("`x"))), hard(), t("c")))); },
       "a\n  b\n`x\n  c\n"},
  };
  check(cases);
}

TEST(Printer, Groups) {
  // The fourth field is the width. A group is measured together with what follows it, up to the
  // next possible break: "a b" plus "cccccccc" is eleven columns, past ten, so the group breaks.
  // With a Line after the group only "a b" is measured. "ééé →→" is thirteen bytes but six
  // characters, so it fits width six.
  const Case cases[] = {
      {"fits", [] { return group(cat(t("a"), line(), t("b"))); }, "a b\n", 10},
      {"breaks", [] { return group(cat(t("aaaaa"), line(), t("bbbbbb"))); }, "aaaaa\nbbbbbb\n", 10},
      {"what follows on the line counts", [] { return cat(group(cat(t("a"), line(), t("b"))), t("cccccccc")); },
       "a\nbcccccccc\n", 10},
      {"up to the next possible break", [] { return cat(group(cat(t("a"), line(), t("b"))), line(), t("cccccccc")); },
       "a b\ncccccccc\n", 10},
      // A group is flat where each of its lines fits: a hard line in it
      // only starts its next line.
      {"a hard line leaves a group flat whose lines fit",
       [] { return group(cat(t("a"), line(), t("b"), hard(), t("c"))); }, "a b\nc\n"},
      {"... and breaks it where a later line does not fit",
       [] { return group(cat(t("a"), line(), t("b"), hard(), t("cccccccccccc"))); }, "a\nb\ncccccccccccc\n", 10},
      {"soft lines flat", [] { return group(cat(t("("), soft(), t("x"), soft(), t(")"))); }, "(x)\n", 10},
      {"soft lines broken", [] { return group(cat(t("("), soft(), t("x"), soft(), t(")"))); }, "(\nx\n)\n", 2},
      {"characters, not bytes", [] { return group(cat(t("ééé"), line(), t("→→"))); }, "ééé →→\n", 6},
  };
  check(cases);
}

// The author's breaks: kept in every mode, where a Line before them would
// break, else at the continuation indentation of their context.
TEST(Printer, AuthorBreaks) {
  // at gives the author's break before its text, and at with 2 gives a blank line. In the first
  // case the break stands where the Line before b would break, at indentation 2 inside indent.
  // With width 10, "bbbb cccc" fits after the author's break, so that line stays flat, while "bbbb
  // cccccc" is eleven columns and breaks. The anchor's indent counts from b's line at column 2,
  // which puts c at 4.
  const Case cases[] = {
      {"kept in a flat group, at the indentation of the line before it",
       [] { return cat(t("x"), group(cat(t("("), indent(cat(soft(), t("a,"), line(), at("b"))), soft(), t(")")))); },
       "x(a,\n  b)\n"},
      {"... the same in a broken group",
       [] { return cat(t("x"), group(cat(t("("), indent(cat(soft(), t("a,"), line(), at("b"))), soft(), t(")")))); },
       "x(\n  a,\n  b\n)\n", 3},
      {"without a line before it, one step in where a continuation goes",
       [] { return cat(t("a"), cont(cat(t(" ="), at("b")))); }, "a =\n  b\n"},
      {"under the first operand in a hang", [] { return cat(t("x = "), hang(cat(t("a"), sp(), at("| b")))); },
       "x = a\n    | b\n"},
      {"a blank line its author left", [] { return cat(t("a"), at("b", 2)); }, "a\n\nb\n"},
      {"merged into a break the layout asks for, which decides the indentation",
       [] { return cat(t("a"), indent(cat(hard(), at("b", 2)))); }, "a\n\n  b\n"},
      {"a group whose lines the author broke fits line by line",
       [] { return group(cat(t("aaaa"), line(), at("bbbb"), line(), t("cccc"))); }, "aaaa\nbbbb cccc\n", 10},
      {"... and breaks where one of them does not",
       [] { return group(cat(t("aaaa"), line(), at("bbbb"), line(), t("cccccc"))); }, "aaaa\nbbbb\ncccccc\n", 10},
      {"an anchor indents from the line it starts on",
       [] { return cat(t("a"), indent(cat(at("b"), anchor(indent(cat(hard(), t("c"))))))); }, "a\n  b\n    c\n"},
  };
  check(cases);
}

TEST(Printer, Prefer) {
  // Prefer prints its first alternative when each of its lines fits and the rest of the line after
  // it fits too, and the second otherwise. With width 5, "aaa" followed by "bbbb" is seven
  // columns, so the two-line second alternative is taken even though its last line, "abbbb", is
  // five. A hang beginning at column 50 is kept, and one at 51 falls back to the second
  // alternative.
  const Case cases[] = {
      {"first fits", [] { return Doc::prefer(cat(t("aaa"), hard(), t("b")), t("second")); }, "aaa\nb\n", 10},
      {"first passes the width", [] { return Doc::prefer(t("aaaaaaaaaaaa"), t("b")); }, "b\n", 5},
      {"the rest of the line does not fit after the first",
       [] { return cat(Doc::prefer(t("aaa"), cat(t("a"), hard(), t("a"))), t("bbbb")); }, "a\nabbbb\n", 5},
      {"flat takes the first", [] { return group(cat(Doc::prefer(t("x"), t("y")), line(), t("z"))); }, "x z\n", 10},
      {"hanging past half the width",
       [] { return cat(t(X51), Doc::prefer(hang(cat(t("a"), hard(), t("b"))), t("z"))); }, (X51 + "z\n")},
      {"hanging at half the width", [] { return cat(t(X50), Doc::prefer(hang(cat(t("a"), hard(), t("b"))), t("z"))); },
       (X50 + "a\n" + std::string(50, ' ') + "b\n")},
      // Inside a trial an inner Prefer takes its second alternative; printed
      // for real it gets a trial of its own.
      {"nested: inner tried on its own",
       [] { return Doc::prefer(cat(t("o1 "), Doc::prefer(t("i1"), t("i2"))), t("O2")); }, "o1 i1\n", 10},
      {"nested: the trial takes the inner second",
       [] { return Doc::prefer(cat(t("o1 "), Doc::prefer(t("i1"), t("iiiiiiiiiiii2"))), t("O2")); }, "O2\n", 10},
  };
  // In the last case the trial of the outer first alternative measures "o1 iiiiiiiiiiii2", sixteen
  // columns against ten, so O2 is printed although "o1 i1" would fit.
  check(cases);
}

TEST(Printer, Fill) {
  // A fill breaks a separator only when the next element would not fit: "a bb ccc" is eight
  // columns, and " dddd" would make thirteen, past ten. Inside a hang the broken lines start at
  // the hang's column, 2 after "f(": "f(aaa, bbb," is eleven columns and " ccc," would reach
  // sixteen. A trailing separator with nothing after it prints as a space, and an empty fill
  // prints nothing.
  const Case cases[] = {
      {"breaks where the next content does not fit",
       [] { return fill(t("a"), line(), t("bb"), line(), t("ccc"), line(), t("dddd")); }, "a bb ccc\ndddd\n", 10},
      {"hanging after an open parenthesis",
       [] { return cat(t("f("), hang(fill(t("aaa,"), line(), t("bbb,"), line(), t("ccc,"), line(), t("ddd)")))); },
       "f(aaa, bbb,\n  ccc, ddd)\n", 12},
      {"flat inside a group that fits", [] { return group(fill(t("a"), line(), t("b"))); }, "a b\n", 10},
      {"a content too wide breaks inside",
       [] { return fill(group(cat(t("aaaaaa"), line(), t("bbbbbb"))), line(), t("c")); }, "aaaaaa\nbbbbbb\nc\n", 10},
      {"a hard line inside counts as fitting", [] { return fill(t("a"), line(), cat(t("b"), hard(), t("c"))); },
       "a b\nc\n", 10},
      {"one element", [] { return fill(t("a")); }, "a\n"},
      {"a trailing separator", [] { return cat(fill(t("a"), line()), t("b")); }, "a b\n"},
      {"no elements", [] { return cat(t("a"), fill(), t("b")); }, "ab\n"},
  };
  check(cases);
}

TEST(Printer, Hang) {
  // A hang takes the column where its content starts: 3 after "ab" and the pending space, and the
  // indentation 2 right after a break. When hangs nest, the outer one sits at 2 after "a " and the
  // inner at 4 after "b ", so d lines up at 4 and e at 2.
  const Case cases[] = {
      {"after a pending space", [] { return cat(t("ab"), sp(), hang(cat(t("c"), hard(), t("d")))); }, "ab c\n   d\n"},
      {"right after a break", [] { return cat(t("a"), indent(cat(hard(), hang(cat(t("b"), hard(), t("c")))))); },
       "a\n  b\n  c\n"},
      {"nested hangs",
       [] { return cat(t("a "), hang(cat(t("b "), hang(cat(t("c"), hard(), t("d"))), hard(), t("e")))); },
       "a b c\n    d\n  e\n"},
  };
  check(cases);
}

TEST(Printer, Verbatim) {
  // In the second case "a", recorded at 6 on a line indented 4, keeps its offset of 2 from the
  // printed indentation 2 and lands at 4. In the third case the same rule would give 4, right of
  // "f(" at column 2, so the line starts at 2.
  const Case cases[] = {
      {"later lines keep their place from the first token",
       [] {
         // "foo(" is printed at column 10 but was recorded at 4, so "bar" (recorded at 8) goes to
         // 14 and "baz)" (recorded at 4) goes to 10.
         return cat(t("xxxxxxxxx "), block("foo(", {in("bar", 8), in("baz)", 4)}, 4, 4));
       },
       "xxxxxxxxx foo(\n              bar\n          baz)\n"},
      {"later lines keep their place from the line's indentation",
       [] { return indent(cat(hard(), t(std::string(18, 'x')), block("f(", {in("a", 6)}, 8, 4))); },
       "  xxxxxxxxxxxxxxxxxxf(\n    a\n"},
      {"later lines never start right of the block",
       [] { return indent(cat(hard(), block("f(", {in("a", 6)}, 8, 4))); }, "  f(\n  a\n"},
      {"empty lines stay empty",
       [] {
         // "a" and "b" both land at column 4 after the four spaces, and the empty lines print no
         // spaces, even the one recorded at indentation 3.
         return cat(t("    "), block("a", {in("", 0), in("", 3), in("b", 0)}, 0, 0));
       },
       "    a\n\n\n    b\n"},
      {"raw lines as written", [] { return cat(indent(cat(hard(), Doc::token("/* a\n   b */"))), hard(), t("x")); },
       "  /* a\n   b */\nx\n"},
      {"backslashes in one column",
       [] {
         // The widest listed line is "`define M(a)", twelve columns, so every listed backslash
         // goes to column 13, one space past it. "  z = a;" is not listed and is left alone.
         return block("`define M(a)\\", {raw("  x = a;\\"), raw("  yy = a;\\"), raw("  z = a;")}, 0, 0, {0, 1, 2});
       },
       "`define M(a) \\\n  x = a;     \\\n  yy = a;    \\\n  z = a;\n"},
      {"a tab in a continued line",
       [] {
         // The tab makes "x = 1;" start at column 8, so that line ends at 14 and the backslashes
         // sit at 15, with the shorter first line padded to match.
         return block("`define T\\", {raw("\tx = 1;\\"), raw("\ty")}, 0, 0, {0, 1});
       },
       "`define T      \\\n\tx = 1; \\\n\ty\n"},
      {"separate runs of backslashes",
       [] {
         return block("`define A\\", {raw("  1"), in("`define LONGER\\", 0), raw("  2")}, 0, 0, {0, 2});
       },
       "`define A \\\n  1\n`define LONGER \\\n  2\n"},
      // The first line is measured from where it is printed, a raw line from
      // column 0.
      {"backslashes from where the block starts",
       [] {
         // The first line ends at column 11 after the two spaces and the raw line at 10 from
         // column 0, so both backslashes go to 12.
         return cat(t("  "), block("`define A\\", {raw("  12345678\\"), raw("  1")}, 0, 0, {0, 1}));
       },
       "  `define A \\\n  12345678  \\\n  1\n"},
  };
  check(cases);
}

TEST(Printer, LineEnds) {
  // The printer's own breaks take the chosen line end; raw lines keep theirs
  // and follow a bare line feed.
  const Doc d = cat(Doc::token("/* a\r\n b */"), hard(), t("x"), block("y", {in("z", 0)}, 0, 0));
  EXPECT_EQ(print(d, 100, "\r\n"), "/* a\r\n b */\r\nxy\r\n z\r\n");
}
