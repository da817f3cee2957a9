/*
 * Checks diagnostics as values: builders chained on a temporary, equality, the text forms of
 * Severity and Code, and what sort does to a list. The sort tests are tables of findings whose
 * messages are read back in order. The last test builds findings from constexpr Wording rows
 * through Worded and checks which of a row's texts come out present.
 */
#include "vemra_text/diagnostic.hpp"

#include <gtest/gtest.h>

using namespace vemra_text::diagnostic;
using vemra_text::span::SourceId;

namespace {
// One span, bytes 1 to 3 of source 0, shared by every finding so that only the tested fields
// differ.
const Span AT{SourceId{0}, 1, 3};
// A fresh error on each call, with no pointing text, notes or labels, so each test chains on its
// own copy.
Diagnostic base() { return Diagnostic("x is not defined", Code("undefined-macro"), Severity::Error, AT); }
}  // namespace

TEST(Diagnostic, BuildersChainAndKeepOrder) {
  // A second pointing replaces the first; notes append in call order, and label goes to its own
  // list, which leaves n2 in notes.
  Diagnostic d = base().pointing("first").pointing("second").note("n1").label(AT, "l1").note("n2");
  EXPECT_EQ(d.pointing_text, "second");
  EXPECT_EQ(d.notes, (std::vector<std::string>{"n1", "n2"}));
  ASSERT_EQ(d.labels.size(), 1u);
  EXPECT_EQ(d.labels[0].message, "l1");
}

TEST(Diagnostic, Equality) {
  EXPECT_EQ(base().note("a").note("b"), base().note("a").note("b"));
  // Notes compare in order: the same two notes swapped make another diagnostic.
  EXPECT_NE(base().note("a").note("b"), base().note("b").note("a"));
  // An absent pointing text and an empty one differ.
  EXPECT_NE(base(), base().pointing(""));
  Diagnostic empty = base().note("").label(AT, "").pointing("");
  EXPECT_EQ(empty.notes, std::vector<std::string>{""});
  EXPECT_EQ(empty.pointing_text, "");
}

TEST(Diagnostic, TextForms) {
  // The expected text shows the >10 width leaving error unpadded.
  EXPECT_EQ(fmt::format("{}|{:>10}|{}", Severity::Warning, Severity::Error, Code("not-parsed")),
            "warning|error|not-parsed");
  EXPECT_TRUE(Severity::Help < Severity::Note && Severity::Note < Severity::Warning &&
              Severity::Warning < Severity::Error);
}

// Each row: findings as made (source, start, end, code, message) and the
// messages in the order the sort leaves them.
TEST(Diagnostic, SortOrder) {
  struct Made {
    uint32_t source, start, end;
    std::string_view code, message;
  };
  struct Case {
    std::string_view name;
    std::vector<Made> made;
    std::vector<std::string> sorted;
  } cases[] = {
      {"source before start", {{2, 0, 1, "c", "a"}, {1, 9, 9, "c", "b"}, {10, 0, 1, "c", "c"}}, {"b", "a", "c"}},
      {"start before code", {{0, 5, 6, "a", "a"}, {0, 4, 9, "z", "b"}}, {"b", "a"}},
      {"the end is no key", {{0, 4, 9, "c", "long"}, {0, 4, 5, "c", "short"}}, {"long", "short"}},
      {"a prefix code first", {{0, 4, 5, "unused-signal", "a"}, {0, 4, 5, "unused", "b"}}, {"b", "a"}},
      {"codes byte by byte", {{0, 4, 5, "b-a", "a"}, {0, 4, 5, "a-z", "b"}, {0, 4, 5, "a", "c"}}, {"c", "b", "a"}},
      {"equal keys keep their order",
       {{0, 4, 5, "c", "3"}, {0, 4, 5, "c", "1"}, {0, 1, 2, "c", "0"}, {0, 4, 5, "c", "2"}},
       {"0", "3", "1", "2"}},
      {"nothing", {}, {}},
  };
  // In the first row sources 2, 1 and 10 come out as 1, 2, 10, so they compare as numbers. In the
  // equal-keys row the start-1 finding moves first and the three at start 4 keep their made order,
  // so the sort is stable.
  for (const Case& c : cases) {
    std::vector<Diagnostic> list;
    for (const Made& m : c.made)
      list.emplace_back(std::string(m.message), Code(m.code), Severity::Warning,
                        Span{SourceId{m.source}, m.start, m.end});
    sort(list);
    std::vector<std::string> got;
    for (const Diagnostic& d : list) got.push_back(d.message);
    EXPECT_EQ(got, c.sorted) << c.name;
  }
}

// Repeats go only when dropped: the same place (start and end), code and
// message as the finding kept just before, whatever else differs. Each row:
// findings as made and what is left, sorted.
TEST(Diagnostic, SortDropsRepeats) {
  struct Made {
    uint32_t source, start, end;
    std::string_view code, message;
    // Defaults let most rows give only place, code and message; the last row sets severity and a
    // note.
    Severity severity = Severity::Error;
    std::string_view note = "";
  };
  struct Case {
    std::string_view name;
    std::vector<Made> made;
    std::vector<std::string> kept;
  } cases[] = {
      {"sorted, and one of each",
       {{1, 0, 1, "unknown-package", "b"},
        {0, 9, 10, "unknown-definition", "c"},
        {0, 9, 10, "unknown-package", "a"},
        {0, 9, 10, "unknown-package", "a"},
        {0, 2, 3, "unknown-package", "a"}},
       {"0:2 unknown-package a", "0:9 unknown-definition c", "0:9 unknown-package a", "1:0 unknown-package b"}},
      {"three in a row", {{0, 4, 5, "c", "m"}, {0, 4, 5, "c", "m"}, {0, 4, 5, "c", "m"}}, {"0:4 c m"}},
      {"a repeat with another between stays",
       {{2, 0, 1, "c", "z"}, {2, 0, 1, "c", "y"}, {2, 0, 1, "c", "z"}},
       {"2:0 c z", "2:0 c y", "2:0 c z"}},
      {"another end is another place", {{0, 4, 5, "c", "m"}, {0, 4, 9, "c", "m"}}, {"0:4 c m", "0:4 c m"}},
      {"another text is another place", {{0, 4, 5, "c", "m"}, {1, 4, 5, "c", "m"}}, {"0:4 c m", "1:4 c m"}},
      {"another code stays", {{0, 4, 5, "c-a", "m"}, {0, 4, 5, "c-b", "m"}}, {"0:4 c-a m", "0:4 c-b m"}},
      // What is shown of a repeat is its place, code and message: the first
      // one made is kept.
      {"severity and notes make no other finding",
       {{0, 4, 5, "c", "m", Severity::Warning, "why"}, {0, 4, 5, "c", "m", Severity::Error}},
       {"0:4 c m warning"}},
  };
  for (const Case& c : cases) {
    std::vector<Diagnostic> list;
    for (const Made& m : c.made) {
      list.emplace_back(std::string(m.message), Code(m.code), m.severity, Span{SourceId{m.source}, m.start, m.end});
      // An empty note field adds no note.
      if (!m.note.empty()) list.back().note(m.note);
    }
    // In the z, y, z row the message is no sort key, so the stable sort leaves y between the two z
    // findings and neither is a repeat of the one just before it.
    sort(list, Repeats::Drop);
    std::vector<std::string> got;
    for (const Diagnostic& d : list)
      got.push_back(fmt::format("{}:{} {} {}{}", vemra_text::span::raw(d.span.source), d.span.start, d.code, d.message,
                                d.severity == Severity::Warning ? " warning" : ""));
    EXPECT_EQ(got, c.kept) << c.name;
  }
}

namespace {
constexpr Wording FULL{Code("full-row"), Severity::Error, "`{}` is {}", "here {}", "note {}"};
// Empty pointing and note templates mean none, so a finding from this row gets nullopt and no
// notes.
constexpr Wording BARE{Code("bare-row"), Severity::Warning, "`{}` is wrong", "", ""};
// This row has no placeholders, so at needs no arguments and still adds the fixed note.
constexpr Wording NOTED{Code("noted-row"), Severity::Note, "plain", "", "why"};
}  // namespace

// A row's empty pointing text or note is none: the renderer shows the
// message where a pointing text is missing, and an empty one would blank it.
TEST(Diagnostic, WordedRows) {
  struct Case {
    std::string_view name;
    Diagnostic d;
    std::string_view code, message;
    std::optional<std::string> pointing;
    std::vector<std::string> notes;
  } cases[] = {
      {"every text filled",
       Worded<FULL>::at(AT, Worded<FULL>::message("x", 2), Worded<FULL>::pointing("a"), Worded<FULL>::note("b")),
       "full-row",
       "`x` is 2",
       "here a",
       {"note b"}},
      {"message alone filled", Worded<BARE>::filled(AT, "y"), "bare-row", "`y` is wrong", std::nullopt, {}},
      {"no arguments", Worded<NOTED>::at(AT), "noted-row", "plain", std::nullopt, {"why"}},
      {"a filled text that comes out empty stays",
       Worded<FULL>::at(AT, "m", Worded<FULL>::pointing("").substr(5), ""),
       "full-row",
       "m",
       "",
       {""}},
  };
  // In the last case the pointing template filled with an empty argument gives here and a space,
  // and substr(5) leaves an empty string. That filled empty text and the empty note both stay
  // present.
  for (const Case& c : cases) {
    EXPECT_EQ(c.d.code.text(), c.code) << c.name;
    EXPECT_EQ(c.d.message, c.message) << c.name;
    EXPECT_EQ(c.d.pointing_text, c.pointing) << c.name;
    EXPECT_EQ(c.d.notes, c.notes) << c.name;
    EXPECT_EQ(c.d.span, AT) << c.name;
  }
}
