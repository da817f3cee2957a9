// Every problem the preprocessor reports, one constructor each, with all
// their wording in one table (diagnostics.def): the message says what is
// wrong, the pointing text is shown at the primary span, and the first note
// says what was done instead (undefined-macro adds a second: why a macro
// that another file defines is not seen). The directive parser, macro table,
// scan and conditional regions report nothing; the expansion engine raises
// these. A word from the source is quoted cut as vemra_text::utf8::cut cuts
// it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vemra_text/diagnostic.hpp"

namespace vemra_preproc::diagnostics {

using vemra_text::diagnostic::Code;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::diagnostic::Severity;
using vemra_text::span::Span;

// How deep includes may nest below the file given.
inline constexpr uint32_t INCLUDE_DEPTH_LIMIT = 200;

using vemra_text::diagnostic::Wording;

// wording::NAME for every row of diagnostics.def; all(), one row per code.
#define DIAGNOSTIC_TABLE "vemra_preproc/diagnostics.def"
#include "vemra_text/diagnostic_table.hpp"

// Tokens and directive lines.
// A LEX_ERROR token; a text opening with a double quote is an unclosed string.
Diagnostic not_a_token(std::string_view text, Span at);
// `byte`, at `at` in a comment or (`in_string`) a string literal, is not
// UTF-8.
Diagnostic stray_byte(unsigned char byte, bool in_string, Span at);
// `problem` is the line directive's problem text, shown at the directive.
Diagnostic malformed_line(std::string_view problem, Span at);
Diagnostic pragma_without_name(Span at);
// `name` as written in the define.
Diagnostic redefined_directive(std::string_view name, Span at);

// Conditional regions.
// `directive` is the stray directive token's text.
Diagnostic stray_conditional(std::string_view directive, Span at);
Diagnostic conditional_without_name(Span at);
// An ifdef, ifndef or elsif given a parenthesised expression.
Diagnostic conditional_expression(Span at);
Diagnostic unclosed_conditional(Span at);

// Macro usages; names as written, backtick included.
Diagnostic undefined_macro(std::string_view name, Span at);
Diagnostic recursive_macro(std::string_view name, Span at);
Diagnostic missing_argument_list(std::string_view name, Span at);
Diagnostic too_many_arguments(std::string_view name, uint64_t formals, uint64_t given, Span at);
Diagnostic missing_argument(std::string_view name, std::string_view formal, Span at);

// Stringification and pasting in macro bodies.
Diagnostic unclosed_stringification(Span at);
Diagnostic paste_without_operand(Span at);

// Includes and protected envelopes; `name` is the file name as searched,
// without quotes or angle brackets.
Diagnostic include_without_name(Span at);
Diagnostic include_not_found(std::string_view name, Span at);
// Nothing was included, and `path`, a candidate for `name`, is there but
// cannot be read as text for the reason `why`.
Diagnostic include_unreadable(std::string_view name, std::string_view path, std::string_view why, Span at);
// The file found as `path` holds a byte that is not UTF-8 outside its
// comments and strings; `why` says which and where.
Diagnostic include_refused(std::string_view name, std::string_view path, std::string_view why, Span at);
Diagnostic include_cycle(std::string_view name, Span at);
// Always reports INCLUDE_DEPTH_LIMIT.
Diagnostic include_too_deep(std::string_view name, Span at);
Diagnostic unclosed_envelope(Span at);

// Bounds on one file's expansion; each is reported once per file.
// `limit_mib` is the size limit in MiB.
Diagnostic expansion_too_large(uint64_t limit_mib, Span at);
// `limit` is how many nested expansions are allowed.
Diagnostic expansion_too_deep(uint64_t limit, Span at);

}  // namespace vemra_preproc::diagnostics
