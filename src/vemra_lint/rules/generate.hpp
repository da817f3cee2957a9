// What the generate rules share with the other rule modules: a block's label
// and the construct that scopes a node.
#pragma once

#include <optional>

#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::generate {

// The label of a BLOCK: its own (`begin : name`), else the statement label
// around it (`name : begin`), else none. Only plain identifiers count.
std::optional<rule::SyntaxToken> label(const rule::SyntaxNode& block);

// The nearest strict ancestor that forms a scope: a design element, package,
// class, process, subroutine, clocking block, property, sequence, assertion,
// covergroup or constraint. Generate regions, blocks, loops and conditionals
// are passed through. None at the top of the file.
std::optional<rule::SyntaxNode> scope(const rule::SyntaxNode& node);

}  // namespace vemra_lint::rules::generate
