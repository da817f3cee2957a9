// Places in texts: the id of a text view, a byte span inside it, and the
// line and column shown to users.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <fmt/format.h>

namespace vemra_text::span {

// One view of a loaded text: its plain view, or the text seen through one
// macro expansion. Indexes the views of an origins table.
enum class SourceId : uint32_t {};

constexpr uint32_t raw(SourceId id) { return static_cast<uint32_t>(id); }

// A half-open byte range [start, end) in one view.
struct Span {
  SourceId source{};
  uint32_t start = 0;
  uint32_t end = 0;

  constexpr uint32_t len() const { return end - start; }
  constexpr bool empty() const { return start == end; }
  friend constexpr bool operator==(const Span&, const Span&) = default;
};

// 1-based line, 1-based column counted in characters; shown as "line:col".
struct LineCol {
  uint32_t line = 1;
  uint32_t col = 1;

  friend constexpr bool operator==(const LineCol&, const LineCol&) = default;
  std::string to_string() const;
};

}  // namespace vemra_text::span

template <>
struct std::hash<vemra_text::span::Span> {
  size_t operator()(const vemra_text::span::Span& s) const noexcept {
    uint64_t a = (uint64_t{vemra_text::span::raw(s.source)} << 32) ^ s.start;
    return std::hash<uint64_t>{}(a * 0x9E3779B97F4A7C15ull ^ s.end);
  }
};

template <>
struct fmt::formatter<vemra_text::span::LineCol> : fmt::formatter<std::string_view> {
  template <typename Ctx>
  auto format(const vemra_text::span::LineCol& lc, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}:{}", lc.line, lc.col);
  }
};
