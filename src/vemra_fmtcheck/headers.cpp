// Broken headers: a statement never starts on the last line of the
// condition of its `if`, loop or assertion when that condition spans lines,
// where it would read as one more line of the condition.
#include <fmt/format.h>

#include <optional>

#include "vemra_fmtcheck/checks.hpp"

namespace vemra_fmtcheck::checks {

namespace {

using text::NONE;
using vemra_syntax::SyntaxKind;
using vemra_syntax::kind::KindSet;
using Element = vemra_syntax::tree::SyntaxElement;
using Node = vemra_syntax::tree::SyntaxNode;

const KindSet HEADED(SyntaxKind::IF_STMT, SyntaxKind::FOR_STMT, SyntaxKind::FOREACH_STMT, SyntaxKind::WHILE_STMT,
                     SyntaxKind::REPEAT_STMT, SyntaxKind::WAIT_STMT, SyntaxKind::IMMEDIATE_ASSERTION,
                     SyntaxKind::CONCURRENT_ASSERTION);
// What may follow a broken condition on its last line: a block opened
// there, or a statement that is only its semicolon.
const KindSet OPENING(SyntaxKind::BEGIN_KW, SyntaxKind::FORK_KW, SyntaxKind::L_BRACE, SyntaxKind::SEMICOLON);

// The first and the last token of a statement's condition; NONE when it has none.
std::pair<uint32_t, uint32_t> condition(const Text& t, const Node& n) {
  if (n.kind() == SyntaxKind::CONCURRENT_ASSERTION) {
    uint32_t open = NONE;
    for (const Element& e : n.children_with_tokens()) {
      if (e.kind() == SyntaxKind::L_PAREN && open == NONE) open = t.index_at(e.range().start);
      else if (e.kind() == SyntaxKind::R_PAREN && open != NONE) return {open, t.index_at(e.range().start)};
    }
    return {NONE, NONE};
  }
  for (const Node& c : n.children()) {
    if (c.kind() != SyntaxKind::PAREN_EXPR && c.kind() != SyntaxKind::FOREACH_HEADER) continue;
    const auto [first, last] = t.code_span(c);
    if (first == last) break;
    return {first, last - 1};
  }
  return {NONE, NONE};
}

// The token after the condition that starts the statement or the action,
// when it stands on the condition's last line and the condition spans lines.
uint32_t glued(const Text& t, const Node& n) {
  const auto [open, close] = condition(t, n);
  if (open == NONE || close == NONE || t.tok(open).line == t.tok(close).line) return NONE;
  const uint32_t end = t.span(n).second;
  uint32_t k = close + 1;
  while (k < end && t.tok(k).comment()) ++k;
  if (k >= end || t.tok(k).line != t.tok(close).line || OPENING.has(t.tok(k).kind)) return NONE;
  // An assertion's `else begin` opens its action there, as `begin` does.
  if (t.tok(k).kind == SyntaxKind::ELSE_KW) {
    uint32_t b = k + 1;
    while (b < end && t.tok(b).comment()) ++b;
    if (b < end && t.tok(b).line == t.tok(k).line && t.tok(b).kind == SyntaxKind::BEGIN_KW) return NONE;
  }
  return k;
}

}  // namespace

void broken_header(const Pair& pair) {
  pair.out.root().each_node([&](const Node& n) {
    if (!HEADED.has(n.kind())) return;
    const uint32_t k = glued(pair.out, n);
    if (k == NONE) return;
    // The same node of the input, as the author wrote it.
    const uint32_t first = pair.out.span(n).first;
    for (std::optional<Node> m = pair.in.tok(first).parent; m; m = m->parent()) {
      if (m->kind() == n.kind() && pair.in.span(*m) == pair.out.span(n)) {
        if (glued(pair.in, *m) == k) return;
        break;
      }
      if (pair.in.span(*m).first != first) break;
    }
    const text::Tok& t = pair.out.tok(k);
    pair.report(Property::BrokenHeader, t.line,
                fmt::format("`{}` starts on the last line of the condition above it",
                            pair.out.text().substr(t.start, t.end - t.start)));
  });
}

}  // namespace vemra_fmtcheck::checks
