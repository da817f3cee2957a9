// Every problem the preprocessor reports, one constructor each, with all
// their wording in this one place: the message says what is wrong, the
// pointing text is shown at the primary span, and the one note says what was
// done instead. The directive parser, macro table, scan and conditional
// regions report nothing; the expansion engine raises these.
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

// The wording of one kind of finding; "{}" in the texts are filled, in
// order, by its constructor.
struct Wording {
  Code code;
  Severity severity;
  std::string_view message;
  std::string_view pointing;
  std::string_view note;
};

namespace wording {
inline constexpr Wording NOT_A_TOKEN{Code("not-a-token"), Severity::Error,
                                     "`{}` is not a SystemVerilog token", "not a token",
                                     "it is kept as written"};
// not-a-token for a string left open: its text would run to the line's end.
inline constexpr Wording UNCLOSED_STRING{
    Code("not-a-token"), Severity::Error, "this string is not closed on its line", "not a token",
    "a string ends on the line it starts, even in a macro's body"};
inline constexpr Wording MALFORMED_LINE{
    Code("malformed-line"), Severity::Error,
    "`line takes a line number, a file name in quotes and a level of 0, 1 or 2", "{}",
    "it is kept as written"};
inline constexpr Wording PRAGMA_WITHOUT_NAME{Code("pragma-without-name"), Severity::Error,
                                             "`pragma takes the name of a pragma", "no name",
                                             "it is kept as written"};
inline constexpr Wording REDEFINED_DIRECTIVE{
    Code("redefined-directive"), Severity::Error,
    "`{} is a compiler directive, and cannot be defined as a macro", "a directive's name",
    "`{} still means the directive"};
inline constexpr Wording STRAY_CONDITIONAL{Code("stray-conditional"), Severity::Error,
                                           "{} closes nothing", "no region above it",
                                           "it is consumed, like any other directive"};
inline constexpr Wording CONDITIONAL_WITHOUT_NAME{
    Code("conditional-without-name"), Severity::Error, "this conditional tests no name",
    "no name to test", "the name is the whole of the condition, so the branch is never taken"};
inline constexpr Wording CONDITIONAL_EXPRESSION{
    Code("conditional-expression"), Severity::Error,
    "this conditional tests an expression, not a name", "an expression",
    "only a macro name is tested here, so the branch is never taken"};
inline constexpr Wording UNCLOSED_CONDITIONAL{
    Code("unclosed-conditional"), Severity::Error, "this conditional is never closed",
    "opened here, never closed", "the region runs to the end of the text it is in"};
inline constexpr Wording UNDEFINED_MACRO{Code("undefined-macro"), Severity::Error,
                                         "{} is not defined", "not defined here",
                                         "the reference stands as written"};
inline constexpr Wording RECURSIVE_MACRO{
    Code("recursive-macro"), Severity::Error, "{} is already being expanded", "reaches itself",
    "the reference stands as written, because substituting again cannot terminate"};
inline constexpr Wording MISSING_ARGUMENT_LIST{
    Code("missing-argument-list"), Severity::Error, "{} takes an argument list", "no argument list",
    "a default cannot stand in: the list is what makes it a call"};
inline constexpr Wording TOO_MANY_ARGUMENTS{
    Code("too-many-arguments"), Severity::Error, "{} takes {} argument(s), and is given {}",
    "{} given, {} taken", "the extra arguments are dropped"};
inline constexpr Wording MISSING_ARGUMENT{
    Code("missing-argument"), Severity::Error, "{} is not given an argument for `{}`",
    "`{}` has no argument and no default", "it expands to nothing"};
inline constexpr Wording UNCLOSED_STRINGIFICATION{Code("unclosed-stringification"), Severity::Error,
                                                  "this `\" is never closed", "never closed",
                                                  "the text to the end of the body is quoted"};
inline constexpr Wording PASTE_WITHOUT_OPERAND{
    Code("paste-without-operand"), Severity::Warning, "this `` has nothing on one side of it",
    "nothing to fuse", "the operator is dropped, and what is on the other side stands"};
inline constexpr Wording INCLUDE_WITHOUT_NAME{Code("include-without-name"), Severity::Error,
                                              "this `include names no file", "the name is empty",
                                              "it expands to nothing"};
inline constexpr Wording INCLUDE_NOT_FOUND{
    Code("include-not-found"), Severity::Error, "cannot find `{}`",
    "nothing on the include path holds it", "the directive expands to nothing"};
inline constexpr Wording INCLUDE_CYCLE{
    Code("include-cycle"), Severity::Error, "`{}` is already open above this point",
    "includes itself", "following it cannot terminate, so the directive expands to nothing"};
inline constexpr Wording INCLUDE_TOO_DEEP{Code("include-too-deep"), Severity::Error,
                                          "`{}` is more than {} includes deep", "more than {} deep",
                                          "the directive expands to nothing"};
inline constexpr Wording UNCLOSED_ENVELOPE{
    Code("unclosed-envelope"), Severity::Error, "this encrypted envelope is never closed",
    "opened here, never closed", "the rest of the file is taken as ciphertext"};
inline constexpr Wording EXPANSION_TOO_LARGE{
    Code("expansion-too-large"), Severity::Error, "the expansion of this file grows past {} MiB",
    "the limit is reached here", "the expansion stops here, and the rest of the file is left out"};
inline constexpr Wording EXPANSION_TOO_DEEP{
    Code("expansion-too-deep"), Severity::Error, "expansions nest more than {} deep here",
    "more than {} deep", "what lies deeper is left out, and the expansion goes on around it"};
}  // namespace wording

// One row per code (not-a-token in its first form), in the order above.
std::span<const Wording> all();

// Tokens and directive lines.
// A LEX_ERROR token; a text opening with a double quote is an unclosed string.
Diagnostic not_a_token(std::string_view text, Span at);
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
