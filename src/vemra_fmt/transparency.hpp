// The formatter's safety net: a printed text may replace its input only when
// a compiler would read both alike. Both texts are lexed and scanned (nothing
// is expanded or read from disk) and compared on three counts:
//   - the same tokens apart from white space (comments, directive trivia,
//     line continuations and the closing EOF count as tokens);
//   - every directive takes the same tokens on both sides;
//   - every define directive reads the same, except for the white space in
//     front of its line continuations (outside macro strings and not after a
//     token paste), which alignment of the backslashes may change.
// The first difference found, in that order of checks, is reported at the
// input's token where it shows.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_preproc/directive.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_preproc/tokens.hpp"

namespace vemra_fmt::transparency {

// What a refused text changes.
enum class Difference : uint8_t {
  Tokens = 0,     // the tokens differ
  Directive = 1,  // a directive takes other tokens
  Define = 2,     // a define directive reads differently
};

// Why a printed text is refused.
struct Refusal {
  // Byte offset into the input text of the input's significant token where
  // the difference shows.
  uint32_t offset = 0;
  Difference kind = Difference::Tokens;

  // "formatting would change the tokens here", "formatting would change what
  // this directive covers" or "formatting would rewrite this `define". The
  // caller places it with the offset.
  std::string_view message() const;

  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// One of the two texts as the check sees it. Valid while the text and its
// tokens are.
struct Side {
  // The text's directives in order, from a scan against an empty macro
  // table. A directive takes the tokens of its `range`: to the end of its
  // line for define and text-taking directives, to the end of its operand
  // for the others.
  std::vector<vemra_preproc::directive::Directive> directives;
  // Per directive, the significant tokens (any kind but WHITESPACE) before
  // the first token of its range and before its end, so that its range maps
  // to counts that can be compared across texts whose white space differs.
  struct Bounds {
    uint32_t first = 0;
    uint32_t end = 0;
  };
  std::vector<Bounds> bounds;
  vemra_preproc::tokens::Input input;

  // The side of a lexed text.
  static Side of(const vemra_preproc::tokens::Input& input);

  // The index of significant token number n.
  uint32_t significant(uint32_t n) const;

  // The comparison text of a define directive over tokens [start, end): the
  // token texts without the white space in front of line continuations,
  // except inside a macro string or after a token paste. Empty for an empty
  // range.
  std::string define(uint32_t start, uint32_t end) const;
};

// Compares the input with its printed form; none when the printed text may
// replace the input. Owns everything it builds.
std::optional<Refusal> check(std::string_view before, std::string_view after);
// The same for an input already lexed as source `before` of `session`.
std::optional<Refusal> check(const vemra_preproc::session::Session& session, vemra_preproc::tokens::SourceId before,
                             std::string_view after);
// The same for an input already lexed and a printed text held in a string,
// which is lexed where it lies.
std::optional<Refusal> check(const vemra_preproc::tokens::Input& before, const std::string& after);

}  // namespace vemra_fmt::transparency

template <>
struct fmt::formatter<vemra_fmt::transparency::Refusal> : fmt::formatter<std::string_view> {
  template <typename Ctx>
  auto format(const vemra_fmt::transparency::Refusal& r, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(r.message(), ctx);
  }
};
