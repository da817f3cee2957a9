// The syntax tree of SystemVerilog: the lossless tree store over SyntaxKind.
// Every kind a tree hands back is read through the SystemVerilog marker, so a
// raw value that names no kind stops the program.
#pragma once

#include <cstdint>

#include "vemra_syntax/kind.hpp"
#include "vemra_tree/tree.hpp"

namespace vemra_syntax::tree {

struct SystemVerilog {
  using Kind = SyntaxKind;
  // "{} names no SyntaxKind" for LAST and above. Checked inline: every
  // kind a stage reads from a tree comes through here.
  static SyntaxKind kind_from_raw(uint16_t raw) {
    if (raw < kind::raw(SyntaxKind::LAST)) [[likely]]
      return static_cast<SyntaxKind>(raw);
    return kind::from_raw(raw);
  }
  static uint16_t kind_to_raw(SyntaxKind k) { return kind::raw(k); }
};
static_assert(vemra_tree::Language<SystemVerilog>);

// The owner of one tree; vemra_parse::tree::SyntaxTree is a parsed file.
using Tree = vemra_tree::Tree<SystemVerilog>;
using SyntaxNode = vemra_tree::Node<SystemVerilog>;
using SyntaxToken = vemra_tree::Token<SystemVerilog>;
using SyntaxElement = vemra_tree::Element<SystemVerilog>;
using Builder = vemra_tree::Builder<SystemVerilog>;
using Preorder = vemra_tree::Preorder<SystemVerilog>;
using PreorderWithTokens = vemra_tree::PreorderWithTokens<SystemVerilog>;
using vemra_tree::TextRange;
using vemra_tree::Walk;
using vemra_tree::WalkEvent;

}  // namespace vemra_syntax::tree
