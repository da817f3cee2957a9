// Statements. Until the statement grammar lands, statements are kept as
// verbatim runs; only the end label is parsed.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse::stmt {

using K = SyntaxKind;

void statement(Parser& p, Bound bound) { verbatim::verbatim(p, false, bound); }

bool statement_at(Parser& p, Marker m, const Snapshot& s, Bound) { return p.fail(std::move(m), s); }

void case_item(Parser& p, Bound bound) { verbatim::verbatim(p, false, bound); }

bool is_immediate(const Parser&, uint32_t) { return false; }

void label(Parser& p) {
  K after = p.nth(1);
  if (p.at(K::COLON) && (after == K::IDENT || after == K::ESCAPED_IDENT || after == K::NEW_KW)) {
    p.bump();
    p.bump();
  }
}

void timing_control(Parser&) {}

bool assignment(Parser&) { return false; }

}  // namespace vemra_parse::stmt
