// The parser's findings in one voice, and what each constructor fills in.
#include "vemra_parse/diagnostics.hpp"

#include <cctype>

#include <gtest/gtest.h>

namespace {

using namespace vemra_parse::diagnostics;

// Walks every wording the catalogue returns and checks its message, pointing text and note in
// turn. Each must be non-empty, must not start with an uppercase letter and must not end with a
// period. The code text is streamed into each failure so the report names the entry that broke the
// rule.
TEST(ParseDiagnostics, OneVoice) {
  for (const Wording& w : all()) {
    for (std::string_view text : {w.message, w.pointing, w.note}) {
      ASSERT_FALSE(text.empty()) << w.code.text();
      // The cast to unsigned char keeps std::isupper defined for bytes above 127, which a plain
      // char may hold as a negative value.
      EXPECT_FALSE(std::isupper(static_cast<unsigned char>(text.front()))) << w.code.text() << ": " << text;
      EXPECT_NE(text.back(), '.') << w.code.text() << ": " << text;
    }
  }
}

// Builds findings through their constructors and compares code, message, pointing text and
// severity against the table. Every case is anchored at `at`, so the primary span check is shared.
// Only not_parsed with an end different from its start adds a label: the two not_parsed rows
// expect 0 and 1 labels. That label must sit at `end` and read "to here".
TEST(ParseDiagnostics, Constructors) {
  const Span at{vemra_text::span::SourceId{2}, 4, 6};
  const Span end{vemra_text::span::SourceId{2}, 10, 12};
  struct Case {
    Diagnostic d;
    std::string_view code, message, pointing;
    Severity severity;
    size_t labels;
  } cases[] = {
      {not_parsed(at, at), "not-parsed", "not parsed, so kept as written", "from here", Severity::Warning, 0},
      {not_parsed(at, end), "not-parsed", "not parsed, so kept as written", "from here", Severity::Warning, 1},
      {nested_too_deep(at, 256), "nested-too-deep", "nested more than 256 deep", "left as written from here",
       Severity::Warning, 0},
      {unclosed_at_end("begin", "end", at), "unclosed-at-end-of-file", "the file ends with `begin` still open",
       "expected `end`", Severity::Error, 0},
      {misplaced_resetall(at), "misplaced-resetall", "`resetall is only allowed between design elements", "inside one",
       Severity::Error, 0},
      {base_without_digits(at), "base-without-digits", "a number's base takes its digits", "no digits after it",
       Severity::Error, 0},
      // Braces in a filled value are text, not placeholders.
      {unclosed_at_end("{", "}", at), "unclosed-at-end-of-file", "the file ends with `{` still open", "expected `}`",
       Severity::Error, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.d.code.text(), c.code);
    EXPECT_EQ(c.d.message, c.message) << c.code;
    EXPECT_EQ(c.d.pointing_text, std::optional<std::string>(c.pointing)) << c.code;
    EXPECT_EQ(c.d.severity, c.severity) << c.code;
    EXPECT_EQ(c.d.span, at) << c.code;
    // Each constructor shown attaches exactly one note, whatever its severity.
    EXPECT_EQ(c.d.notes.size(), 1u) << c.code;
    // ASSERT rather than EXPECT, so labels[0] is never read when the count is wrong.
    ASSERT_EQ(c.d.labels.size(), c.labels) << c.code;
    if (c.labels) {
      EXPECT_EQ(c.d.labels[0], (vemra_text::diagnostic::Label{end, "to here"}));
    }
  }
}

}  // namespace
