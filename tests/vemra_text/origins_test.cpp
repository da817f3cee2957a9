/*
 * Exercises the Origins table of source texts by id: files are added with a path and an includer
 * span, and made texts with no origin. Each text keeps line starts, so a byte offset maps to a
 * line and a column counted in characters. expand adds numbered rows, and through shows a made
 * body's span under a row in a view id, from which reported_at and trace climb back to a file.
 * Includes load through a disk with cycle checks by path, and bad ids, offsets or rows end the
 * process with a fatal status.
 */
#include "vemra_text/origins.hpp"

#include <gtest/gtest.h>

#include "support/memory.hpp"
#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

using namespace vemra_text::origins;
using vemra_text::span::raw;

namespace {

// A span over a whole text, used as the includer's place when loading an include.
Span whole(Origins& o, SourceId id) { return Span{id, 0, static_cast<uint32_t>(o.text(id).size())}; }

}  // namespace

TEST(Origins, LineStartsAndLineCol) {
  Origins o;
  SourceId id = o.add(FileOrigin{"a.sv", {}}, "a\nb\n");
  // Lines start at 0 and after each newline, so the final newline at 3 opens an empty third line
  // at 4.
  EXPECT_EQ(o.buffer(id).content->line_starts, (std::vector<uint32_t>{0, 2, 4}));
  struct Case {
    uint32_t offset;
    LineCol at;
  } cases[] = {{0, {1, 1}}, {1, {1, 2}}, {2, {2, 1}}, {3, {2, 2}}, {4, {3, 1}}};
  // Offset 3 is the newline itself and still gives 2:2; the end offset 4 is accepted and gives
  // 3:1.
  for (const Case& c : cases) EXPECT_EQ(o.line_col(id, c.offset), c.at) << c.offset;

  // Bytes: x 0, é 1 and 2, y 3, carriage return 4, newline 5, tab 6, z 7, end 8.
  SourceId wide = o.add(std::nullopt, "x\xc3\xa9y\r\n\tz");
  EXPECT_EQ(o.line_col(wide, 3), (LineCol{1, 3}));  // the two-byte character counts once
  EXPECT_EQ(o.line_col(wide, 4), (LineCol{1, 4}));  // a carriage return is a character
  EXPECT_EQ(o.line_col(wide, 8), (LineCol{2, 3}));  // a tab counts as one
  EXPECT_EQ(o.line_col(o.add(std::nullopt, ""), 0), (LineCol{1, 1}));
}

TEST(Origins, LineColOnLongLinesCountsEveryCharacterOnce) {
  // Two-byte characters on lines that cross many counting blocks, with
  // blocks that start inside a character; every boundary is compared with
  // a plain count from the line's start. On the last line, Latin-1 bytes
  // (each a character of its own) among UTF-8 ones.
  for (bool latin1 : {false, true}) {
    std::string text;
    // 234 one-byte a's and 466 two-byte é's make a 1166-byte first line, so byte offsets and
    // columns drift apart.
    for (int i = 0; i < 700; ++i) text += i % 3 ? "\xC3\xA9" : "a";
    text += "\n";
    for (int i = 0; i < 300; ++i) text += "\xE2\x82\xAC";
    if (latin1) {
      text += "\n";
      // A lone 0xA9 or 0xE9 fits no UTF-8 sequence, so it counts as one character and the buffer
      // is no longer UTF-8.
      for (int i = 0; i < 600; ++i) text += i % 4 == 0 ? "\xA9" : i % 4 == 1 ? "\xC3\xA9" : i % 4 == 2 ? "\xE9" : "b";
    }
    Origins o;
    SourceId id = o.add(std::nullopt, text);
    EXPECT_EQ(o.buffer(id).content->utf8(), !latin1);
    uint32_t line = 1, col = 1;
    for (uint32_t at = 0; at <= text.size(); ++at) {
      // Only boundaries, up to and including the end offset, are compared with the running count.
      if (!vemra_text::utf8::is_boundary(text, at)) continue;
      ASSERT_EQ(o.line_col(id, at), (LineCol{line, col})) << at;
      if (at < text.size() && text[at] == '\n') ++line, col = 1;
      else ++col;
    }
    EXPECT_EQ(line, latin1 ? 3u : 2u);
  }
}

TEST(Origins, ThroughReusesOneViewPerBufferAndRow) {
  Origins o;
  SourceId file = o.add(FileOrigin{"a.sv", {}}, "`A `B\n");
  SourceId body = o.add(std::nullopt, "x y");
  // Row 1 expands `A, whose usage is bytes 0 to 2 of the file; row 2 expands `B at 3 to 5.
  uint32_t r1 = o.expand(Expansion{std::nullopt, Span{file, 1, 2}, Span{file, 0, 2}});
  uint32_t r2 = o.expand(Expansion{std::nullopt, Span{file, 4, 5}, Span{file, 3, 5}});
  Span a = o.through(Span{body, 0, 1}, r1);
  Span b = o.through(Span{body, 2, 3}, r1);
  Span c = o.through(Span{body, 0, 1}, r2);
  // One buffer under one row gets one view id, so a and b share it, while the same body under row
  // 2 gets another.
  EXPECT_EQ(a.source, b.source);
  EXPECT_NE(a.source, c.source);
  EXPECT_NE(a.source, body);
  // With no row, through maps a view span back to the plain id.
  EXPECT_EQ(o.through(a, std::nullopt).source, body);
  EXPECT_EQ(o.slice(b), "y");
  EXPECT_EQ(o.text(a.source), "x y");
}

TEST(Origins, ARefilledTextKeepsItsRecordAndViews) {
  Origins o;
  SourceId file = o.add(FileOrigin{"a.sv", {}}, "`A\n");
  SourceId made = o.add(std::nullopt, "ab");
  uint32_t row = o.expand(Expansion{std::nullopt, Span{file, 1, 2}, Span{file, 0, 2}});
  Span seen = o.through(Span{made, 0, 2}, row);
  o.refill(made, "xyz");
  // The same id, in either view, now reads the new text.
  EXPECT_EQ(o.text(made), "xyz");
  EXPECT_EQ(o.slice(Span{seen.source, 0, 3}), "xyz");
  EXPECT_EQ(o.through(Span{made, 0, 3}, row).source, seen.source);
  // Line starts are rebuilt from the new text: xyz has no newline, so the only start is 0.
  EXPECT_EQ(o.buffer(made).content->line_starts, (std::vector<uint32_t>{0}));
  // files() counts the two added texts, not the view made by through.
  EXPECT_EQ(o.files().size(), 2u);
}

TEST(Origins, NestedExpansionsReportAtTheOutermostUsage) {
  Origins o;
  SourceId file = o.add(FileOrigin{"a.sv", {}}, "assign x = `OUTER;\n");
  SourceId outer_body = o.add(std::nullopt, "(`INNER)");
  SourceId inner_body = o.add(std::nullopt, "1");
  // Bytes 11 to 17 are `OUTER in the file, and bytes 1 to 7 are `INNER in the outer body.
  Span usage{file, 11, 17};
  uint32_t outer = o.expand(Expansion{std::nullopt, Span{file, 11, 17}, usage});
  Span inner_usage = o.through(Span{outer_body, 1, 7}, outer);
  // The inner usage is a span in the outer view, which chains the inner row to the outer one.
  uint32_t inner = o.expand(Expansion{std::nullopt, inner_usage, inner_usage});
  Span one = o.through(Span{inner_body, 0, 1}, inner);

  EXPECT_EQ(o.reported_at(one), usage);
  EXPECT_EQ(o.reported_at(usage), usage);
  // trace lists one usage per row, innermost first; a file span has none.
  auto chain = o.trace(one);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].at, inner_usage);
  EXPECT_EQ(chain[1].at, usage);
  EXPECT_TRUE(o.trace(usage).empty());
}

TEST(Origins, IncludesAndCycles) {
  const vemra_test::Files files = {{"top.sv", "`include \"a.svh\"\n"},
                                   {"inc/a.svh", "`include \"b.svh\"\n"},
                                   {"./top.sv", "t"},
                                   {"inc//a.svh", "a"},
                                   {"inc/../inc/a.svh", "a"},
                                   {"top2.sv", "z"}};
  vemra_test::Memory disk(files);
  Origins o;
  SourceId top = o.add(FileOrigin{"top.sv", {}}, files.at("top.sv"));
  // missing.svh is not on the disk, so inc/a.svh loads, keeps its path as written, sits one level
  // below top.sv and traces back to top.sv's span.
  Included a = o.load_included(disk, {"missing.svh", "inc/a.svh"}, whole(o, top));
  ASSERT_EQ(a.kind, Included::Kind::Loaded);
  EXPECT_EQ(*o.path(a.id), "inc/a.svh");
  EXPECT_EQ(o.include_depth(a.id), 1u);
  EXPECT_EQ(o.include_trace(a.id), std::vector<Span>{whole(o, top)});

  // a.svh including itself, and including its includer through a doubled separator.
  EXPECT_EQ(o.load_included(disk, {"inc/a.svh"}, whole(o, a.id)).kind, Included::Kind::Cycle);
  // top.sv is on a's include chain, so including it is a cycle; ./top.sv is not the same path and
  // loads.
  EXPECT_EQ(o.load_included(disk, {"top.sv"}, whole(o, a.id)).kind, Included::Kind::Cycle);
  EXPECT_EQ(o.load_included(disk, {"./top.sv"}, whole(o, a.id)).kind, Included::Kind::Loaded);
  // The same file through ".." is not recognised: paths are compared as written.
  EXPECT_EQ(o.load_included(disk, {"inc/../inc/a.svh"}, whole(o, a.id)).kind, Included::Kind::Loaded);
  // Doubled separators compare equal, so inc//a.svh names a itself.
  EXPECT_EQ(o.load_included(disk, {"inc//a.svh"}, whole(o, a.id)).kind, Included::Kind::Cycle);

  // The first readable candidate decides: a cycle there stops the search.
  disk.clear_asked();
  EXPECT_EQ(o.load_included(disk, {"nope", "inc/a.svh", "top2.sv"}, whole(o, a.id)).kind, Included::Kind::Cycle);
  EXPECT_EQ(disk.asked(), (std::vector<std::string>{"nope", "inc/a.svh"}));
  EXPECT_EQ(o.load_included(disk, {}, whole(o, a.id)).kind, Included::Kind::NotFound);
}

TEST(Origins, SamePath) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      {"inc//a.svh", "inc/a.svh", true},
      {"inc/a.svh/", "inc/a.svh", true},
      {"inc/./a.svh", "inc/a.svh", true},
      {"./a.svh", "a.svh", false},
      {"inc/../a.svh", "a.svh", false},
      {"/a.svh", "a.svh", false},
      // One path running on past the other's end.
      {"inc/a", "inc/a/b", false},
      {"inc/a/b", "inc/a", false},
      {"inc/a", "inc/ab", false},
      // A "." counts only as a relative path's first component.
      {"././a.svh", "./a.svh", true},
      {".//a.svh", "./a.svh", true},
      {"/./a.svh", "/a.svh", true},
      {"inc/.", "inc", true},
      {".", "", false},
      {"//", "/", true},
      {"", "", true},
  };
  // Each pair is checked both ways, so same_path must be symmetric: doubled or trailing separators
  // and a . past the start drop out, while a leading ./ and a .. stay as written.
  for (const Case& c : cases) {
    EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(same_path(c.b, c.a), c.same) << c.b << " vs " << c.a;
  }
}

TEST(OriginsDeath, BadIdsAndOffsetsAreFatal) {
  // Each block runs in its own child, which must exit with fatal::STATUS and a message matching
  // the pattern.
  auto status = ::testing::ExitedWithCode(vemra_text::fatal::STATUS);
  EXPECT_EXIT(({
                Origins o;
                o.text(SourceId{3});
              }),
              status, "not issued");
  // Two bytes allow offsets 0 to 2, so 3 is past the end.
  EXPECT_EXIT(({
                Origins o;
                SourceId id = o.add(std::nullopt, "ab");
                o.line_col(id, 3);
              }),
              status, "offset 3");
  // Byte 1 lies inside é, so the span does not fit its characters.
  EXPECT_EXIT(({
                Origins o;
                SourceId id = o.add(std::nullopt, "\xc3\xa9");
                o.slice(Span{id, 1, 2});
              }),
              status, "does not fit");
  // A new table has no rows, so even row 0 is not issued.
  EXPECT_EXIT(({
                Origins o;
                o.expansion(0);
              }),
              status, "row 0");
  // Only a made text, by its plain view, takes another text.
  EXPECT_EXIT(({
                Origins o;
                o.refill(o.add(FileOrigin{"a.sv", {}}, "x"), "y");
              }),
              status, "no made text");
  EXPECT_EXIT(({
                Origins o;
                SourceId file = o.add(FileOrigin{"a.sv", {}}, "`A");
                SourceId made = o.add(std::nullopt, "x");
                uint32_t row = o.expand(Expansion{std::nullopt, Span{file, 1, 2}, Span{file, 0, 2}});
                o.refill(o.through(Span{made, 0, 1}, row).source, "y");
              }),
              status, "no made text");
}

TEST(Origins, TextsKeepTheirAddressesAsTheTableGrows) {
  Origins o;
  SourceId first = o.add(std::nullopt, "first text");
  // A file's second field is its includer span, which include_trace returns.
  SourceId file = o.add(FileOrigin{"top.sv", Span{first, 0, 5}}, "module m;\nendmodule\n");
  std::string_view view = o.text(first);
  // Buffers are walked by reference (include chains) while others are added.
  const Buffer* made = &o.buffer(first);
  const Buffer* read = &o.buffer(file);
  for (int i = 0; i < 1000; ++i) o.add(std::nullopt, std::string(100, 'x'));
  for (int i = 0; i < 1000; ++i) o.add(FileOrigin{"inc" + std::to_string(i) + ".svh", {}}, "wire w;\n");
  EXPECT_EQ(view.data(), o.text(first).data());
  EXPECT_EQ(view, "first text");
  EXPECT_EQ(made, &o.buffer(first));
  EXPECT_EQ(read, &o.buffer(file));
  // A made text has no path.
  EXPECT_EQ(o.path(first), nullptr);
  ASSERT_NE(o.path(file), nullptr);
  EXPECT_EQ(*o.path(file), "top.sv");
  EXPECT_EQ(o.include_trace(file), (std::vector<Span>{Span{first, 0, 5}}));
  EXPECT_EQ(*o.path(o.files().back()), "inc999.svh");
  o.shrink();
  EXPECT_EQ(read, &o.buffer(file));
  // 2 + 1000 + 1000 texts are numbered from 0 in adding order, so the last id is 2001.
  EXPECT_EQ(o.files().size(), 2002u);
  EXPECT_EQ(raw(o.files().back()), 2001u);
  // A file's table is moved out of its session once the file is lowered.
  Origins moved = std::move(o);
  EXPECT_EQ(read, &moved.buffer(file));
  EXPECT_EQ(*moved.path(moved.files().back()), "inc999.svh");
}
