// The five problems the parser reports. Parsing never stops at one: each
// leaves the input in the tree.
#pragma once

#include <cstdint>
#include <string_view>

#include "vemra_text/diagnostic.hpp"

namespace vemra_parse::diagnostics {

using vemra_text::diagnostic::Diagnostic;
using vemra_text::span::Span;

Diagnostic not_parsed(Span first, Span last);
Diagnostic nested_too_deep(Span at, uint32_t limit);
Diagnostic unclosed_at_end(std::string_view opener, std::string_view closer, Span opener_span);
Diagnostic misplaced_resetall(Span at);
Diagnostic base_without_digits(Span at);

}  // namespace vemra_parse::diagnostics
