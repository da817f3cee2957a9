// Text the formatter keeps as written: what the parser did not cover, what
// the author fenced off with the `vemra_fmt_skip` attribute, directives with
// their macro bodies, and any node the output gives line for line as the
// input wrote it, shifted by one amount.
#pragma once

#include "vemra_fmtcheck/text.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_fmtcheck::kept {

// Whether the node itself is kept as written by its kind or its attribute.
bool own(const vemra_syntax::tree::SyntaxNode& n);

// Whether a node of the output spans lines and stands as the input wrote it:
// the same tokens on each line, the same blanks between them, and every
// line after its first shifted by one common amount (its first line may
// start elsewhere, as a kept text continues wherever the layout places it).
bool shifted(const text::Text& in, const text::Text& out, const vemra_syntax::tree::SyntaxNode& n);

}  // namespace vemra_fmtcheck::kept
