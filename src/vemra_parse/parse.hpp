// The parser as the rest of the system sees it: a file as written (its
// directives, macro usages and conditional regions become nodes) or as
// preprocessed, into a lossless syntax tree, with the parse diagnostics and
// the map from tree offsets back to source spans. Parsing never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "vemra_parse/source.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_preproc/macros.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_syntax/tree.hpp"
#include "vemra_text/diagnostic.hpp"
#include "vemra_text/origins.hpp"

namespace vemra_parse {

using Lang = vemra_syntax::tree::SystemVerilog;
using Tree = vemra_tree::Tree<Lang>;
using Node = vemra_tree::Node<Lang>;
using Token = vemra_tree::Token<Lang>;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::span::SourceId;
using vemra_text::span::Span;

// How tree offsets map back to source spans: a whole file, or one pair
// (tree offset, span) per piece with a span, ascending.
struct SpanMap {
  std::optional<SourceId> whole;
  std::vector<std::pair<uint32_t, Span>> pieces;
};

struct Parsed {
  Tree tree;  // owns the nodes; `root()` is the SOURCE_FILE node
  std::vector<Diagnostic> diagnostics;
  SpanMap spans;
  // Whether the tree may hold a VERBATIM node; when not, nothing is left
  // unparsed and the walk for it is skipped.
  bool verbatim = true;
  // Whether the tree may hold a directive or a macro usage token
  // (DIRECTIVE_TRIVIA, TICK_IDENT); when not, the scans for them are skipped.
  bool directives = true;

  Node root() const { return tree.root(); }
  // The source span of a token of the tree; none for separator text.
  std::optional<Span> span(const Token& token) const;
  // One not-parsed warning per verbatim run no diagnostic already points at.
  std::vector<Diagnostic> unparsed() const;
};

// A file as written, from the session's tokens of it, its directives scanned
// against `seed`.
Parsed parse(const vemra_preproc::session::Session& session, SourceId file, vemra_preproc::macros::MacroTable seed);

// The preprocessor's output for a file: what a compiler reads. The tree's
// text is the expanded tokens rendered back to text.
Parsed parse_expanded(const vemra_text::origins::Origins& origins,
                      const std::vector<vemra_preproc::expand::ExpandedToken>& tokens);

// The same over pieces already cut; the tree copies their text.
Parsed parse_pieces(const std::vector<source::Piece>& pieces);

}  // namespace vemra_parse
