// The constructs that carry properties and sequences: concurrent assertions,
// PROPERTY_SPEC nodes, property and sequence declarations, default
// disable and clocking blocks with their items.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse::property {

using K = SyntaxKind;
using Tag = ParseContext::Tag;

namespace {

// One action statement of an assertion.
void action(Parser& p, Bound bound) { any(p, bound); }

// A clocking item: directions, edges and skews, then the clock variables and
// `;`. Without its `;` the item alone becomes verbatim and the block goes on.
void clocking_item(Parser& p, Bound bound) {
  // The snapshot is taken before the marker exists, and it is what fail receives when the item has
  // no `;`, so verbatim then reads the item's tokens from that point.
  Snapshot s = p.snapshot();
  Marker m = p.start();
  p.eat(K::DEFAULT_KW);
  // Directions, edges and skews may come in any order and any number, for example `input #1step
  // posedge`. A `#` starts a skew, which is read as a delay control. The first other token ends
  // the loop.
  for (;;) {
    K k = p.current();
    if (k == K::INPUT_KW || k == K::OUTPUT_KW || k == K::INOUT_KW || k == K::POSEDGE_KW || k == K::NEGEDGE_KW ||
        k == K::EDGE_KW) {
      p.bump();
    } else if (k == K::HASH) {
      stmt::delay_control(p);
    } else {
      break;
    }
  }
  // The clock variables, each of which may take an `= expression` initialiser.
  decl::declarators(p, decl::Init::Expression);
  if (p.eat(K::SEMICOLON)) {
    p.complete(std::move(m), K::CLOCKING_ITEM);
    return;
  }
  p.fail(std::move(m), s);
  verbatim::verbatim(p, false, bound);
}

// Only a direction keyword, or `default` followed by `input` or `output`, starts a clocking item.
// Every other token in a clocking block goes to item::item.
bool at_clocking_item(const Parser& p) {
  K k = p.current(), k1 = p.nth(1);
  return k == K::INPUT_KW || k == K::OUTPUT_KW || k == K::INOUT_KW ||
         (k == K::DEFAULT_KW && (k1 == K::INPUT_KW || k1 == K::OUTPUT_KW));
}

}  // namespace

bool assertion(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  // Only `cover` takes a single action with no `else`. For every other keyword, the action and the
  // `else` action are each optional.
  bool cover = p.at(K::COVER_KW);
  p.bump();
  // A `property` or `sequence` after the keyword is optional and is consumed without further
  // check.
  if (p.at(K::PROPERTY_KW) || p.at(K::SEQUENCE_KW)) p.bump();
  if (!p.eat(K::L_PAREN)) return p.fail(std::move(m), s);
  property_spec(p);
  if (!p.eat(K::R_PAREN)) return p.fail(std::move(m), s);
  // The action statements are statements also where the assertion stands
  // among items.
  ParseContext saved = p.context;
  p.context.tag = Tag::Statement;
  if (cover) {
    action(p, bound);
  } else {
    // With `assert property (p) else $error;` the first action is skipped and only the `else`
    // branch is parsed.
    if (!p.at(K::ELSE_KW)) action(p, bound);
    if (p.eat(K::ELSE_KW)) action(p, bound);
  }
  // The saved context is restored so that the enclosing items keep their own tag after the
  // actions.
  p.context = saved;
  p.complete(std::move(m), K::CONCURRENT_ASSERTION);
  return true;
}

void property_spec(Parser& p) {
  Marker m = p.start();
  // The clock event and then `disable iff (cond)` are both optional and must come in this order. A
  // `disable` that is not followed by `iff` is left for property.
  if (p.at(K::AT)) stmt::event_control(p);
  if (p.at(K::DISABLE_KW) && p.nth(1) == K::IFF_KW) {
    p.bump();
    p.bump();
    stmt::condition(p);
  }
  property(p, 0);
  p.complete(std::move(m), K::PROPERTY_SPEC);
}

bool declaration_of(Parser& p, Marker m, const Snapshot& s) {
  bool is_property = p.at(K::PROPERTY_KW);
  K end = is_property ? K::ENDPROPERTY_KW : K::ENDSEQUENCE_KW;
  p.bump();
  if (!p.at(K::IDENT) && !p.at(K::ESCAPED_IDENT)) return p.fail(std::move(m), s);
  p.bump();
  if (p.at(K::L_PAREN)) item::port_list(p);
  if (!p.eat(K::SEMICOLON)) return p.fail(std::move(m), s);
  // Local declarations come first. The loop stops at the end keyword or at the end of input. A
  // declaration that fails or consumes nothing is rolled back and ends the loop, so its tokens are
  // read as the property_spec.
  while (!p.at(end) && !p.at(K::EOF_) && !p.at_end()) {
    Snapshot local = p.snapshot();
    if (!decl::declaration_at(p, p.start()) || p.pos() == local.pos) {
      p.rollback(local);
      break;
    }
  }
  property_spec(p);
  // The `;` after the body is optional.
  p.eat(K::SEMICOLON);
  if (!p.eat(end)) return p.fail(std::move(m), s);
  stmt::label(p);
  p.complete(std::move(m), is_property ? K::PROPERTY_DECL : K::SEQUENCE_DECL);
  return true;
}

bool default_disable(Parser& p, Marker m, const Snapshot& s) {
  p.bump();  // default
  p.bump();  // disable
  p.bump();  // iff
  expr::binary(p, 0);
  if (!p.eat(K::SEMICOLON)) return p.fail(std::move(m), s);
  p.complete(std::move(m), K::DEFAULT_DISABLE);
  return true;
}

bool clocking(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  if (p.at(K::GLOBAL_KW) || p.at(K::DEFAULT_KW)) p.bump();
  p.bump();  // clocking
  // The name is optional, so `default clocking;` and `default clocking name;` both complete here
  // as a CLOCKING_DECL with no event or items.
  if (p.at(K::IDENT) || p.at(K::ESCAPED_IDENT)) p.bump();
  if (p.eat(K::SEMICOLON)) {
    p.complete(std::move(m), K::CLOCKING_DECL);
    return true;
  }
  if (!p.at(K::AT)) return p.fail(std::move(m), s);
  stmt::event_control(p);
  if (!p.eat(K::SEMICOLON)) return p.fail(std::move(m), s);
  while (!p.stopped(bound) && !p.at(K::ENDCLOCKING_KW)) {
    uint32_t before = p.pos();
    if (at_clocking_item(p)) clocking_item(p, bound);
    else item::item(p, bound);
    // An item that consumes nothing ends the loop; without this check the loop would never end.
    if (p.pos() == before) break;
  }
  if (!p.eat(K::ENDCLOCKING_KW)) return p.fail(std::move(m), s);
  stmt::label(p);
  p.complete(std::move(m), K::CLOCKING_DECL);
  return true;
}

}  // namespace vemra_parse::property
