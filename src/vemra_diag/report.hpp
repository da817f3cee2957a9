// Writes one file's diagnostics in the chosen form: resolved, sorted and
// without repeats; in the pretty form at most 20 reports and a summary line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vemra_diag/terminal.hpp"
#include "vemra_text/diagnostic.hpp"
#include "vemra_text/origins.hpp"

namespace vemra_diag::report {

enum class Format { Pretty, Short };

// The most pretty reports written for one file; the short form writes all.
inline constexpr size_t SHOWN = 20;

// Appends the diagnostics to `out` and returns how many of them, after
// repeats are dropped, are errors (those beyond the ones shown included).
// Writes nothing for an empty list.
size_t write(std::string& out, const vemra_text::origins::Origins& origins,
             const std::vector<vemra_text::diagnostic::Diagnostic>& diagnostics, Format format, terminal::Style style);

}  // namespace vemra_diag::report
