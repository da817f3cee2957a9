/*
 * Provides the bracket-skipping lookahead and the dispatcher that picks a grammar function from
 * the current context. Once the retry budget is spent or nesting is too deep, the dispatcher keeps
 * input verbatim instead of parsing it.
 */
#include "vemra_parse/parser.hpp"

#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse {

uint32_t Parser::past_group(uint32_t offset, SyntaxKind open, SyntaxKind close) const {
  SyntaxKind first = nth(offset);
  // When the opener is absent, the result is offset + 1. EOF falls through to the loop, which
  // returns `offset` itself on its first pass.
  if (first != open && first != SyntaxKind::EOF_) return offset + 1;
  int depth = 0;
  // Depth counts only `open`/`close`. For `(a(b))` it goes 1, 2, 1, 0, and the result is the index
  // just past the last `)`.
  for (uint32_t i = offset;; ++i) {
    SyntaxKind k = nth(i);
    if (k == open) {
      ++depth;
    } else if (k == close) {
      if (--depth == 0) return i + 1;
    } else if (k == SyntaxKind::EOF_) {
      // An unclosed group ends at EOF's own offset, so the scan stops at the end of the input.
      return i;
    }
  }
}

void any(Parser& p, Bound bound) {
  if (verbatim::too_deep(p, bound)) return;
  using Tag = ParseContext::Tag;
  if (p.retries_spent()) {
    const Tag t = p.context.tag;
    // The flag is true only for the three list-element contexts.
    verbatim::verbatim(p, t == Tag::PortElement || t == Tag::ParamPortElement || t == Tag::ListElement, bound);
    return;
  }
  switch (p.context.tag) {
    case Tag::StatementCaseItems:
    case Tag::GenerateCaseItems: stmt::case_item(p, bound); break;
    case Tag::Item: item::item(p, bound); break;
    case Tag::Statement: stmt::statement(p, bound); break;
    case Tag::ConstraintItem: constraint::item(p, bound); break;
    case Tag::PortElement:
    case Tag::ParamPortElement:
    case Tag::ListElement: item::element(p, bound); break;
    case Tag::CoverageItem: coverage::item(p, bound); break;
  }
}

}  // namespace vemra_parse
