// Covergroups: the header with its coverage event, then coverage items
// (coverpoints, crosses, bins with their values and transition sets); the
// other items of a body are handed to the item and statement grammar.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/preprocessor.hpp"
#include "vemra_parse/verbatim.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::coverage {

using K = SyntaxKind;
using Tag = ParseContext::Tag;

namespace {

bool at_name(const Parser& p, uint32_t offset = 0) { return vemra_syntax::facts::is_name(p.nth(offset)); }

// Whether a COVERPOINT_KW or CROSS_KW comes before the first `{`, `;`, `=`
// or the end; anything else at an item's start is a statement.
bool at_coverpoint(const Parser& p) {
  for (uint32_t i = 0;; ++i) {
    switch (p.nth(i)) {
      case K::COVERPOINT_KW:
      case K::CROSS_KW: return true;
      case K::L_BRACE:
      case K::SEMICOLON:
      case K::EQ:
      case K::EOF_: return false;
      default: break;
    }
  }
}

// A parenthesised bins value is a transition set when `=>` or a repeat
// bracket stands anywhere inside it.
bool at_transitions(const Parser& p) {
  uint32_t end = p.past_group(0, K::L_PAREN, K::R_PAREN);
  for (uint32_t i = 1; i + 1 < end; ++i) {
    K k = p.nth(i);
    if (k == K::EQ_GT) return true;
    if (k == K::L_BRACK) {
      K next = p.nth(i + 1);
      if (next == K::STAR || next == K::MINUS_GT || next == K::EQ) return true;
    }
  }
  return false;
}

// A coverpoint or cross on the open marker, from its optional data type.
bool coverpoint(Parser& p, Marker& m, Bound bound) {
  if (!p.at(K::COVERPOINT_KW) && !p.at(K::CROSS_KW) && p.nth(1) != K::COLON) decl::data_type(p);
  if (at_name(p) && p.nth(1) == K::COLON) {
    p.bump();
    p.bump();
  }
  if (!p.at(K::COVERPOINT_KW) && !p.at(K::CROSS_KW)) return false;
  bool cross = p.at(K::CROSS_KW);
  p.bump();
  if (cross) {
    while (expr::binary(p, 0) && p.eat(K::COMMA)) {
    }
  } else {
    expr::binary(p, 0);
  }
  if (p.eat(K::IFF_KW)) stmt::condition(p);
  if (p.at(K::L_BRACE)) block(p, bound);
  else if (!decl::semicolon(p)) return false;
  p.complete(std::move(m), cross ? K::CROSS : K::COVERPOINT);
  return true;
}

// A bins declaration on the open marker.
bool bins(Parser& p, Marker& m) {
  p.eat(K::WILDCARD_KW);
  if (!p.at(K::BINS_KW) && !p.at(K::IGNORE_BINS_KW) && !p.at(K::ILLEGAL_BINS_KW)) return false;
  p.bump();
  if (!at_name(p)) return false;
  p.bump();
  if (p.eat(K::L_BRACK)) {
    expr::binary(p, 0);  // none in an empty array-of-bins bracket
    if (!p.eat(K::R_BRACK)) return false;
  }
  if (!p.eat(K::EQ)) return false;
  if (p.at(K::L_PAREN) && at_transitions(p)) {
    trans_set(p);
    while (p.at(K::COMMA) && p.nth(1) == K::L_PAREN) {
      p.bump();
      trans_set(p);
    }
  } else if (p.at(K::L_BRACE)) {
    expr::range_list(p, false);
    if (p.at(K::WITH_KW) && p.nth(1) == K::L_PAREN) expr::with_clause(p);
  } else if (p.eat(K::DEFAULT_KW)) {
    p.eat(K::SEQUENCE_KW);
  } else {
    expr::binary(p, 0);
    if (p.eat(K::MATCHES_KW)) expr::binary(p, 0);
  }
  // A macro usage may stand for the with or iff keyword, its condition
  // following as written or as its argument: `WITH (!enabled).
  if (p.at(K::TICK_IDENT) && preprocessor::any(p)) stmt::condition(p);
  if (p.eat(K::IFF_KW)) stmt::condition(p);
  if (!p.eat(K::SEMICOLON)) return false;
  p.complete(std::move(m), K::BINS);
  return true;
}

}  // namespace

bool covergroup(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  p.bump();
  p.eat(K::EXTENDS_KW);
  if (!at_name(p)) return p.fail(std::move(m), s);
  p.bump();
  if (p.at(K::L_PAREN)) item::port_list(p);
  if (p.at(K::WITH_KW) && p.nth(1) == K::FUNCTION_KW) {
    p.bump();
    p.bump();
    if (p.eat(K::IDENT) && p.at(K::L_PAREN)) item::port_list(p);
  } else if (p.eat(K::AT_AT)) {
    stmt::condition(p);
  } else if (p.at(K::AT)) {
    stmt::event_control(p);
  }
  if (!p.eat(K::SEMICOLON)) return p.fail(std::move(m), s);
  ParseContext saved = p.context;
  p.context.tag = Tag::CoverageItem;
  while (!p.stopped(bound) && !p.at(K::ENDGROUP_KW)) {
    uint32_t before = p.pos();
    item(p, bound);
    if (p.pos() == before) break;
  }
  p.context = saved;
  if (!p.eat(K::ENDGROUP_KW)) return p.fail(std::move(m), s);
  stmt::label(p);
  p.complete(std::move(m), K::COVERGROUP_DECL);
  return true;
}

bool item(Parser& p, Bound bound) {
  uint32_t before = p.pos();
  // Bins blocks nest coverage items inside coverage items, so the nesting
  // limit is checked here too, not only in `any`.
  if (verbatim::too_deep(p, bound)) return true;
  if (p.at(K::TICK_IDENT) && !preprocessor::continued(p) && preprocessor::any(p)) return true;
  if (p.at(K::FUNCTION_KW)) {
    item::item(p, bound);
    return p.pos() != before;
  }
  Snapshot s = p.snapshot();
  Marker m = p.start();
  expr::attributes(p);
  K k = p.current();
  bool done;
  if (k == K::BINS_KW || k == K::IGNORE_BINS_KW || k == K::ILLEGAL_BINS_KW || k == K::WILDCARD_KW) {
    done = bins(p, m);
  } else if (at_coverpoint(p)) {
    done = coverpoint(p, m, bound);
  } else {
    p.fail(std::move(m), s);
    stmt::statement(p, bound);
    return p.pos() != before;
  }
  if (done) return true;
  p.fail(std::move(m), s);
  verbatim::verbatim(p, false, bound);
  return p.pos() != before;
}

void block(Parser& p, Bound bound) {
  Marker m = p.start();
  uint32_t end = p.pos() + p.past_group(0, K::L_BRACE, K::R_BRACE) - 1;
  if (bound && *bound < end) end = *bound;
  p.bump();
  while (p.pos() < end && !p.at(K::EOF_) && !p.at_end()) {
    uint32_t before = p.pos();
    item(p, end);
    if (p.pos() == before) break;
  }
  p.eat(K::R_BRACE);
  p.complete(std::move(m), K::BINS_BLOCK);
}

void trans_set(Parser& p) {
  Marker m = p.start();
  p.bump();
  for (;;) {
    K k = p.current();
    if (k == K::R_PAREN || k == K::EOF_ || p.at_end()) break;
    if (k == K::L_BRACK) {
      p.bump();
      if (p.at(K::STAR) || p.at(K::MINUS_GT) || p.at(K::EQ)) p.bump();
      expr::binary(p, 0);
      if (p.eat(K::COLON)) expr::binary(p, 0);
      if (!p.eat(K::R_BRACK)) break;
    } else if (k == K::COMMA || k == K::EQ_GT) {
      p.bump();
    } else if (!expr::binary(p, 0)) {
      break;
    }
  }
  p.eat(K::R_PAREN);
  p.complete(std::move(m), K::TRANS_SET);
}

}  // namespace vemra_parse::coverage
