/*
 * Checks how a diagnostic is placed for reporting: `resolve` follows a span through the macro
 * expansions recorded in `Origins` to the use in a file, listing the macro uses innermost first,
 * the include sites innermost first and mapping labels the same way. `place_all` sorts whole lists
 * by source and start and drops adjacent repeats. The `sources` line index is compared with
 * `lines_by_bytes`, which counts characters byte by byte, and `Sources` is checked for names and
 * line/column lookups.
 */
#include "vemra_diag/resolve.hpp"

#include <string>

#include <gtest/gtest.h>

#include "vemra_diag/sources.hpp"
#include "vemra_text/utf8.hpp"

using namespace vemra_diag::resolve;
using vemra_text::diagnostic::Code;
using vemra_text::diagnostic::Severity;
using vemra_text::origins::Expansion;
using vemra_text::origins::FileOrigin;
using vemra_text::span::SourceId;

namespace {

// The span over the first match of `what` at or after byte `from`.
Span find(const Origins& o, SourceId id, std::string_view what, size_t from = 0) {
  auto at = static_cast<uint32_t>(o.text(id).find(what, from));
  EXPECT_NE(at, std::string_view::npos) << what;
  return Span{id, at, at + static_cast<uint32_t>(what.size())};
}

// The first `n` bytes of a span.
Span head(Span s, uint32_t n) { return Span{s.source, s.start, s.start + n}; }

// An error diagnostic with a default message and code, so cases only vary what they test.
Diagnostic error(Span at, std::string message = "bad", std::string_view code = "some-code") {
  return Diagnostic(std::move(message), Code(code), Severity::Error, at);
}

// A file using a macro whose body uses a second macro, the way the
// preprocessor records it: each body seen through the expansion of its use.
struct Nested {
  // Members are initialised in declaration order and each uses the ones above it, so that order
  // must stay as it is.
  Origins o;
  SourceId file = o.add(FileOrigin{"top.sv", {}}, "`define B 8\n`define A (`B)\nassign y = `A;\n");
  // Two bytes: the "`A" of the use on the third line.
  Span use_a = head(find(o, file, "`A;"), 2);
  // Records A's expansion and returns its row, which `through` takes to view a span as seen
  // through that expansion.
  uint32_t row_a = o.expand(Expansion{find(o, file, "`define A (`B)"), use_a, use_a});
  Span use_b_plain = head(find(o, file, "`B)"), 2);
  // The "`B" in A's body as seen through A's expansion; B's own row is recorded with this span, so
  // B's expansion nests inside A's.
  Span use_b = o.through(use_b_plain, row_a);
  uint32_t row_b = o.expand(Expansion{find(o, file, "`define B 8"), use_b, use_b});
  // "8" lies two expansions deep (B inside A); `paren` lies only inside A's body.
  Span eight = o.through(find(o, file, "8"), row_b);
  Span paren = o.through(find(o, file, "(`B"), row_a);
};

}  // namespace

TEST(Resolve, PlainTextStaysWhereItIs) {
  Origins o;
  SourceId file = o.add(FileOrigin{"top.sv", {}}, "module m;\nendmodule\n");
  Diagnostic d = error(Span{file, 7, 8}).label(Span{file, 0, 6}, "here");
  Resolved r = resolve(o, d);
  // A span in plain file text is not moved: no macro chain, no include sites, raw and reported
  // both equal the diagnostic's own span, and the result points at `d` itself.
  EXPECT_TRUE(r.chain.empty());
  EXPECT_TRUE(r.includes.empty());
  EXPECT_FALSE(r.moved);
  EXPECT_EQ(r.raw, r.reported);
  EXPECT_EQ(r.reported, d.span);
  EXPECT_EQ(r.diagnostic, &d);
  ASSERT_EQ(r.labels.size(), 1u);
  EXPECT_EQ(r.labels[0].first, (Span{file, 0, 6}));
  EXPECT_EQ(r.labels[0].second, "here");
}

TEST(Resolve, OneMacroUseIsReportedAtTheUse) {
  Nested n;
  // The error inside A's body is reported at A's use, while `raw` keeps the spot in the
  // definition.
  Resolved r = resolve(n.o, error(n.paren));
  EXPECT_EQ(r.reported, n.use_a);
  EXPECT_TRUE(r.moved);
  EXPECT_EQ(r.raw, find(n.o, n.file, "(`B"));  // in the definition, plain view
  ASSERT_EQ(r.chain.size(), 1u);
  EXPECT_EQ(r.chain[0].name, "`A");
  EXPECT_EQ(r.chain[0].span, r.reported);
}

TEST(Resolve, NestedMacroChainIsInnermostFirst) {
  Nested n;
  // B's use is placed in A's definition in plain view, A's use is the place reported, and the
  // label through A moves to A's use too.
  Resolved r = resolve(n.o, error(n.eight).label(n.paren, "inside A"));
  EXPECT_EQ(r.reported, n.use_a);
  ASSERT_EQ(r.chain.size(), 2u);
  EXPECT_EQ(r.chain[0].name, "`B");
  // The inner use is placed in the first macro's definition, plain view.
  EXPECT_EQ(r.chain[0].span, n.use_b_plain);
  EXPECT_EQ(r.chain[1].name, "`A");
  EXPECT_EQ(r.chain[1].span, n.use_a);
  EXPECT_EQ(r.raw, find(n.o, n.file, "8"));
  ASSERT_EQ(r.labels.size(), 1u);
  EXPECT_EQ(r.labels[0].first, n.use_a);  // labels are mapped like the primary span
}

TEST(Resolve, LongPastedNamesAreCut) {
  // A usage whose name pasting made 200 bytes long (a multibyte character
  // straddles the cut): the report names its first 60 bytes at most.
  Origins o;
  // 1 + 58 + 2 + 139 = 200 bytes; the two-byte é takes bytes 59 and 60, so a cut at 60 bytes would
  // split it and the name stops at byte 59 before "...".
  std::string name = "`" + std::string(58, 'n') + "\xc3\xa9" + std::string(139, 'm');
  SourceId file = o.add(FileOrigin{"top.sv", {}}, "`P\n");
  // A source with no file behind it, holding the pasted name text.
  SourceId made = o.add(std::nullopt, name);
  Span use{file, 0, 2};
  // Neither expansion has a definition: the pasted name is seen through P, and that span is the
  // use for the second expansion, whose body byte is what the error points at.
  uint32_t row_p = o.expand(Expansion{std::nullopt, use, use});
  Span pasted = o.through(Span{made, 0, static_cast<uint32_t>(name.size())}, row_p);
  uint32_t row_q = o.expand(Expansion{std::nullopt, pasted, pasted});
  Span body = o.through(Span{made, 0, 1}, row_q);
  Resolved r = resolve(o, error(body));
  ASSERT_EQ(r.chain.size(), 2u);
  EXPECT_EQ(r.chain[0].name, "`" + std::string(58, 'n') + "...");
  EXPECT_EQ(r.chain[1].name, "`P");
}

TEST(Resolve, IncludeSitesInnermostFirst) {
  Origins o;
  SourceId top = o.add(FileOrigin{"top.sv", {}}, "`include \"a.svh\"\n");
  // 16 bytes: the whole `include "a.svh" directive.
  Span site_a = Span{top, 0, 16};
  SourceId a = o.add(FileOrigin{"a.svh", site_a}, "\n`include \"b.svh\"\n");
  // a.svh opens with an empty line, so its directive starts at byte 1.
  Span site_b = Span{a, 1, 17};
  SourceId b = o.add(FileOrigin{"b.svh", site_b}, "wire w;\n");
  // Bytes 5..6 are the "w" after "wire ".
  Resolved r = resolve(o, error(Span{b, 5, 6}));
  EXPECT_EQ(r.reported, (Span{b, 5, 6}));
  EXPECT_EQ(r.includes, (std::vector<Span>{site_b, site_a}));
}

TEST(ResolveAll, SortsByTextThenStartKeepingStageOrder) {
  Origins o;
  SourceId top = o.add(FileOrigin{"top.sv", {}}, "`include \"a.svh\"\nwire x;\n");
  SourceId inc = o.add(FileOrigin{"a.svh", Span{top, 0, 16}}, "wire y;\n");
  // Diagnostics in top.sv come before the one in the included file, even though its include site
  // is at byte 0 of top.sv.
  std::vector<Diagnostic> ds{
      error(Span{inc, 0, 4}, "in include"), error(Span{top, 17, 21}, "second line"),
      error(Span{top, 0, 8}, "long first", "code-a"),
      error(Span{top, 0, 1}, "short first", "code-b"),  // end offset is no key
  };
  std::vector<std::string> got;
  for (const Placed& r : place_all(o, ds)) got.push_back(r.diagnostic->message);
  EXPECT_EQ(got, (std::vector<std::string>{"long first", "short first", "second line", "in include"}));
}

TEST(ResolveAll, DropsOnlyNeighbouringRepeats) {
  Origins o;
  SourceId f = o.add(FileOrigin{"top.sv", {}}, "module m;\n");
  Span at{f, 0, 6};
  struct Case {
    const char* name;
    std::vector<Diagnostic> in;
    size_t kept;
  } cases[] = {
      {"same code and message", {error(at), error(at)}, 1},
      {"different code", {error(at, "bad", "code-a"), error(at, "bad", "code-b")}, 2},
      {"different message", {error(at, "one"), error(at, "two")}, 2},
      {"different end", {error(at), error(Span{f, 0, 5})}, 2},
      {"separated by another", {error(at, "one"), error(at, "two"), error(at, "one")}, 3},
      {"three in a row", {error(at), error(at), error(at)}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(place_all(o, c.in).size(), c.kept) << c.name;
}

// The lines of a text as the index must find them: byte by byte.
std::vector<vemra_diag::sources::Line> lines_by_bytes(std::string_view text) {
  // The reference each `LineIndex` case is held to: byte ranges leave out the line feed, while
  // character counts include the line feeds of earlier lines.
  std::vector<vemra_diag::sources::Line> out;
  vemra_diag::sources::Line line;
  uint32_t chars = 0;
  for (uint32_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      line.byte_end = i;
      line.char_len = chars - line.char_start;
      out.push_back(line);
      // The line feed counts as one character of its own, and the next line starts with the
      // characters counted so far.
      ++chars;
      line = {i + 1, 0, chars, 0};
      continue;
    }
    // A character is counted at each byte where `is_boundary` holds, which decides how stray or
    // invalid bytes count.
    if (vemra_text::utf8::is_boundary(text, i)) ++chars;
  }
  // The last line is always added, so an empty text has one line and a final line feed leaves an
  // empty line after it.
  line.byte_end = static_cast<uint32_t>(text.size());
  line.char_len = chars - line.char_start;
  out.push_back(line);
  return out;
}

TEST(Sources, LineIndexCountsCharactersAcrossWordsAndLines) {
  // 37 is not a multiple of eight, so these lines end partway into an eight-byte word.
  const std::string long_ascii(37, 'a');
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one line feed", "\n"},
      {"no final line feed", "ab\ncd"},
      {"empty lines", "\n\n\nx\n\n"},
      {"carriage returns stay in the line", "a\r\nb\r\n"},
      {"long ascii lines", long_ascii + "\n" + long_ascii + long_ascii},
      {"two-byte characters astride eight-byte words", "abcdef\xc3\xa9gh\xc3\xa9" + long_ascii + "\xc3\xa9\n\xc3\xa9"},
      {"four-byte characters", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80xxxxxxx\xf0\x9f\x98\x80\n\xf0\x9f\x98\x80"},
      {"stray continuation and invalid bytes", "\x80\x80\xff\xfe abcdefgh\xbf\n\xc3"},
      {"character cut by a line feed",
       "ab\xc3\n\xa9"
       "cd"},
  };
  for (const Case& c : cases) {
    // The index must agree with the reference on all four fields of every line.
    const vemra_diag::sources::LineIndex index(c.text);
    const auto want = lines_by_bytes(c.text);
    ASSERT_EQ(index.lines.size(), want.size()) << c.name;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(index.lines[i].byte_start, want[i].byte_start) << c.name << " line " << i;
      EXPECT_EQ(index.lines[i].byte_end, want[i].byte_end) << c.name << " line " << i;
      EXPECT_EQ(index.lines[i].char_start, want[i].char_start) << c.name << " line " << i;
      EXPECT_EQ(index.lines[i].char_len, want[i].char_len) << c.name << " line " << i;
    }
  }
}

TEST(Sources, NamesAndLineIndex) {
  Origins o;
  SourceId file = o.add(FileOrigin{"dir/top.sv", {}}, "a\nb\n");
  SourceId made = o.add(std::nullopt, "8");
  SourceId odd = o.add(FileOrigin{"bad\xff.sv", {}}, "");
  vemra_diag::sources::Sources s(o);
  EXPECT_EQ(s.name(file), "dir/top.sv");
  // A source with no file is named "<expansion>", and an invalid byte in a file name is shown as
  // U+FFFD.
  EXPECT_EQ(s.name(made), "<expansion>");
  EXPECT_EQ(s.name(odd), "bad\xef\xbf\xbd.sv");

  const auto& lines = s.lines(file);
  // Asking again returns the same index object rather than a new one.
  EXPECT_EQ(&lines, &s.lines(file));                    // built once
  // "a\nb\n" has three lines: "a", "b" and the empty one after the last feed.
  ASSERT_EQ(lines.lines.size(), 3u);                    // the end of the text has a line of its own
  // Character 4 is the end of the text and lies on the empty third line; character 5 is past the
  // end, so there is no offset.
  EXPECT_EQ(lines.line_of(*lines.char_offset(1)), 0u);  // a line feed ends its line
  EXPECT_EQ(lines.line_of(*lines.char_offset(4)), 2u);
  EXPECT_FALSE(lines.char_offset(5));

  EXPECT_EQ(s.line_col(file, 2), (vemra_text::span::LineCol{2, 1}));
  EXPECT_FALSE(s.line_col(file, 99));
  SourceId wide = o.add(FileOrigin{"w.sv", {}}, "\xc3\xa9x");
  // Byte 1 is the second byte of the two-byte é, so it has no column; byte 2 is "x", column 2,
  // because é counts as one character.
  EXPECT_FALSE(s.line_col(wide, 1));  // inside a character
  EXPECT_EQ(s.line_col(wide, 2), (vemra_text::span::LineCol{1, 2}));
}
