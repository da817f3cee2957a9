/*
 * Formats a LineCol as "line:col", as its fmt formatter does.
 */
#include "vemra_text/span.hpp"

namespace vemra_text::span {

std::string LineCol::to_string() const { return fmt::format("{}:{}", line, col); }

}  // namespace vemra_text::span
