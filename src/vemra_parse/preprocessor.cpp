/*
 * Turns preprocessor constructs that the token source has already measured into nodes: macro calls
 * with argument lists, directives with an optional body, and conditional regions. `any` asks the
 * source what starts at the position and builds it. Region branches run the grammar under a bound
 * and a source limit. `continued` looks past a macro call to decide whether the next token extends
 * it as an operand.
 */
#include "vemra_parse/preprocessor.hpp"

#include <algorithm>

#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::preprocessor {

using K = SyntaxKind;

namespace {

void bump_n(Parser& p, uint32_t n) {
  for (uint32_t i = 0; i < n && !p.at_end() && !p.at(K::EOF_); ++i) p.bump();
}

void macro_call(Parser& p, uint32_t len) {
  Marker call = p.start();
  // The end is clamped so that a recorded call length cannot run past the tokens.
  uint32_t end = std::min(p.pos() + len, p.source.len());
  p.bump();
  if (p.pos() < end && p.at(K::L_PAREN)) {
    Marker list = p.start();
    p.bump();
    Marker arg = p.start();
    // Any open bracket raises the depth, so in `M(f(a,b), c)` only the second comma splits, giving
    // two MACRO_ARG nodes.
    int depth = 0;
    while (p.pos() < end && !p.at(K::EOF_)) {
      K k = p.current();
      if (k == K::L_PAREN || k == K::L_BRACK || k == K::L_BRACE || k == K::APOSTROPHE_L_BRACE) {
        ++depth;
      } else if (k == K::R_PAREN && depth == 0) {
        break;
      } else if (k == K::R_PAREN || k == K::R_BRACK || k == K::R_BRACE) {
        depth = std::max(depth - 1, 0);
      } else if (k == K::COMMA && depth == 0) {
        // Each top-level comma closes one argument and opens the next, so `M()` still holds one
        // empty MACRO_ARG.
        p.complete(std::move(arg), K::MACRO_ARG);
        p.bump();
        arg = p.start();
        continue;
      }
      p.bump();
    }
    p.complete(std::move(arg), K::MACRO_ARG);
    if (p.pos() < end && !p.at(K::EOF_)) p.bump();
    p.complete(std::move(list), K::MACRO_ARG_LIST);
  }
  p.complete(std::move(call), K::MACRO_CALL);
}

void directive(Parser& p, const source::DirectiveShape& shape) {
  Marker m = p.start();
  // With body {2,5} and len 6, two head tokens come first, then three in MACRO_BODY, then one
  // trailing token. Without a body, all six tokens are head.
  uint32_t head = shape.body ? shape.body->first : shape.len;
  uint32_t body_end = shape.body ? shape.body->second : shape.len;
  bump_n(p, head);
  if (head < body_end) {
    Marker body = p.start();
    bump_n(p, body_end - head);
    p.complete(std::move(body), K::MACRO_BODY);
  }
  if (shape.len > body_end) bump_n(p, shape.len - body_end);
  p.complete(std::move(m), K::DIRECTIVE);
}

void region(Parser& p, const source::RegionShape& shape) {
  Marker m = p.start();
  uint32_t taken = 0;
  for (const source::BranchShape& b : shape.branches) {
    Marker branch = p.start();
    bump_n(p, b.directive);
    // The bound and the narrowed source limit keep the grammar inside this branch's body. The
    // outer limit is restored afterwards.
    uint32_t bound = std::min(p.pos() + b.body, p.source.len());
    uint32_t outer_limit = p.source.limit();
    p.source.set_limit(std::min(bound, outer_limit));
    while (!p.stopped(bound)) {
      uint32_t before = p.pos();
      // Unbalanced branches try nested preprocessor constructs, then a declaration. Anything else
      // is kept verbatim.
      if (shape.balanced) {
        any(p, bound);
      } else if (verbatim::too_deep(p, bound)) {
      } else if (p.at(K::TICK_IDENT) && preprocessor::any(p)) {
      } else {
        Snapshot s = p.snapshot();
        Marker d = p.start();
        if (!decl::declaration_at(p, std::move(d))) {
          p.rollback(s);
          verbatim::verbatim(p, false, bound);
        }
      }
      // A pass that took nothing ends the branch rather than looping forever.
      if (p.pos() == before) break;
    }
    p.source.set_limit(outer_limit);
    p.complete(std::move(branch), K::CONDITIONAL_BRANCH);
    taken += b.directive + b.body;
  }
  // Tokens left over after the branches are taken into the region.
  if (shape.len > taken) bump_n(p, shape.len - taken);
  p.complete(std::move(m), K::CONDITIONAL_REGION);
}

}  // namespace

bool any(Parser& p) {
  if (std::optional<uint32_t> len = p.source.macro_call()) {
    macro_call(p, *len);
    return true;
  }
  if (const source::DirectiveShape* d = p.source.directive()) {
    if (d->opens_region) {
      if (const source::RegionShape* r = p.source.region()) {
        source::RegionShape shape = *r;  // a copy: the grammar below may look up others
        region(p, shape);
        return true;
      }
    }
    directive(p, *d);
    return true;
  }
  return false;
}

bool continued(Parser& p) {
  std::optional<uint32_t> len = p.source.macro_call();
  // False when no call starts here, or when the call reaches the end with nothing after it.
  if (!len || p.pos() + *len >= p.source.len()) return false;
  K k = p.nth(*len);
  if (vemra_syntax::facts::is_statement_assignment_operator(k)) return true;
  switch (k) {
    case K::L_BRACK:
    case K::DOT:
    case K::COLON_COLON: return true;
    // Arrows never continue a call, whatever binding power they might have.
    case K::MINUS_GT:
    case K::MINUS_GT_GT: return false;
    default: return expr::binding(k).has_value();
  }
}

}  // namespace vemra_parse::preprocessor
