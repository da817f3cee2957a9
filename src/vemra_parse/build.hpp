// Tree building: the events of a parse and the complete token list
// of its input, trivia included, become the lossless syntax tree. Trivia on
// the same line after a token go to the node still open there; trivia on
// later lines go to the innermost node starting at the next token. No node
// lies deeper than 2048 levels.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "vemra_parse/event.hpp"
#include "vemra_parse/source.hpp"
#include "vemra_syntax/tree.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra_parse::build {

// The events are those `Events::take` gives: they are resolved on the way,
// which tombstones the forward parents in the list.

inline constexpr uint32_t MAX_DEPTH = 2048;

using Tree = vemra_tree::Tree<vemra_syntax::tree::SystemVerilog>;

struct Built {
  Tree tree;
  std::optional<vemra_text::diagnostic::Diagnostic> deep;  // the first node cut off too deep
  bool verbatim = false;                                   // some VERBATIM node was made
};

// A file's own tokens.
Built build(event::List& events, std::string_view text, std::span<const vemra_syntax::lexer::Token> tokens,
            vemra_text::span::SourceId id);

// The pieces of an expanded parse.
Built build(event::List& events, const std::vector<source::Piece>& pieces);

}  // namespace vemra_parse::build
