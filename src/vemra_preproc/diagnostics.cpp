#include "vemra_preproc/diagnostics.hpp"

#include <fmt/format.h>

#include <array>

namespace vemra_preproc::diagnostics {

namespace {

using namespace wording;

constexpr std::array<Wording, 22> ALL{
    NOT_A_TOKEN,
    MALFORMED_LINE,
    PRAGMA_WITHOUT_NAME,
    REDEFINED_DIRECTIVE,
    STRAY_CONDITIONAL,
    CONDITIONAL_WITHOUT_NAME,
    CONDITIONAL_EXPRESSION,
    UNCLOSED_CONDITIONAL,
    UNDEFINED_MACRO,
    RECURSIVE_MACRO,
    MISSING_ARGUMENT_LIST,
    TOO_MANY_ARGUMENTS,
    MISSING_ARGUMENT,
    UNCLOSED_STRINGIFICATION,
    PASTE_WITHOUT_OPERAND,
    INCLUDE_WITHOUT_NAME,
    INCLUDE_NOT_FOUND,
    INCLUDE_CYCLE,
    INCLUDE_TOO_DEEP,
    UNCLOSED_ENVELOPE,
    EXPANSION_TOO_LARGE,
    EXPANSION_TOO_DEEP,
};

// Texts without "{}" are used as they are, so a brace in them could never
// be taken for a placeholder.
template <typename... Args>
std::string filled(std::string_view text, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return std::string(text);
  } else {
    return fmt::format(fmt::runtime(text), args...);
  }
}

Diagnostic make(const Wording& w, std::string message, std::string pointing, std::string note,
                Span at) {
  Diagnostic d(std::move(message), w.code, w.severity, at);
  d.pointing(pointing).note(note);
  return d;
}

Diagnostic plain(const Wording& w, Span at) {
  return make(w, std::string(w.message), std::string(w.pointing), std::string(w.note), at);
}

// A finding about one named thing, whose name fills the message only.
Diagnostic named(const Wording& w, std::string_view name, Span at) {
  return make(w, filled(w.message, name), std::string(w.pointing), std::string(w.note), at);
}

}  // namespace

std::span<const Wording> all() { return ALL; }

Diagnostic not_a_token(std::string_view text, Span at) {
  if (!text.empty() && text.front() == '"') return plain(UNCLOSED_STRING, at);
  return named(NOT_A_TOKEN, text, at);
}

Diagnostic malformed_line(std::string_view problem, Span at) {
  const Wording& w = MALFORMED_LINE;
  return make(w, std::string(w.message), filled(w.pointing, problem), std::string(w.note), at);
}

Diagnostic pragma_without_name(Span at) { return plain(PRAGMA_WITHOUT_NAME, at); }

Diagnostic redefined_directive(std::string_view name, Span at) {
  const Wording& w = REDEFINED_DIRECTIVE;
  return make(w, filled(w.message, name), std::string(w.pointing), filled(w.note, name), at);
}

Diagnostic stray_conditional(std::string_view directive, Span at) {
  return named(STRAY_CONDITIONAL, directive, at);
}

Diagnostic conditional_without_name(Span at) { return plain(CONDITIONAL_WITHOUT_NAME, at); }

Diagnostic conditional_expression(Span at) { return plain(CONDITIONAL_EXPRESSION, at); }

Diagnostic unclosed_conditional(Span at) { return plain(UNCLOSED_CONDITIONAL, at); }

Diagnostic undefined_macro(std::string_view name, Span at) {
  return named(UNDEFINED_MACRO, name, at);
}

Diagnostic recursive_macro(std::string_view name, Span at) {
  return named(RECURSIVE_MACRO, name, at);
}

Diagnostic missing_argument_list(std::string_view name, Span at) {
  return named(MISSING_ARGUMENT_LIST, name, at);
}

Diagnostic too_many_arguments(std::string_view name, uint64_t formals, uint64_t given, Span at) {
  const Wording& w = TOO_MANY_ARGUMENTS;
  return make(w, filled(w.message, name, formals, given), filled(w.pointing, given, formals),
              std::string(w.note), at);
}

Diagnostic missing_argument(std::string_view name, std::string_view formal, Span at) {
  const Wording& w = MISSING_ARGUMENT;
  return make(w, filled(w.message, name, formal), filled(w.pointing, formal), std::string(w.note),
              at);
}

Diagnostic unclosed_stringification(Span at) { return plain(UNCLOSED_STRINGIFICATION, at); }

Diagnostic paste_without_operand(Span at) { return plain(PASTE_WITHOUT_OPERAND, at); }

Diagnostic include_without_name(Span at) { return plain(INCLUDE_WITHOUT_NAME, at); }

Diagnostic include_not_found(std::string_view name, Span at) {
  return named(INCLUDE_NOT_FOUND, name, at);
}

Diagnostic include_cycle(std::string_view name, Span at) { return named(INCLUDE_CYCLE, name, at); }

Diagnostic include_too_deep(std::string_view name, Span at) {
  const Wording& w = INCLUDE_TOO_DEEP;
  return make(w, filled(w.message, name, INCLUDE_DEPTH_LIMIT),
              filled(w.pointing, INCLUDE_DEPTH_LIMIT), std::string(w.note), at);
}

Diagnostic unclosed_envelope(Span at) { return plain(UNCLOSED_ENVELOPE, at); }

Diagnostic expansion_too_large(uint64_t limit_mib, Span at) {
  return named(EXPANSION_TOO_LARGE, fmt::format("{}", limit_mib), at);
}

Diagnostic expansion_too_deep(uint64_t limit, Span at) {
  const Wording& w = EXPANSION_TOO_DEEP;
  return make(w, filled(w.message, limit), filled(w.pointing, limit), std::string(w.note), at);
}

}  // namespace vemra_preproc::diagnostics
