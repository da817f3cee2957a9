/*
 * Turns one file's diagnostics into text. place_all sorts them and drops repeats, and errors and
 * warnings are counted over the result. Short form writes one line each; pretty form resolves and
 * draws at most SHOWN reports, one at a time. One Sources lets every report share the line indexes
 * it builds.
 */
#include "vemra_diag/report.hpp"

#include <fmt/format.h>

#include "vemra_diag/resolve.hpp"
#include "vemra_diag/sources.hpp"

namespace vemra_diag::report {

using vemra_text::diagnostic::Severity;

namespace {

std::string counted(size_t n, std::string_view word) {
  // counted(3, "error") gives "3 errors".
  return n == 1 ? fmt::format("1 {}", word) : fmt::format("{} {}s", n, word);
}

}  // namespace

size_t write(std::string& out, const vemra_text::origins::Origins& origins,
             const std::vector<vemra_text::diagnostic::Diagnostic>& diagnostics, Format format, terminal::Style style) {
  if (diagnostics.empty()) return 0;
  auto placed = resolve::place_all(origins, diagnostics);
  // Counts cover every diagnostic that survives de-duplication, not only the ones shown.
  size_t errors = 0, warnings = 0;
  for (const auto& r : placed) {
    if (r.diagnostic->severity == Severity::Error) ++errors;
    if (r.diagnostic->severity == Severity::Warning) ++warnings;
  }
  sources::Sources sources(origins);

  if (format == Format::Short) {
    for (const auto& r : placed) terminal::write_short(out, sources, r);
    return errors;
  }

  for (size_t i = 0; i < placed.size() && i < SHOWN; ++i) {
    if (i > 0) out += '\n';
    terminal::write(out, sources, resolve::resolve(origins, *placed[i].diagnostic), style);
  }
  // With 25 diagnostics (2 errors, 23 warnings), this gives "2 errors, 23 warnings; the first 20
  // shown". The summary counts notes only when there are neither errors nor warnings.
  if (placed.size() >= 2) {
    std::string summary;
    if (errors > 0) summary = counted(errors, "error");
    if (warnings > 0) summary += (summary.empty() ? "" : ", ") + counted(warnings, "warning");
    if (summary.empty()) summary = counted(placed.size(), "note");
    if (placed.size() > SHOWN) summary += fmt::format("; the first {} shown", SHOWN);
    if (style.colour) fmt::format_to(std::back_inserter(out), "\n\x1b[1m{}\x1b[0m\n", summary);
    else fmt::format_to(std::back_inserter(out), "\n{}\n", summary);
  }
  return errors;
}

}  // namespace vemra_diag::report
