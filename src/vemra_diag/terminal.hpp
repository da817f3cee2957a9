// Writes resolved diagnostics for a terminal: the one-line short form, and
// the framed pretty report that shows the source lines its labels point at,
// drawn with box-drawing or plain ASCII characters, painted or not.
#pragma once

#include <cstdint>
#include <string>

#include "vemra_diag/resolve.hpp"
#include "vemra_diag/sources.hpp"

namespace vemra_diag::terminal {

// The characters of a source line a report shows at most, and how many of
// them stand before the first place it points at when a longer line is cut
// (with "..." at either end).
inline constexpr uint32_t LINE_SHOWN = 160;
inline constexpr uint32_t LINE_CONTEXT = 40;

struct Style {
  bool colour = false;   // paint with terminal colours
  bool unicode = false;  // box-drawing characters; off: plain ASCII
};

// One pretty report, ending in a line break.
void write(std::string& out, sources::Sources& sources, const resolve::Resolved& resolved, Style style);

// One line "{path}:{line}:{col}: {severity}[{code}]: {message}"; a position
// that cannot be found shows as "?:?".
void write_short(std::string& out, sources::Sources& sources, const resolve::Placed& placed);

}  // namespace vemra_diag::terminal
