#include "vemra_preproc/scan.hpp"

#include <algorithm>

namespace vemra_preproc {

using vemra_syntax::SyntaxKind;

Scan scan_seeded(const tokens::Input& input, macros::MacroTable seed) {
  Scan out{{}, std::move(seed)};
  const uint32_t count = input.count();
  std::span<const tokens::Token> toks = input.tokens();
  // Every item starts at a backtick name: counting them first sizes the list
  // once instead of regrowing (and recopying) it as it fills.
  size_t names = 0;
  for (const tokens::Token& t : toks) names += t.kind == SyntaxKind::TICK_IDENT;
  out.items.reserve(names);
  for (uint32_t i = 0; i < count;) {
    if (toks[i].kind != SyntaxKind::TICK_IDENT) {
      ++i;
      continue;
    }
    uint32_t end;
    if (auto kind = directive::lookup(input.text(i))) {
      directive::Directive d = directive::parse(*kind, input, i);
      out.macros.apply(input, d);
      end = d.range.end;
      out.items.emplace_back(std::move(d));
    } else {
      macros::Usage u = macros::parse(input, i, count, out.macros);
      end = u.range.end;
      out.items.emplace_back(std::move(u));
    }
    i = std::max(i + 1, end);
  }
  return out;
}

}  // namespace vemra_preproc
