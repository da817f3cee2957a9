// Constraint blocks and their items: expressions, implications, solve-before,
// soft, `disable soft` and `unique` constraints, nested sets, and the `if`
// and `foreach` forms, which reuse the statement grammar.
#include <algorithm>

#include "vemra_parse/grammar.hpp"
#include "vemra_parse/preprocessor.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse::constraint {

using K = SyntaxKind;
using Tag = ParseContext::Tag;

namespace {

// Implication and equivalence have left power 3; starting above it leaves
// `->` for the constraint grammar.
constexpr uint8_t ABOVE_IMPLICATION = 4;

// Braces holding nothing but macro usages, and followed by no operator: a
// set whose constraints the usages stand for, as in { `C(a[i]) }.
bool holds_only_usages(const Parser& p) {
  uint32_t i = 1;
  while (p.nth(i) == K::TICK_IDENT) {
    std::optional<uint32_t> len = p.source.macro_call(i);
    if (!len) return false;
    i += *len;
  }
  return i > 1 && p.nth(i) == K::R_BRACE && !expr::binding(p.nth(i + 1));
}

// A brace at the start of an item opens a nested constraint set when it is
// empty, holds a `;` or holds only macro usages; otherwise it is a
// concatenation.
bool at_nested_set(const Parser& p) {
  if (p.nth(1) == K::R_BRACE || holds_only_usages(p)) return true;
  uint32_t depth = 0;
  for (uint32_t i = 0;; ++i) {
    K k = p.nth(i);
    if (k == K::L_BRACE || k == K::APOSTROPHE_L_BRACE) {
      ++depth;
    } else if (k == K::R_BRACE) {
      if (--depth == 0) return false;
    } else if (k == K::SEMICOLON) {
      return true;
    } else if (k == K::EOF_) {
      return false;
    }
  }
}

// A list of expressions separated by `,`; empty when none starts here.
void expression_list(Parser& p) {
  while (expr::binary(p, 0) && p.eat(K::COMMA)) {
  }
}

// Ends the item with its `;`, or keeps the item's tokens as written.
void finish(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  if (!terminated(p, std::move(m), s)) verbatim::verbatim(p, false, bound);
}

void solve_before(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  p.bump();
  expression_list(p);
  if (p.eat(K::BEFORE_KW)) {
    expression_list(p);
    if (p.eat(K::SEMICOLON)) {
      p.complete(std::move(m), K::SOLVE_BEFORE);
      return;
    }
  }
  p.fail(std::move(m), s);
  verbatim::verbatim(p, false, bound);
}

void expression_item(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  if (!expr::binary(p, ABOVE_IMPLICATION)) {
    p.fail(std::move(m), s);
    verbatim::verbatim(p, false, bound);
    return;
  }
  if (p.eat(K::MINUS_GT)) {
    any(p, bound);
    p.complete(std::move(m), K::IMPLICATION);
    return;
  }
  if (p.at(K::LT_MINUS_GT)) {
    // An equivalence is one binary expression, parsed again as a whole.
    p.fail(std::move(m), s);
    Marker again = p.start();
    expr::binary(p, 0);
    finish(p, std::move(again), s, bound);
    return;
  }
  finish(p, std::move(m), s, bound);
}

}  // namespace

Completed block(Parser& p, Bound bound) {
  Marker m = p.start();
  // The items end at the closing brace (for an unclosed group, at the last
  // token before the end), so a fallback inside stops before it.
  uint32_t group = p.past_group(0, K::L_BRACE, K::R_BRACE);
  uint32_t inner = p.pos() + group - 1;
  inner = std::min(inner, p.source.len());
  if (bound) inner = std::min(inner, *bound);
  p.bump();
  ParseContext saved = p.context;
  p.context.tag = Tag::ConstraintItem;
  while (!p.stopped(inner)) {
    uint32_t before = p.pos();
    item(p, inner);
    if (p.pos() == before) break;
  }
  p.context = saved;
  p.eat(K::R_BRACE);
  return p.complete(std::move(m), K::CONSTRAINT_BLOCK);
}

void item(Parser& p, Bound bound) {
  if (verbatim::too_deep(p, bound)) return;
  if (p.at(K::TICK_IDENT) && !preprocessor::continued(p) && preprocessor::any(p)) return;
  Snapshot s = p.snapshot();
  Marker m = p.start();
  switch (p.current()) {
    case K::L_BRACE:
      if (!at_nested_set(p)) break;
      p.abandon(std::move(m));
      block(p, bound);
      return;
    case K::SEMICOLON: finish(p, std::move(m), s, bound); return;
    case K::DISABLE_KW:
      if (p.nth(1) != K::SOFT_KW) break;
      p.bump();
      p.bump();
      expr::binary(p, 0);
      finish(p, std::move(m), s, bound);
      return;
    case K::FOREACH_KW: stmt::foreach_stmt(p, std::move(m), bound); return;
    case K::IF_KW: stmt::if_stmt(p, std::move(m), bound); return;
    case K::SOFT_KW:
      p.bump();
      expr::binary(p, 0);
      finish(p, std::move(m), s, bound);
      return;
    case K::SOLVE_KW: solve_before(p, std::move(m), s, bound); return;
    case K::UNIQUE_KW:
      if (p.nth(1) != K::L_BRACE) break;
      p.bump();
      expr::range_list(p, false);
      finish(p, std::move(m), s, bound);
      return;
    default: break;
  }
  expression_item(p, std::move(m), s, bound);
}

bool terminated(Parser& p, Marker m, const Snapshot& s) {
  if (!p.eat(K::SEMICOLON)) return p.fail(std::move(m), s);
  p.complete(std::move(m), K::CONSTRAINT_EXPR);
  return true;
}

}  // namespace vemra_parse::constraint
