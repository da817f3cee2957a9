// Text the formatter keeps as written: what the parser did not cover, what
// the author fenced off with the `vemra_fmt_skip` attribute, directives with
// their macro bodies, the kinds the formatter always prints as written, and
// any node the output gives line for line as the input wrote it, shifted by
// one amount.
#pragma once

#include <cstdint>

#include "vemra_fmtcheck/text.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_fmtcheck::kept {

// Whether the node itself is kept as written by its kind or its attribute.
bool own(const vemra_syntax::tree::SyntaxNode& n);

// Whether the node's own attributes hold `vemra_fmt_skip` (with or without
// a value); attributes deeper inside it do not count.
bool skipped(const vemra_syntax::tree::SyntaxNode& n);

// Whether the formatter prints every node of this kind as written, whatever
// it holds: no layout rule reads its inside, so its blanks stay as they are.
// A conditional branch counts only where no conditional region lays it out.
bool as_written(const vemra_syntax::tree::SyntaxNode& n);

// How many blocks (`begin`, `fork`) text the parser could not read (a
// VERBATIM node) opens and leaves open, less those it closes first, counted
// on from `open`: what the parser read after it stands inside those blocks
// up to where later such text closes them, at a depth no layout knows.
int32_t opened_blocks(const vemra_syntax::tree::SyntaxNode& verbatim, int32_t open);

// Whether a node of the output spans lines and stands as the input wrote it:
// the same tokens on each line, the same blanks between them, and every
// line after its first shifted by one common amount (its first line may
// start elsewhere, as a kept text continues wherever the layout places it).
bool shifted(const text::Text& in, const text::Text& out, const vemra_syntax::tree::SyntaxNode& n);

}  // namespace vemra_fmtcheck::kept
