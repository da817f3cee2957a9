// Small Unicode helpers of the report writer: tolerant UTF-8 decoding and
// the character classes and widths it draws by.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vemra_diag::unicode {

// Decodes the character at `i` and moves `i` past it. A malformed sequence
// gives U+FFFD and consumes one byte, so any bytes decode without failing.
char32_t next(std::string_view s, size_t& i);

void append(std::string& out, char32_t c);

// Unicode White_Space.
bool is_space(char32_t c);
// General category Cc.
bool is_control(char32_t c);
// Display width in terminal columns: 0, 1 or 2.
int width(char32_t c);

// The text with every malformed UTF-8 sequence replaced by U+FFFD.
std::string valid(std::string_view s);

}  // namespace vemra_diag::unicode
