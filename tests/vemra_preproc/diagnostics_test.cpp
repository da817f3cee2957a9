/*
 * Checks the preprocessor's table of diagnostic wordings and the functions that build diagnostics
 * from it. The table test walks every wording that all() returns, plus three wordings reached only
 * by name, and holds each to one code style and one plain tone of wording. It also fixes which
 * codes are warnings and requires each code in all() to be unique. The constructor test builds one
 * diagnostic per function with a single span. It then compares every field it gets against the
 * exact text expected, so any change of wording shows up here.
 */
#include "vemra_preproc/diagnostics.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

using namespace vemra_preproc::diagnostics;

namespace {

// A code is lower-case words joined by single hyphens: "stray-byte" passes, while "stray--byte",
// "-stray", "Stray" and "utf8-byte" (a digit) all fail.
bool hyphenated(std::string_view code) {
  if (code.empty() || code.front() == '-' || code.back() == '-') return false;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    // When c is a hyphen, i is at least 1, because a leading hyphen was rejected above, so code[i
    // - 1] stays in range. Any character other than a hyphen must be a letter from a to z.
    if (c == '-' ? code[i - 1] == '-' : !(c >= 'a' && c <= 'z')) return false;
  }
  return true;
}

// Starts in lower case (or with a quoted name or placeholder) and has no
// final full stop.
void expect_plain_wording(std::string_view text, std::string_view what) {
  // As an ASSERT inside a void helper, a failure returns from this helper only, so the checks on
  // an empty text are skipped and the test goes on.
  ASSERT_FALSE(text.empty()) << what;
  // The cast keeps std::isupper defined for bytes above 0x7F. A leading backtick or quote is not
  // upper case, so it passes.
  EXPECT_FALSE(std::isupper(static_cast<unsigned char>(text.front()))) << what << ": " << text;
  EXPECT_NE(text.back(), '.') << what << ": " << text;
}

}  // namespace

TEST(Diagnostics, Table) {
  std::set<std::string_view> codes;
  std::vector<Wording> rows(all().begin(), all().end());
  // The count pins how many wordings all() lists. The three pushed next are checked for wording
  // and severity only, because the uniqueness loop below runs over all() alone. Two of them share
  // the "include-not-found" code, as the constructor cases show.
  EXPECT_EQ(rows.size(), 23u);
  rows.push_back(wording::UNCLOSED_STRING);
  rows.push_back(wording::INCLUDE_UNREADABLE);
  rows.push_back(wording::INCLUDE_REFUSED);
  for (const Wording& w : rows) {
    std::string_view code = w.code.text();
    EXPECT_TRUE(hyphenated(code)) << code;
    expect_plain_wording(w.message, code);
    expect_plain_wording(w.pointing, code);
    expect_plain_wording(w.note, code);
    // Exactly these two codes are warnings, and the next check makes every other code an error.
    EXPECT_EQ(w.severity == Severity::Warning, code == "paste-without-operand" || code == "stray-byte") << code;
    EXPECT_TRUE(w.severity == Severity::Warning || w.severity == Severity::Error) << code;
  }
  // insert returns false in .second for a code already seen, which names the duplicate in the
  // failure message.
  for (const Wording& w : all()) EXPECT_TRUE(codes.insert(w.code.text()).second) << w.code.text();
}

TEST(Diagnostics, Constructors) {
  // Every case passes this one span (source 3, offsets 5 to 9), so the span check below proves
  // that each constructor carries it through unchanged.
  const Span at{vemra_text::span::SourceId{3}, 5, 9};
  struct Case {
    Diagnostic d;
    std::string_view code, message, pointing, note;
    // Left empty, this means the diagnostic has a single note. Only the undefined-macro cases give
    // a second one.
    std::string_view second_note = {};
  } cases[] = {
      {not_a_token("\\x01", at), "not-a-token", "`\\x01` is not a SystemVerilog token", "not a token",
       "it is kept as written"},
      {not_a_token("\"open", at), "not-a-token", "this string is not closed on its line", "not a token",
       "a string ends on the line it starts, even in a macro's body"},
      {stray_byte(0xA9, false, at), "stray-byte", "byte 0xA9 in this comment is not UTF-8", "not UTF-8",
       "it is kept as written"},
      {stray_byte(0xFF, true, at), "stray-byte", "byte 0xFF in this string is not UTF-8", "not UTF-8",
       "it is kept as written"},
      {malformed_line("no level", at), "malformed-line",
       "`line takes a line number, a file name in quotes and a level of 0, 1 or 2", "no level",
       "it is kept as written"},
      {pragma_without_name(at), "pragma-without-name", "`pragma takes the name of a pragma", "no name",
       "it is kept as written"},
      {redefined_directive("timescale", at), "redefined-directive",
       "`timescale is a compiler directive, and cannot be defined as a macro", "a directive's name",
       "`timescale still means the directive"},
      {stray_conditional("`else", at), "stray-conditional", "`else closes nothing", "no region above it",
       "it is consumed, like any other directive"},
      {conditional_without_name(at), "conditional-without-name", "this conditional tests no name", "no name to test",
       "the name is the whole of the condition, so the branch is never taken"},
      {conditional_expression(at), "conditional-expression", "this conditional tests an expression, not a name",
       "an expression", "only a macro name is tested here, so the branch is never taken"},
      {unclosed_conditional(at), "unclosed-conditional", "this conditional is never closed",
       "opened here, never closed", "the region runs to the end of the text it is in"},
      {undefined_macro("`FOO", at), "undefined-macro", "`FOO is not defined", "not defined here",
       "the reference stands as written",
       "each file is preprocessed on its own, so a macro that another file of the list defines is not seen; "
       "give it with --define or +define+, or include the file that defines it"},
      {recursive_macro("`FOO", at), "recursive-macro", "`FOO is already being expanded", "reaches itself",
       "the reference stands as written, because substituting again cannot terminate"},
      {missing_argument_list("`F", at), "missing-argument-list", "`F takes an argument list", "no argument list",
       "a default cannot stand in: the list is what makes it a call"},
      {too_many_arguments("`F", 2, 3, at), "too-many-arguments", "`F takes 2 argument(s), and is given 3",
       "3 given, 2 taken", "the extra arguments are dropped"},
      {missing_argument("`F", "b", at), "missing-argument", "`F is not given an argument for `b`",
       "`b` has no argument and no default", "it expands to nothing"},
      {unclosed_stringification(at), "unclosed-stringification", "this `\" is never closed", "never closed",
       "the text to the end of the body is quoted"},
      {paste_without_operand(at), "paste-without-operand", "this `` has nothing on one side of it", "nothing to fuse",
       "the operator is dropped, and what is on the other side stands"},
      {include_without_name(at), "include-without-name", "this `include names no file", "the name is empty",
       "it expands to nothing"},
      {include_not_found("a.svh", at), "include-not-found", "cannot find `a.svh`",
       "nothing on the include path holds it", "the directive expands to nothing"},
      {include_unreadable("d", "inc/d", "Is a directory (os error 21)", at), "include-not-found", "cannot read `d`",
       "inc/d: Is a directory (os error 21)", "the directive expands to nothing"},
      {include_refused("a.svh", "inc/a.svh", "byte 0xA9 at line 1, column 6 is not UTF-8", at), "include-not-found",
       "cannot read `a.svh`: byte 0xA9 at line 1, column 6 is not UTF-8", "found as inc/a.svh",
       "the directive expands to nothing"},
      {include_cycle("a.svh", at), "include-cycle", "`a.svh` is already open above this point", "includes itself",
       "following it cannot terminate, so the directive expands to nothing"},
      {include_too_deep("a.svh", at), "include-too-deep", "`a.svh` is more than 200 includes deep",
       "more than 200 deep", "the directive expands to nothing"},
      {unclosed_envelope(at), "unclosed-envelope", "this encrypted envelope is never closed",
       "opened here, never closed", "the rest of the file is taken as ciphertext"},
      {expansion_too_large(512, at), "expansion-too-large", "the expansion of this file grows past 512 MiB",
       "the limit is reached here", "the expansion stops here, and the rest of the file is left out"},
      {expansion_too_deep(1000, at), "expansion-too-deep", "expansions nest more than 1000 deep here",
       "more than 1000 deep", "what lies deeper is left out, and the expansion goes on around it"},
      // Braces in a filled value are text, not placeholders.
      {undefined_macro("`{}", at), "undefined-macro", "`{} is not defined", "not defined here",
       "the reference stands as written",
       "each file is preprocessed on its own, so a macro that another file of the list defines is not seen; "
       "give it with --define or +define+, or include the file that defines it"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.d.code.text(), c.code);
    EXPECT_EQ(c.d.message, c.message) << c.code;
    // pointing_text is optional, so a diagnostic with no pointing text fails here instead of
    // comparing equal to an empty string.
    EXPECT_EQ(c.d.pointing_text, std::optional<std::string>(c.pointing)) << c.code;
    std::vector<std::string> notes{std::string(c.note)};
    // The expected notes are built in order, first then second, so a swapped or extra note fails
    // the comparison.
    if (!c.second_note.empty()) notes.emplace_back(c.second_note);
    EXPECT_EQ(c.d.notes, notes) << c.code;
    EXPECT_EQ(c.d.span, at) << c.code;
    // No constructor attaches labels, so the message and the pointing text alone describe the
    // span.
    EXPECT_TRUE(c.d.labels.empty()) << c.code;
    // This is the same severity rule the table test applies, here checked on the built diagnostic
    // rather than on the wording it came from.
    EXPECT_EQ(c.d.severity,
              c.code == "paste-without-operand" || c.code == "stray-byte" ? Severity::Warning : Severity::Error);
  }
}
