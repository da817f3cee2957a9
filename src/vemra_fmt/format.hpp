// The formatter's settings. Its modules: `doc` (documents and the
// printer), `align` (table cells after printing), `verbatim` (text kept as
// written) and `transparency` (the check every printed text must pass).
#pragma once

#include <cstdint>

namespace vemra_fmt {

// The settings of one call. The formatter takes them as given: the front end
// fills them from the configuration file, falling back to these defaults.
struct Options {
  uint64_t width = 100;   // the line width the printer aims at
  uint64_t indent = 2;    // spaces one level of indentation adds
  uint64_t max_pad = 12;  // most spaces alignment adds to line up a column of
                          // a table that is not strict
  friend bool operator==(const Options&, const Options&) = default;
};

}  // namespace vemra_fmt
