// The record of one problem found in the input, by any stage. Stages build
// these and return them with their results; nothing below the front end prints.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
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

// How findings at one place are ordered.
enum class Ties : uint8_t {
  // By code, byte by byte, a code that is a prefix of another first; equal
  // codes as they were made. A stage's own findings.
  Code,
  // As they were made: what several stages found, joined in stage order.
  Made,
};

// What sorting does with a repeat: a finding at the same place (start and
// end), with the same code and message, as the one kept just before it.
enum class Repeats : uint8_t { Keep, Drop };

// The one sort of findings, by every stage and by the front end. Sorts
// `items`, findings or records that stand for them, stably by the place
// `at(item)` gives (its source id as a number, then its start offset; the
// end is never a key), then as `ties` says; with Repeats::Drop, drops each
// repeat (of `finding(item)` at that place). Only neighbours are compared,
// so a repeat with another finding between stays. A finding is a large
// record: the sort orders positions, and each item moves once.
template <class T, class Finding, class At>
void sort(std::vector<T>& items, Finding finding, At at, Ties ties, Repeats repeats) {
  std::vector<uint32_t> order(items.size());
  std::iota(order.begin(), order.end(), uint32_t{0});
  std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    const Span a = at(items[x]), b = at(items[y]);
    if (a.source != b.source) return span::raw(a.source) < span::raw(b.source);
    if (a.start != b.start) return a.start < b.start;
    return ties == Ties::Code && finding(items[x]).code.text() < finding(items[y]).code.text();
  });
  std::vector<T> kept;
  kept.reserve(items.size());
  for (uint32_t i : order) {
    if (repeats == Repeats::Drop && !kept.empty()) {
      const Diagnostic &a = finding(kept.back()), &b = finding(items[i]);
      if (at(kept.back()) == at(items[i]) && a.code == b.code && a.message == b.message) continue;
    }
    kept.push_back(std::move(items[i]));
  }
  items = std::move(kept);
}

// A stage's findings, by their own primary spans, ties by code.
void sort(std::vector<Diagnostic>& list, Repeats repeats = Repeats::Keep);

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
