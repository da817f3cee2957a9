// Text kept as written: the source of a node cut into a Verbatim block that
// the printer can move as a whole. Its later lines lose their indentation
// (kept as a number, so the block keeps its inner shape wherever it lands),
// as do the later lines of a block comment that end as the file's first line
// does (it moves with the block, as where the layout places a comment),
// except the lines inside any other token that spans lines and the lines
// after a line continuation, which stay byte for byte. No token changes: only white space
// at line starts, at line ends and in front of a define's line continuations
// is dropped, the last so that the printer can line the backslashes up.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_fmt::verbatim {

using vemra_syntax::tree::SyntaxNode;
using vemra_syntax::tree::TextRange;

// A node's text as a block, and the bytes of the source it covers: from its
// first significant token to its last one or to the last trailing comment
// taken in.
struct Cut {
  doc::Verbatim verbatim;
  TextRange range;
};

// Cuts `node`, a node of the tree over `text` (the whole file). From the
// node's first significant token (any kind but white space, comments and
// directive trivia) to its last, then the comments that follow on the same
// line, as long as each that directly follows code or a taken comment ends
// by `limit` (a comment after white space, or after a line continuation that
// ends the node, is not held to it; 0 takes none). The block's `column` and
// `indent` are measured in its source line, tabs to the next multiple of 8.
// The continuations of a "`define" line are recorded for lining up only when
// none of them lies inside a macro string or right after a line comment or
// a token paste. None when the node holds no significant token. Offsets off
// character boundaries are broken invariants.
// `lines`, when given, measures the block's place in its source line
// (resuming where its last measure ended, for a layout that cuts many nodes
// of one long line).
std::optional<Cut> verbatim(const SyntaxNode& node, std::string_view text, uint32_t limit,
                            width::Lines* lines = nullptr);

}  // namespace vemra_fmt::verbatim
