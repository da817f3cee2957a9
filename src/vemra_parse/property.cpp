// Properties, sequences, assertions and clocking blocks. Until that grammar
// lands, only the test for a concurrent assertion is here.
#include "vemra_parse/grammar.hpp"

namespace vemra_parse::property {

using K = SyntaxKind;

bool is_concurrent(const Parser& p, uint32_t offset) {
  K k = p.nth(offset), next = p.nth(offset + 1);
  switch (k) {
    case K::ASSERT_KW: case K::ASSUME_KW: case K::COVER_KW: case K::RESTRICT_KW:
      return next == K::PROPERTY_KW || next == K::SEQUENCE_KW;
    case K::EXPECT_KW: return next == K::L_PAREN;
    default: return false;
  }
}

bool clocking(Parser& p, Marker m, const Snapshot& s, Bound) { return p.fail(std::move(m), s); }

bool default_disable(Parser& p, Marker m, const Snapshot& s) { return p.fail(std::move(m), s); }

bool declaration_of(Parser& p, Marker m, const Snapshot& s) { return p.fail(std::move(m), s); }

}  // namespace vemra_parse::property
