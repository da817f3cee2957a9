// The warnings of the commands that index a design (`files`, `pickle`), with
// their wording in one table (warnings.def). Each is one line on standard
// error, not a rendered diagnostic: it concerns the file list as a whole, or
// a file written out, rather than a span of a file's text.
#pragma once

#include <string>

#include <fmt/format.h>

#include "vemra_text/diagnostic.hpp"

namespace vemra_index::warnings {

// wording::NAME for every row of warnings.def; all(), one row per code.
#define DIAGNOSTIC_TABLE "vemra_index/warnings.def"
#include "vemra_text/diagnostic_table.hpp"

// The line "vemra: {}\n" of the row W, its message filled from `args`; paths
// and names among them are given as they are to be shown.
template <const vemra_text::diagnostic::Wording& W, class... A>
std::string line(const A&... args) {
  return fmt::format("vemra: {}\n", vemra_text::diagnostic::Worded<W>::message(args...));
}

}  // namespace vemra_index::warnings
