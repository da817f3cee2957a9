// The record of one problem found in the input, by any stage. Stages build
// these and return them with their results; nothing below the front end prints.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "vemra_text/span.hpp"

namespace vemra_text::diagnostic {

using span::Span;

enum class Severity : uint8_t { Help, Note, Warning, Error };

std::string_view to_string(Severity s);

// The kind of problem: lower-case words joined by hyphens ("undefined-macro").
// Wraps a static text; a lint finding's code is its rule's name.
class Code {
 public:
  constexpr explicit Code(std::string_view text) : text_(text) {}
  constexpr std::string_view text() const { return text_; }
  friend constexpr bool operator==(const Code& a, const Code& b) { return a.text_ == b.text_; }

 private:
  std::string_view text_;
};

struct Label {
  Span span;
  std::string message;
  friend bool operator==(const Label&, const Label&) = default;
};

// Made in one chained expression: Diagnostic(message, code, severity, span)
// then any number of .pointing(), .label() and .note() calls.
struct Diagnostic {
  Severity severity;
  Code code;
  std::string message;
  Span span;
  std::optional<std::string> pointing_text;
  std::vector<Label> labels;
  std::vector<std::string> notes;

  Diagnostic(std::string message, Code code, Severity severity, Span span)
      : severity(severity), code(code), message(std::move(message)), span(span) {}

  Diagnostic&& note(std::string_view text) && {
    notes.emplace_back(text);
    return std::move(*this);
  }
  Diagnostic&& label(Span at, std::string_view text) && {
    labels.push_back({at, std::string(text)});
    return std::move(*this);
  }
  // Replaces any earlier pointing text.
  Diagnostic&& pointing(std::string_view text) && {
    pointing_text = std::string(text);
    return std::move(*this);
  }
  Diagnostic& note(std::string_view text) & {
    notes.emplace_back(text);
    return *this;
  }
  Diagnostic& label(Span at, std::string_view text) & {
    labels.push_back({at, std::string(text)});
    return *this;
  }
  Diagnostic& pointing(std::string_view text) & {
    pointing_text = std::string(text);
    return *this;
  }

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// The one order of a stage's findings: stably by primary span (source id,
// then start offset), then by code byte by byte, a code that is a prefix of
// another first. Findings with equal keys keep the order they were made in.
void sort(std::vector<Diagnostic>& list);

// The wording of one kind of finding, as a stage's table of findings holds
// it. "{}" in the texts are placeholders, filled in order.
struct Wording {
  Code code;
  Severity severity;
  std::string_view message;
  std::string_view pointing;
  std::string_view note;
};

// Builds diagnostics of the row W of a table (vemra_text/diagnostic_table.hpp
// expands a stage's table into its rows). Each text is filled from its own
// arguments; a text whose placeholders do not fit its arguments does not
// compile. A row whose pointing text or note is empty gives none.
template <const Wording& W>
struct Worded {
  template <class... A>
  static std::string message(const A&... args) {
    return fmt::format(W.message, args...);
  }
  template <class... A>
  static std::string pointing(const A&... args) {
    return fmt::format(W.pointing, args...);
  }
  template <class... A>
  static std::string note(const A&... args) {
    return fmt::format(W.note, args...);
  }

  // With the filled texts, the pointing text shown at `at` and the note.
  static Diagnostic at(Span at, std::string message, std::string pointing, std::string note) {
    Diagnostic d(std::move(message), W.code, W.severity, at);
    if (!W.pointing.empty()) d.pointing(pointing);
    if (!W.note.empty()) d.note(note);
    return d;
  }
  // For a row whose message alone takes arguments: `args` fill it.
  template <class... A>
  static Diagnostic filled(Span span, const A&... args) {
    return at(span, message(args...), pointing(), note());
  }
  // For a row whose texts take no arguments.
  static Diagnostic at(Span span) { return filled(span); }
};

}  // namespace vemra_text::diagnostic

// Code and Severity print as plain text; a requested width is ignored.
template <>
struct fmt::formatter<vemra_text::diagnostic::Severity> {
  constexpr auto parse(fmt::format_parse_context& ctx) {
    auto it = ctx.begin();
    while (it != ctx.end() && *it != '}') ++it;
    return it;
  }
  template <typename Ctx>
  auto format(vemra_text::diagnostic::Severity s, Ctx& ctx) const {
    auto t = vemra_text::diagnostic::to_string(s);
    return std::copy(t.begin(), t.end(), ctx.out());
  }
};

template <>
struct fmt::formatter<vemra_text::diagnostic::Code> {
  constexpr auto parse(fmt::format_parse_context& ctx) {
    auto it = ctx.begin();
    while (it != ctx.end() && *it != '}') ++it;
    return it;
  }
  template <typename Ctx>
  auto format(vemra_text::diagnostic::Code c, Ctx& ctx) const {
    auto t = c.text();
    return std::copy(t.begin(), t.end(), ctx.out());
  }
};
