// The reserved words of IEEE 1800-2023. The lexer lexes them as identifiers and
// promotes them with one lookup here.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "vemra_syntax/kind.hpp"

namespace vemra_syntax::keyword {

struct Keyword {
  std::string_view text;
  SyntaxKind kind;
};

// The 248 rows, in the order of their texts (and of their kinds).
std::span<const Keyword> INDEX_1800_2023();

// The keyword with exactly this text (case-sensitive), or none. The table
// behind it is made at compile time.
std::optional<SyntaxKind> lookup(std::string_view text);

}  // namespace vemra_syntax::keyword
