// Broken internal invariants. They are never diagnostics: the program stops
// with the message on standard error and a status that is none of 0, 1 or 2.
#pragma once

#include <string_view>

namespace vemra_text::fatal {

// The exit status of a fatal internal error.
inline constexpr int STATUS = 101;

// Writes "vemra: internal error: {message}" to standard error and exits.
[[noreturn]] void internal_error(std::string_view message);

}  // namespace vemra_text::fatal
