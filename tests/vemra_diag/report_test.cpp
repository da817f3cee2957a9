/*
 * Checks `report::write` against a single 30-line file: it returns the number of errors, not of
 * diagnostics. The pretty form sorts reports by place, drops repeats, separates reports with empty
 * lines, shows at most 20 and ends with a summary line unless there is only one report. The short
 * form writes one line per diagnostic with no summary. `File` builds the source and its
 * diagnostics; `count` and `last_line` pick the expected pieces out of the written text.
 */
#include "vemra_diag/report.hpp"

#include <string>

#include <gtest/gtest.h>

using namespace vemra_diag;
using vemra_text::diagnostic::Code;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::diagnostic::Severity;
using vemra_text::origins::FileOrigin;
using vemra_text::origins::Origins;
using vemra_text::span::SourceId;
using vemra_text::span::Span;

namespace {

// Both style flags off, so every expected text below is free of escape sequences; the colour test
// turns both on.
constexpr terminal::Style PLAIN{false, false};

// One file of 30 lines "x", with a diagnostic on each requested line.
struct File {
  Origins o;
  SourceId id;
  File() {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "x\n";
    // Each line is two bytes, "x\n", so 0-based line n starts at byte 2n.
    id = o.add(FileOrigin{"f.sv", {}}, text);
  }
  Diagnostic at(uint32_t line, Severity severity) const {
    return Diagnostic(fmt::format("problem {}", line), Code("some-code"), severity, Span{id, 2 * line, 2 * line + 1});
  }
  // `errors` errors, then `others` diagnostics of the other severity, one per line.
  std::vector<Diagnostic> many(uint32_t errors, uint32_t others, Severity other) const {
    std::vector<Diagnostic> ds;
    // The errors take the lowest lines, so after sorting by place they are the first reports
    // shown.
    for (uint32_t i = 0; i < errors + others; ++i) ds.push_back(at(i, i < errors ? Severity::Error : other));
    return ds;
  }
};

size_t count(const std::string& s, std::string_view what) {
  size_t n = 0;
  // The search resumes one byte past each match, so overlapping matches are counted too.
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

std::string last_line(const std::string& s) {
  // `s` must be non-empty and end with a line feed; the result keeps that feed. With only one line
  // `rfind` gives npos, npos + 1 wraps to 0 and the whole text is returned.
  size_t end = s.size() - 1;
  return s.substr(s.rfind('\n', end - 1) + 1);
}

}  // namespace

TEST(Report, NothingForNoDiagnostics) {
  File f;
  std::string out;
  // With no diagnostics neither form writes anything and both return zero errors.
  EXPECT_EQ(report::write(out, f.o, {}, report::Format::Pretty, PLAIN), 0u);
  EXPECT_EQ(report::write(out, f.o, {}, report::Format::Short, PLAIN), 0u);
  EXPECT_EQ(out, "");
}

TEST(Report, OneReportHasNoSummaryTwoAreSeparated) {
  File f;
  std::string one;
  EXPECT_EQ(report::write(one, f.o, {f.at(0, Severity::Error)}, report::Format::Pretty, PLAIN), 1u);
  // A single report ends with its own closing line; no summary follows.
  EXPECT_EQ(one.substr(one.size() - 5), "---'\n");

  std::string two;
  // One error and one warning, given out of place order: the return value counts the error only.
  EXPECT_EQ(
      report::write(two, f.o, {f.at(1, Severity::Warning), f.at(0, Severity::Error)}, report::Format::Pretty, PLAIN),
      1u);
  // Sorted by place; an empty line between reports and before the summary.
  EXPECT_EQ(two.substr(0, two.find('\n')), "[some-code] Error: problem 0");
  EXPECT_NE(two.find("---'\n\n[some-code] Warning: problem 1\n"), std::string::npos) << two;
  EXPECT_TRUE(two.ends_with("---'\n\n1 error, 1 warning\n")) << two;
}

TEST(Report, SummaryWording) {
  File f;
  // The summary counts every diagnostic, even those past the 20 shown (3 errors + 22 warnings =
  // 25, 20 reports). Help is counted as notes, notes are left out once there are errors, and a
  // lone diagnostic gets no summary.
  struct Case {
    uint32_t errors, others;
    Severity other;
    const char* summary;  // empty: no summary line
    size_t reports;
  } cases[] = {
      {25 - 22, 22, Severity::Warning, "3 errors, 22 warnings; the first 20 shown\n", 20},
      {3, 22, Severity::Note, "3 errors; the first 20 shown\n", 20},
      {0, 2, Severity::Note, "2 notes\n", 2},
      {0, 2, Severity::Help, "2 notes\n", 2},
      {0, 1, Severity::Note, "", 1},
      {0, 2, Severity::Warning, "2 warnings\n", 2},
      {2, 0, Severity::Note, "2 errors\n", 2},
      {1, 1, Severity::Note, "1 error\n", 2},
      {0, 21, Severity::Note, "21 notes; the first 20 shown\n", 20},
  };
  for (const Case& c : cases) {
    std::string out;
    size_t errors = report::write(out, f.o, f.many(c.errors, c.others, c.other), report::Format::Pretty, PLAIN);
    EXPECT_EQ(errors, c.errors) << c.summary;
    EXPECT_EQ(count(out, "[some-code]"), c.reports) << c.summary;
    // An empty summary means the text must end with the report's closing line.
    if (*c.summary) EXPECT_EQ(last_line(out), c.summary);
    else EXPECT_EQ(last_line(out), "---'\n");
  }
}

TEST(Report, RepeatsAreDroppedBeforeCounting) {
  File f;
  std::string out;
  std::vector<Diagnostic> ds{f.at(3, Severity::Error), f.at(3, Severity::Error), f.at(4, Severity::Error)};
  EXPECT_EQ(report::write(out, f.o, ds, report::Format::Pretty, PLAIN), 2u);
  EXPECT_EQ(count(out, "[some-code]"), 2u);
}

TEST(Report, ShortFormWritesEveryDiagnosticAndNothingElse) {
  File f;
  std::string out;
  EXPECT_EQ(report::write(out, f.o, f.many(3, 22, Severity::Warning), report::Format::Short, PLAIN), 3u);
  EXPECT_EQ(count(out, "\n"), 25u);
  EXPECT_EQ(out.find("\n\n"), std::string::npos);
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "f.sv:1:1: error[some-code]: problem 0\n");
  EXPECT_EQ(last_line(out), "f.sv:25:1: warning[some-code]: problem 24\n");
}

TEST(Report, ColourMakesTheSummaryBold) {
  File f;
  std::string out;
  report::write(out, f.o, f.many(2, 0, Severity::Note), report::Format::Pretty, terminal::Style{true, true});
  // With colour the summary line alone is wrapped in the bold code and the reset code, after the
  // last report's reset.
  EXPECT_TRUE(out.ends_with("╯\x1b[0m\n\n\x1b[1m2 errors\x1b[0m\n")) << out;
}
