// The few Unicode services the front end needs of its own: showing raw bytes
// as text, and the white-space and alphanumeric classes that filelists use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vemra::utf8 {

// The bytes as text: every maximal invalid sequence becomes U+FFFD.
std::string lossy(std::string_view bytes);

// Decodes the character at `at` (valid UTF-8 assumed, else one byte is taken
// as U+FFFD); sets `len` to its length in bytes.
char32_t decode(std::string_view text, size_t at, size_t& len);

// Unicode White_Space.
bool is_whitespace(char32_t c);
// Letters and numbers in the Unicode sense (general categories L* and N*).
bool is_alphanumeric(char32_t c);

}  // namespace vemra::utf8
