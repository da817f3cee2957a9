// The problems the parser reports, one constructor each, with all their
// wording in one table (diagnostics.def). Parsing never stops at one: each
// leaves the input in the tree.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vemra_text/diagnostic.hpp"

namespace vemra_parse::diagnostics {

using vemra_text::diagnostic::Code;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::diagnostic::Severity;
using vemra_text::diagnostic::Wording;
using vemra_text::span::Span;

// wording::NAME for every row of diagnostics.def; all(), one row per code.
#define DIAGNOSTIC_TABLE "vemra_parse/diagnostics.def"
#include "vemra_text/diagnostic_table.hpp"

// A stretch the grammar did not cover, from its first to its last grammar
// token (labelled when they differ).
Diagnostic not_parsed(Span first, Span last);
// `limit` is how deeply nodes may nest.
Diagnostic nested_too_deep(Span at, uint32_t limit);
// An opener (such as `begin`) whose closer never came, at the opener.
Diagnostic unclosed_at_end(std::string_view opener, std::string_view closer, Span opener_span);
Diagnostic misplaced_resetall(Span at);
Diagnostic base_without_digits(Span at);

}  // namespace vemra_parse::diagnostics
