/*
 * Checks the terminal renderer of diagnostics from start to finish. Each test adds named texts,
 * and for macros expansion rows, to an Origins, then makes a Diagnostic whose code is always
 * some-code. The diagnostic is resolved against the Origins and the drawn report is compared with
 * expected text. pretty() draws the boxed report in a chosen character set and colour setting, and
 * short_form() draws the one-line form. Both build a fresh Sources at call time, so everything
 * added to the Origins beforehand is visible to the writer.
 */
#include "vemra_diag/terminal.hpp"

#include <string>

#include <gtest/gtest.h>

#include "vemra_diag/resolve.hpp"
#include "vemra_diag/sources.hpp"

using namespace vemra_diag;
using vemra_text::diagnostic::Code;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::diagnostic::Severity;
using vemra_text::origins::Expansion;
using vemra_text::origins::FileOrigin;
using vemra_text::origins::Origins;
using vemra_text::span::SourceId;
using vemra_text::span::Span;

namespace {

// The second field is the flag read as style.unicode further down. With the first field false no
// escape sequence reaches the output, and Style{true, ...} turns colour on.
constexpr terminal::Style UNICODE{false, true};
constexpr terminal::Style ASCII{false, false};

// The third line is 'assign y = WIDTH;'. Eleven characters come before WIDTH, so reports on it
// open at top.sv:3:12.
const char* const TOP = "module top;\n  wire y;\nassign y = WIDTH;\nendmodule\n";

// Returns a half-open span over the first occurrence of what in the text of id, so search strings
// are chosen to be unique or to come first. In TOP, 'y;' lands on the second line and 'y =' on the
// third.
Span span_of(const Origins& o, SourceId id, std::string_view what) {
  auto at = static_cast<uint32_t>(o.text(id).find(what));
  EXPECT_NE(at, std::string_view::npos) << what;
  return Span{id, at, at + static_cast<uint32_t>(what.size())};
}

// Builds a fresh Sources over o on each call and resolves d against o before drawing, so every
// text and expansion must already be in o.
std::string pretty(const Origins& o, const Diagnostic& d, terminal::Style style = UNICODE) {
  sources::Sources s(o);
  std::string out;
  terminal::write(out, s, resolve::resolve(o, d), style);
  return out;
}

// Takes the same path as pretty, but through write_short, which takes no Style.
std::string short_form(const Origins& o, const Diagnostic& d) {
  sources::Sources s(o);
  std::string out;
  terminal::write_short(out, s, resolve::resolve(o, d));
  return out;
}

// Every diagnostic built here carries the code some-code, which is why each expected header reads
// [some-code].
Diagnostic diag(Span at, Severity severity = Severity::Error, std::string message = "message") {
  return Diagnostic(std::move(message), Code("some-code"), severity, at);
}

}  // namespace

TEST(Pretty, OneLabelInBothCharacterSets) {
  Origins o;
  SourceId top = o.add(FileOrigin{"top.sv", {}}, TOP);
  // pointing() supplies the label text of the primary span. The marker sits at index 5/2 = 2 of
  // WIDTH's five-column underline.
  Diagnostic d = diag(span_of(o, top, "WIDTH")).pointing("pointing text");
  EXPECT_EQ(pretty(o, d, UNICODE),
            "[some-code] Error: message\n"
            "   ╭─[ top.sv:3:12 ]\n"
            "   │\n"
            " 3 │ assign y = WIDTH;\n"
            "   │            ──┬──  \n"
            "   │              ╰──── pointing text\n"
            "───╯\n");
  // The layout is the same with ASCII glyphs: ^ for the underline, | for the marker, and ` , ' for
  // the corners.
  EXPECT_EQ(pretty(o, d, ASCII),
            "[some-code] Error: message\n"
            "   ,-[ top.sv:3:12 ]\n"
            "   |\n"
            " 3 | assign y = WIDTH;\n"
            "   |            ^^|^^  \n"
            "   |              `---- pointing text\n"
            "---'\n");
}

// Note and Help share the Advice heading, while Error and Warning keep their own. With no
// pointing() call, the message itself labels the primary span.
TEST(Pretty, KindFollowsSeverityAndMessageStandsInForPointing) {
  Origins o;
  SourceId top = o.add(FileOrigin{"top.sv", {}}, TOP);
  struct Case {
    Severity severity;
    const char* header;
  } cases[] = {{Severity::Error, "[some-code] Error: message\n"},
               {Severity::Warning, "[some-code] Warning: message\n"},
               {Severity::Note, "[some-code] Advice: message\n"},
               {Severity::Help, "[some-code] Advice: message\n"}};
  for (const Case& c : cases) {
    std::string out = pretty(o, diag(span_of(o, top, "y;"), c.severity));
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), c.header);
    // 'y;' is two characters, so the marker takes index 2/2 = 1 and the underline reads ─┬.
    EXPECT_NE(out.find(" 2 │   wire y;\n   │        ─┬  \n   │         ╰── message\n"), std::string::npos) << out;
  }
}

TEST(Pretty, LabelsOnOneLineAndSkippedLines) {
  Origins o;
  SourceId top = o.add(FileOrigin{"top.sv", {}}, TOP);
  Diagnostic d = diag(span_of(o, top, "WIDTH"))
                     .label(span_of(o, top, "module"), "opened here")
                     .label(span_of(o, top, "y ="), "target");
  // Labels on one line are joined left to right: target, starting at column 8, connects first, and
  // the message's connector runs down beneath it. The unlabelled second line shows as an empty
  // gutter row. The header follows the primary span at 3:12, not the earliest label.
  EXPECT_EQ(pretty(o, d),
            "[some-code] Error: message\n"
            "   ╭─[ top.sv:3:12 ]\n"
            "   │\n"
            " 1 │ module top;\n"
            "   │ ───┬──  \n"
            "   │    ╰──── opened here\n"
            "   │ \n"
            " 3 │ assign y = WIDTH;\n"
            "   │        ─┬─ ──┬──  \n"
            "   │         ╰───────── target\n"
            "   │              │    \n"
            "   │              ╰──── message\n"
            "───╯\n");
}

TEST(Pretty, MultiLineLabelWithEllipsisAndNotes) {
  Origins o;
  SourceId f = o.add(FileOrigin{"top.sv", {}}, "module top(a,\n  b);\n  x = 1;\n  y = 2;\n  end\nendmodule\n");
  Span open = span_of(o, f, "(a,");
  Span end = span_of(o, f, "end\n");
  // end.start + 3 ends the span after 'end', before its line feed. The span starts at '(', which
  // is column 11 of the first line because 'module top' is ten characters.
  Diagnostic d = diag(Span{f, open.start, end.start + 3}, Severity::Warning)
                     .note("first note")
                     .note("second note\nwith a second line");
  // The unlabelled lines between collapse into one ┆ row, and the ▲ sits under the span's last
  // character, the d of end. With two notes each is numbered, and a note's second line is indented
  // under its text; a single note is written as plain 'Note:'.
  EXPECT_EQ(pretty(o, d),
            "[some-code] Warning: message\n"
            "   ╭─[ top.sv:1:11 ]\n"
            "   │\n"
            " 1 │ ╭─▶ module top(a,\n"
            "   ┆ ┆   \n"
            " 5 │ ├─▶   end\n"
            "   │ │       ▲  \n"
            "   │ ╰───────┴── message\n"
            "   │ \n"
            "   │ Note 1: first note\n"
            "   │ \n"
            "   │ Note 2: second note\n"
            "   │         with a second line\n"
            "───╯\n");
}

TEST(Pretty, NestedMultiLineLabelsKeepTheirColumns) {
  Origins o;
  SourceId f = o.add(FileOrigin{"top.sv", {}}, "begin\n  x = 1;\n  y = 2;\nend\n");
  // Span{f, 0, 27} runs from 'begin' through 'end' without its line feed. The outer label takes
  // the leftmost gutter column and a longer arrow, so both arrows end at the text. The inner
  // label's ▲ falls under y, its last character.
  Diagnostic d = diag(Span{f, 0, 27}).label(span_of(o, f, "x = 1;\n  y"), "inner");
  EXPECT_EQ(pretty(o, d),
            "[some-code] Error: message\n"
            "   ╭─[ top.sv:1:1 ]\n"
            "   │\n"
            " 1 │ ╭───▶ begin\n"
            " 2 │ │ ╭─▶   x = 1;\n"
            " 3 │ │ ├─▶   y = 2;\n"
            "   │ │ │     ▲       \n"
            "   │ │ ╰─────┴─────── inner\n"
            " 4 │ ├───▶ end\n"
            "   │ │       ▲  \n"
            "   │ ╰───────┴── message\n"
            "───╯\n");
}

TEST(Pretty, TabsAndWideCharactersKeepUnderlinesAligned) {
  Origins o;
  // A tab at character 1 widens to the next multiple of 4; each CJK
  // character takes two columns.
  SourceId f = o.add(FileOrigin{"w.sv", {}}, "a\tb = \xe5\xad\x97\xe5\xad\x97 + c;\n");
  Diagnostic d = diag(span_of(o, f, "c"))
                     .label(span_of(o, f, "\xe5\xad\x97\xe5\xad\x97"), "wide")
                     .label(span_of(o, f, "b"), "after tab");
  // The header counts characters, not bytes or display columns: c is the twelfth character, with
  // the tab and each wide character counted once. In the drawn row the tab becomes three spaces so
  // b lands on column 4, and the four-column pair gets its marker at 4/2 = 2.
  EXPECT_EQ(pretty(o, d),
            "[some-code] Error: message\n"
            "   ╭─[ w.sv:1:12 ]\n"
            "   │\n"
            " 1 │ a   b = 字字 + c;\n"
            "   │     ┬   ──┬─   ┬  \n"
            "   │     ╰───────────── after tab\n"
            "   │           │    │  \n"
            "   │           ╰─────── wide\n"
            "   │                │  \n"
            "   │                ╰── message\n"
            "───╯\n");
}

TEST(Pretty, MarkerOnACombiningCharacterMovesToItsBase) {
  Origins o;
  // The middle of the label is the zero-width accent, which draws nothing.
  SourceId f = o.add(FileOrigin{"f.sv", {}}, "x = e\xcc\x81 + 1;\n");
  // The two-character span would put its marker at index 1, the accent. It is drawn at the e
  // instead, so the underline is a single ┬.
  std::string out = pretty(o, diag(span_of(o, f, "e\xcc\x81")));
  EXPECT_NE(out.find(" 1 │ x = e\xcc\x81 + 1;\n   │     ┬  \n   │     ╰── message\n"), std::string::npos) << out;
}

TEST(Pretty, BytesThatAreNotUtf8AreOneColumnEach) {
  // Latin-1 in a string and a comment: each byte is drawn as one
  // replacement character, never as itself, and counts one column.
  Origins o;
  SourceId f = o.add(FileOrigin{"l.sv", {}}, "s = \"\xa9\xe9\" + c; // \xff\n");
  // Offset 6 is the second stray byte, because the five bytes 's = "' come before the first. Each
  // stray byte counts as one character and one column, so the marker sits at column 6 and c is
  // still character 12 in the header.
  Diagnostic d = diag(span_of(o, f, "c")).label(Span{f, 6, 7}, "stray");
  EXPECT_EQ(pretty(o, d),
            "[some-code] Error: message\n"
            "   ╭─[ l.sv:1:12 ]\n"
            "   │\n"
            " 1 │ s = \"\xef\xbf\xbd\xef\xbf\xbd\" + c; // \xef\xbf\xbd\n"
            "   │       ┬    ┬  \n"
            "   │       ╰─────── stray\n"
            "   │            │  \n"
            "   │            ╰── message\n"
            "───╯\n");
}

TEST(Pretty, ControlCharactersInTheSourceAreNotWritten) {
  Origins o;
  SourceId f = o.add(FileOrigin{"c.sv", {}}, "x\x1b[2Jy\n");
  // Inside the source row the escape byte is replaced, not escaped, and takes one column. That
  // puts y at column 5, and its marker with it.
  std::string out = pretty(o, diag(span_of(o, f, "y")));
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_NE(out.find(" 1 │ x\xef\xbf\xbd[2Jy\n"), std::string::npos) << out;
  EXPECT_NE(out.find("   │      ┬  \n"), std::string::npos) << out;
}

TEST(Pretty, MacroDefinedInAnIncludedFile) {
  Origins o;
  SourceId top = o.add(FileOrigin{"top.sv", {}}, "`include \"defs.svh\"\nassign y = `W;\n");
  // The FileOrigin's span is the include directive in top.sv, which places defs.svh in an include
  // chain.
  SourceId defs = o.add(FileOrigin{"defs.svh", span_of(o, top, "`include \"defs.svh\"")}, "`define W (1 +)\n");
  Span use = span_of(o, top, "`W");
  // expand returns a row that through() uses to map a span in the definition to that same text as
  // reached through this use.
  uint32_t row = o.expand(Expansion{span_of(o, defs, "`define W (1 +)"), use, use});
  Diagnostic d = diag(o.through(span_of(o, defs, "+"), row)).pointing("no right operand");
  // The report opens at the use of `W in top.sv with the pointing text. It then adds a defs.svh
  // section whose label on '+' is the fixed text 'this is the text it stands for'.
  EXPECT_EQ(pretty(o, d),
            "[some-code] Error: message\n"
            "   ╭─[ top.sv:2:12 ]\n"
            "   │\n"
            " 2 │ assign y = `W;\n"
            "   │            ─┬  \n"
            "   │             ╰── no right operand\n"
            "   │\n"
            "   ├─[ defs.svh:1:14 ]\n"
            "   │\n"
            " 1 │ `define W (1 +)\n"
            "   │              ┬  \n"
            "   │              ╰── this is the text it stands for\n"
            "───╯\n");
}

TEST(Pretty, ExpansionChainAndIncludeNotes) {
  Origins o;
  SourceId top = o.add(FileOrigin{"top.sv", {}}, "`include \"a.svh\"\n");
  SourceId a = o.add(FileOrigin{"a.svh", Span{top, 0, 16}}, "`define B 8\n`define A (`B)\nassign y = `A;\n");
  Span use_a = span_of(o, a, "`A;");
  // The search includes the following character, and end is trimmed back to the two characters of
  // the macro name.
  use_a.end = use_a.start + 2;
  uint32_t row_a = o.expand(Expansion{span_of(o, a, "`define A (`B)"), use_a, use_a});
  Span use_b = span_of(o, a, "`B)");
  use_b.end = use_b.start + 2;
  // `B is used inside A's body, so its use is first mapped through row_a; row_b then nests inside
  // that expansion.
  Span use_b_seen = o.through(use_b, row_a);
  uint32_t row_b = o.expand(Expansion{span_of(o, a, "`define B 8"), use_b_seen, use_b_seen});
  Diagnostic d = diag(o.through(span_of(o, a, "8"), row_b)).note("kept as written");
  // All three places are in a.svh, so they share one section ordered by line: B's definition, the
  // use of `B labelled 'in this expansion of `B', and the outer use of `A with the message, which
  // sets the 3:12 header. The include origin comes last, as a numbered note after the diagnostic's
  // own.
  EXPECT_EQ(pretty(o, d),
            "[some-code] Error: message\n"
            "   ╭─[ a.svh:3:12 ]\n"
            "   │\n"
            " 1 │ `define B 8\n"
            "   │           ┬  \n"
            "   │           ╰── this is the text it stands for\n"
            " 2 │ `define A (`B)\n"
            "   │            ─┬  \n"
            "   │             ╰── in this expansion of `B\n"
            " 3 │ assign y = `A;\n"
            "   │            ─┬  \n"
            "   │             ╰── message\n"
            "   │ \n"
            "   │ Note 1: kept as written\n"
            "   │ \n"
            "   │ Note 2: included from top.sv:1:1\n"
            "───╯\n");
}

// Places at the edges of a text, or outside it, are drawn or shown as "?"
// and never stop the writer.
TEST(Pretty, EdgesOfTheText) {
  // An empty span is drawn as a bare │ with no underline. A span that reaches its line's final
  // line feed counts it as a third column, so 0..3 draws ─┬─, while a span starting on the line
  // feed at offset 2 becomes a two-line label opening at 1:3. Spans past the text, or starting
  // inside a two-byte character, give ?:? and no source row.
  struct Case {
    const char* name;
    const char* text;
    uint32_t start, end;
    const char* expected;
  } cases[] = {
      {"empty span at the end after a line feed", "ab\n", 3, 3,
       "   ╭─[ f.sv:2:1 ]\n   │\n 2 │ \n   │ │ \n   │ ╰─ message\n───╯\n"},
      {"empty span at the end without a line feed", "ab", 2, 2,
       "   ╭─[ f.sv:1:3 ]\n   │\n 1 │ ab\n   │   │ \n   │   ╰─ message\n───╯\n"},
      {"empty text", "", 0, 0, "   ╭─[ f.sv:1:1 ]\n   │\n 1 │ \n   │ │ \n   │ ╰─ message\n───╯\n"},
      {"span covering the final line feed", "ab\n", 0, 3,
       "   ╭─[ f.sv:1:1 ]\n   │\n 1 │ ab\n   │ ─┬─  \n   │  ╰─── message\n───╯\n"},
      {"span from a line feed to the end", "ab\ncd\n", 2, 6,
       "   ╭─[ f.sv:1:3 ]\n   │\n 1 │ ╭─▶ ab\n 2 │ ├─▶ cd\n   │ │     ▲ \n   │ ╰─────┴─ message\n───╯\n"},
      {"past the end", "ab\n", 7, 9, "   ╭─[ f.sv:?:? ]\n   │\n───╯\n"},
      {"inside a character", "\xc3\xa9\n", 1, 2, "   ╭─[ f.sv:?:? ]\n   │\n───╯\n"},
  };
  for (const Case& c : cases) {
    Origins o;
    SourceId f = o.add(FileOrigin{"f.sv", {}}, c.text);
    std::string out = pretty(o, diag(Span{f, c.start, c.end}));
    // Drops the header line, which is the same for every case.
    EXPECT_EQ(out.substr(out.find('\n') + 1), c.expected) << c.name;
  }
}

TEST(Pretty, LineNumberWidthFollowsTheLargestLineShown) {
  Origins o;
  SourceId f = o.add(FileOrigin{"f.sv", {}}, std::string(99, '\n') + "x\n");
  std::string out = pretty(o, diag(Span{f, 0, 0}).label(Span{f, 99, 100}, "far"));
  EXPECT_NE(out.find("    ╭─[ f.sv:1:1 ]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n   1 │ \n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n 100 │ x\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n─────╯\n"), std::string::npos) << out;
}

TEST(Pretty, ColourOnlyWhenAsked) {
  Origins o;
  SourceId top = o.add(FileOrigin{"top.sv", {}}, TOP);
  Diagnostic d = diag(span_of(o, top, "WIDTH")).note("n");
  EXPECT_EQ(pretty(o, d, UNICODE).find('\x1b'), std::string::npos);
  std::string out = pretty(o, d, terminal::Style{true, true});
  // Only the kind prefix is coloured; the reset comes before the message.
  EXPECT_EQ(out.substr(0, out.find('\n')), "\x1b[31m[some-code] Error:\x1b[0m message");
  // The source row is drawn in one code, and the labelled text switches to the severity's code and
  // back.
  EXPECT_NE(out.find("\x1b[38;5;249massign y = \x1b[31mWIDTH\x1b[38;5;249m;\x1b[0m\n"), std::string::npos);
  EXPECT_NE(out.find("\x1b[38;5;115mNote\x1b[0m: n\n"), std::string::npos);
  // Colour works with the ASCII set as well. Warning and Help get their own header codes, with
  // Help sharing the Advice heading.
  std::string warn = pretty(o, diag(span_of(o, top, "WIDTH"), Severity::Warning), terminal::Style{true, false});
  EXPECT_EQ(warn.substr(0, warn.find('\n')), "\x1b[33m[some-code] Warning:\x1b[0m message");
  std::string note = pretty(o, diag(span_of(o, top, "WIDTH"), Severity::Help), terminal::Style{true, false});
  EXPECT_EQ(note.substr(0, note.find('\n')), "\x1b[38;5;147m[some-code] Advice:\x1b[0m message");
}

TEST(Short, OneLinePerDiagnostic) {
  Origins o;
  SourceId top = o.add(FileOrigin{"top.sv", {}}, TOP);
  // A text added with no file origin is named <expansion> in the short form.
  SourceId made = o.add(std::nullopt, "x");
  struct Case {
    Span at;
    Severity severity;
    const char* expected;
  } cases[] = {
      {span_of(o, top, "WIDTH"), Severity::Error, "top.sv:3:12: error[some-code]: message\n"},
      {Span{top, 0, 0}, Severity::Warning, "top.sv:1:1: warning[some-code]: message\n"},
      {Span{made, 0, 1}, Severity::Note, "<expansion>:1:1: note[some-code]: message\n"},
      {Span{top, 999, 999}, Severity::Help, "top.sv:?:?: help[some-code]: message\n"},
  };
  // The short form is file:line:column: severity[code]: message, with the severity in lowercase
  // and note kept apart from help, where pretty merges both into Advice. Offset 999 is past the
  // text and gives ?:?.
  for (const Case& c : cases) EXPECT_EQ(short_form(o, diag(c.at, c.severity)), c.expected);
}

// Every pair of offsets over a small text with a tab, a wide character, a
// combining accent and an empty line, or bytes that are not UTF-8, as the
// primary span and as a label in
// a second text: the writer always finishes the report.
TEST(Pretty, AnySpanFinishesTheReport) {
  for (std::string text : {"a\tb\n\xe5\xad\x97"
                           "e\xcc\x81\n\nend",
                           "x\n\n\xe5\xad\x97y\n", "// \xa9\xc3\xa9\xa9\n\"\xff\xe9\" x\n"}) {
    Origins o;
    SourceId f = o.add(FileOrigin{"f.sv", {}}, text);
    SourceId g = o.add(FileOrigin{"g.sv", {}}, text);
    auto len = static_cast<uint32_t>(text.size());
    // Both bounds run to len + 1, one past the text. For e = len + 1 the 'to the end' label starts
    // after it ends, so spans out of range and reversed spans are fed too.
    for (uint32_t s = 0; s <= len + 1; ++s)
      for (uint32_t e = s; e <= len + 1; ++e) {
        Diagnostic d = diag(Span{f, s, e}).label(Span{f, e, len}, "to the end").label(Span{g, 0, e}, "elsewhere");
        for (terminal::Style style : {UNICODE, ASCII}) {
          std::string out = pretty(o, d, style);
          // Reaching the footer's closing corner, ╯ or ', shows the writer ran to the end. ASSERT
          // stops at the first failure, so one broken span does not flood the log.
          ASSERT_TRUE(out.ends_with(style.unicode ? "╯\n" : "'\n")) << s << ".." << e << "\n" << out;
        }
      }
  }
}

// A line longer than a window is cut around its labels, "..." at each cut
// end, so a finding on a line of megabytes draws a few hundred bytes; lines
// that fit are drawn whole.
TEST(Pretty, LongLinesAreCutAroundTheirLabels) {
  struct Case {
    const char* name;
    size_t before, after;  // characters around the label "BAD"
    const char* row;       // the source row, after the margin
    const char* under;     // its underline row
  } cases[] = {
      {"fits", 20, 20, "aaaaaaaaaaaaaaaaaaaaBADbbbbbbbbbbbbbbbbbbbb", "                    ^|^  "},
      {"cut at both ends", 1000, 1000, nullptr, nullptr},
      {"cut at the end only", 5, 1000, nullptr, nullptr},
      {"cut at the start only", 1000, 5, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Origins o;
    // Only the 'fits' case spells out its row: 20 + 3 + 20 = 43 characters, drawn whole. The other
    // cases have 1000 characters on at least one side.
    std::string text = std::string(c.before, 'a') + "BAD" + std::string(c.after, 'b') + "\n";
    SourceId f = o.add(FileOrigin{"f.sv", {}}, text);
    std::string out = pretty(o, diag(span_of(o, f, "BAD")), ASCII);
    SCOPED_TRACE(c.name);
    // The output stays bounded however long the source line is.
    EXPECT_LT(out.size(), 600u);
    size_t row = out.find(" 1 | ");
    ASSERT_NE(row, std::string::npos) << out;
    // Skips ' 1 | ', the five-character margin of the source row. The underline row below has its
    // five-character '   | ' margin dropped the same way.
    std::string source = out.substr(row + 5, out.find('\n', row) - row - 5);
    std::string under = out.substr(out.find('\n', row) + 1);
    under = under.substr(5, under.find('\n') - 5);
    if (c.row) {
      EXPECT_EQ(source, c.row);
      EXPECT_EQ(under, c.under);
      continue;
    }
    // A cut is expected exactly on a side with more than 100 characters; the 5-character sides in
    // the one-sided cases stay whole.
    EXPECT_EQ(source.starts_with("..."), c.before > 100) << source;
    EXPECT_EQ(source.ends_with("..."), c.after > 100) << source;
    EXPECT_LE(source.size(), 166u);
    // The label still points at its text.
    size_t at = source.find("BAD");
    ASSERT_NE(at, std::string::npos) << source;
    EXPECT_EQ(under.substr(at, 3), "^|^") << under;
    // The header column ignores the cut: with 1000 characters before the label it reads
    // f.sv:1:1001.
    EXPECT_NE(out.find("f.sv:1:" + std::to_string(c.before + 1)), std::string::npos);
  }
}

// Texts taken from the input reach the terminal escaped, never as control
// sequences: the message, the pointing text, labels, notes and names.
TEST(Pretty, ControlCharactersAreEscaped) {
  Origins o;
  // The file name holds an escape too, so names are checked as well as texts.
  SourceId f = o.add(FileOrigin{"a\x1b[2J.sv", {}}, "x\n");
  // The NUL is appended as a char because a string literal would end at it.
  Diagnostic d = diag(Span{f, 0, 1}, Severity::Error, std::string("`\x1b[31m` and ") + '\0' + " and \xe2\x80\xae!");
  // pointing, label and note change d itself, and the checks below find their text in the output.
  d.pointing("p\x07").label(Span{f, 1, 2}, "l\x1b").note("first\x1b\nsecond\xc2\x9b");
  const std::string pretty_out = pretty(o, d, ASCII);
  const std::string short_out = short_form(o, d);
  for (const std::string& out : {pretty_out, short_out}) {
    // No escape, bell or NUL byte survives in either form.
    for (char c : out) EXPECT_FALSE(c == '\x1b' || c == '\x07' || c == '\0') << out;
    EXPECT_NE(out.find("a\\u{1b}[2J.sv"), std::string::npos) << out;
    EXPECT_NE(out.find("`\\u{1b}[31m` and \\0 and \\u{202e}!"), std::string::npos) << out;
  }
  // In the pretty form the two-byte character at the end of the note is escaped as well.
  EXPECT_EQ(pretty_out.find("\xc2\x9b"), std::string::npos);
  // A note's second line is indented six columns, so it sits under the text after 'Note: '.
  for (const char* shown : {"p\\u{7}", "l\\u{1b}", "Note: first\\u{1b}\n", "      second\\u{9b}\n"})
    EXPECT_NE(pretty_out.find(shown), std::string::npos) << shown << "\n" << pretty_out;
}
