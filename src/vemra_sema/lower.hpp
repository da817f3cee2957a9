// Lowering: the syntax tree of one file's expanded tokens into that file's
// Hir. Lowering reads only the parse result, reports nothing and cannot
// fail: a construct it does not take apart becomes an opaque record holding
// every identifier written inside it, and a missing piece is left out.
//
// The work is done by `Lower`, the context of one call (lower/context.hpp):
// the file and its definitions here, members, generate constructs,
// instances and imports in lower/member.cpp, data types in lower/type.cpp,
// declarations, ports and subroutines in lower/decl.cpp, procedural code in
// lower/body.cpp and expressions in lower/expr.cpp.
//
// Recursion follows the tree's nesting, which the parser bounds; callers run
// it on a thread with the deep stack the driver gives its workers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vemra_parse/parse.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_sema::lower {

using vemra_syntax::tree::SyntaxNode;
using vemra_syntax::tree::SyntaxToken;
using vemra_text::span::Span;

// The include and implicit-net directives left in the expanded text, by
// tree offset.
struct Directives {
  std::vector<uint32_t> includes;                   // every "`include" token
  std::vector<std::pair<uint32_t, bool>> switches;  // "`default_nettype" and "`resetall": implicit nets after it
  // Where the text is not fully known, in order: an include left in the
  // expanded text (its file was not read) and a macro usage left in it (the
  // macro is not defined).
  std::vector<SyntaxToken> unknown;
};

// The directive scan: one walk over the tree's tokens.
Directives directives(const SyntaxNode& root);

// Lowers the whole file.
hir::Hir lower(const vemra_parse::Parsed& parsed);

// The model of a file left out of the design: its file scope holds only the
// names of the definitions and packages it declares, kept as names (LeftOut)
// placed `at`, so that what they hold is undecided.
hir::Hir left_out(std::span<const std::string> declared, Span at);

// The label written after a block's keyword (begin : name), if any.
std::optional<SyntaxToken> block_label(const SyntaxNode& block);

}  // namespace vemra_sema::lower
