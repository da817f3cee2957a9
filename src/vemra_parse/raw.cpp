/*
 * Builds the Shapes that a raw token source needs. For each macro usage, directive and conditional
 * region, keyed by the grammar position of its first token, it records how many grammar tokens
 * that construct covers. Grammar is a prefix count over token indices, so any token range becomes
 * a grammar-token count with one subtraction. shapes_of first walks the scan's items, then works
 * out each region's bracket and block balance from the last region back to the first, then records
 * each region's branch lengths. seeded runs the scan and the region search over the whole input
 * and attaches the result to a raw Tokens.
 */
#include "vemra_parse/raw.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace vemra_parse::source {

namespace {

using vemra_preproc::conditional::Region;
using vemra_preproc::directive::Directive;
using vemra_preproc::directive::DirectiveType;
using vemra_preproc::tokens::TokenSpan;
using K = SyntaxKind;

// Grammar-token positions over the file's token indices: before[t] is the
// number of grammar tokens among tokens 0 .. t-1, so every count is one
// subtraction.
struct Grammar {
  std::vector<uint32_t> before;
  const vemra_preproc::tokens::Input& input;

  explicit Grammar(const vemra_preproc::tokens::Input& in) : input(in) {
    // One more entry than there are tokens, so before[count] holds the total. Example: for kinds
    // ident, whitespace, ident, before starts 0, 1, 1, 2, and count(1, 3) = 2 − 1 = 1.
    before.resize(size_t{in.count()} + 1);
    uint32_t n = 0;
    for (uint32_t i = 0; i < in.count(); ++i) {
      before[i] = n;
      n += !vemra_syntax::kind::is_trivia(in.kind(i));
    }
    before[in.count()] = n;
  }

  // Grammar tokens whose token index lies in [a, b).
  uint32_t count(uint32_t a, uint32_t b) const {
    // Both ends are clamped to the token count, so a range that runs past the list is counted only
    // up to its end. An empty or reversed range counts 0.
    a = std::min<uint32_t>(a, input.count());
    b = std::min<uint32_t>(b, input.count());
    return b > a ? before[b] - before[a] : 0;
  }
  uint32_t count(const TokenSpan& s) const { return count(s.first, s.end); }
  // The grammar position of token index t, when t is a grammar token.
  std::optional<uint32_t> at(uint32_t t) const {
    if (t >= input.count() || vemra_syntax::kind::is_trivia(input.kind(t))) return std::nullopt;
    return before[t];
  }
};

// The eight balance counts: parentheses, brackets, braces, blocks, cases,
// forks, modules, generates.
using Counts = std::array<int32_t, 8>;

void count_token(Counts& c, K k, K previous) {
  switch (k) {
    case K::L_PAREN: ++c[0]; break;
    case K::R_PAREN: --c[0]; break;
    case K::L_BRACK: ++c[1]; break;
    case K::R_BRACK: --c[1]; break;
    case K::L_BRACE:
    case K::APOSTROPHE_L_BRACE: ++c[2]; break;
    case K::R_BRACE: --c[2]; break;
    case K::BEGIN_KW: ++c[3]; break;
    case K::END_KW: --c[3]; break;
    case K::CASE_KW:
    case K::CASEX_KW:
    case K::CASEZ_KW:
    case K::RANDCASE_KW: ++c[4]; break;
    case K::ENDCASE_KW: --c[4]; break;
    case K::FORK_KW:
      // A `fork` right after `disable` or `wait` does not open a fork block, so it is not counted.
      // Any join kind closes one.
      if (previous != K::DISABLE_KW && previous != K::WAIT_KW) ++c[5];
      break;
    case K::JOIN_KW:
    case K::JOIN_ANY_KW:
    case K::JOIN_NONE_KW: --c[5]; break;
    case K::MODULE_KW:
    case K::MACROMODULE_KW: ++c[6]; break;
    case K::ENDMODULE_KW: --c[6]; break;
    case K::GENERATE_KW: ++c[7]; break;
    case K::ENDGENERATE_KW: --c[7]; break;
    default: break;
  }
}

}  // namespace

Shapes shapes_of(const vemra_preproc::tokens::Input& input, const vemra_preproc::Scan& scan,
                 const std::vector<Region>& regions) {
  Grammar g(input);

  Shapes shapes;
  std::unordered_map<uint32_t, uint32_t> directive_end;  // token index -> end of its range
  for (const vemra_preproc::Item& item : scan.items) {
    if (const auto* usage = std::get_if<vemra_preproc::macros::Usage>(&item)) {
      // A usage or directive whose first token is trivia has no grammar position and is not
      // recorded.
      if (auto at = g.at(usage->range.first)) shapes.calls[*at] = g.count(usage->range);
      continue;
    }
    const Directive& d = std::get<Directive>(item);
    // The directive's end is kept even when it has no grammar position, so the balance walk can
    // still skip over all of its tokens.
    directive_end[d.range.first] = d.range.end;
    auto at = g.at(d.range.first);
    if (!at) continue;
    DirectiveShape shape;
    shape.len = g.count(d.range);
    shape.opens_region = d.kind == DirectiveType::Ifdef || d.kind == DirectiveType::Ifndef;
    if (const auto* def = std::get_if<vemra_preproc::directive::Define>(&d.operands)) {
      // Both counts are taken from the directive's first token. An empty body gives head ==
      // body_end and leaves `body` unset.
      uint32_t head = g.count(d.range.first, def->body.first);
      uint32_t body_end = g.count(d.range.first, def->body.end);
      if (head < body_end) shape.body = std::pair{head, body_end};
    }
    shapes.directives[*at] = shape;
  }

  // Balance: the last region first, so nested regions have their counts
  // before the branch holding them is walked.
  std::unordered_map<uint32_t, size_t> region_at;  // opening token -> region
  for (size_t r = 0; r < regions.size(); ++r) region_at[regions[r].range.first] = r;
  std::vector<Counts> own(regions.size(), Counts{});
  std::vector<bool> balanced(regions.size(), true);
  // Counting down from the size handles an empty list without underflow.
  for (size_t r = regions.size(); r-- > 0;) {
    const Region& region = regions[r];
    for (size_t b = 0; b < region.branches.size(); ++b) {
      const TokenSpan& body = region.branches[b].body;
      Counts c{};
      K previous = K::EOF_;
      for (uint32_t t = body.first; t < body.end;) {
        K k = input.kind(t);
        // Regions and directives start at backtick names only.
        if (k == K::TICK_IDENT) {
          // A nested region contributes only the counts of its own first branch (see the b == 0
          // case below), and is then skipped whole. The max guarantees that t always advances.
          if (auto nested = region_at.find(t); nested != region_at.end() && nested->second != r) {
            const Counts& n = own[nested->second];
            for (size_t i = 0; i < c.size(); ++i) c[i] += n[i];
            t = std::max(t + 1, regions[nested->second].range.end);
            continue;
          }
          // Any other directive line is skipped whole, so its operands, such as a define body that
          // contains `begin`, do not count toward the balance.
          if (auto d = directive_end.find(t); d != directive_end.end()) {
            t = std::max(t + 1, d->second);
            continue;
          }
        }
        // `previous` is updated only by counted tokens, so in `disable fork` the check still sees
        // `disable` across white space.
        if (!vemra_syntax::kind::is_trivia(k) && k != K::LINE_CONTINUATION) {
          count_token(c, k, previous);
          previous = k;
        }
        ++t;
      }
      if (b == 0) own[r] = c;
      // A region stays balanced only when every branch nets zero in all eight counts. A branch
      // holding a lone `begin` leaves c[3] = 1 and marks the region unbalanced.
      for (int32_t v : c) balanced[r] = balanced[r] && v == 0;
    }
  }

  for (size_t r = 0; r < regions.size(); ++r) {
    const Region& region = regions[r];
    auto at = g.at(region.range.first);
    if (!at) continue;
    RegionShape shape;
    for (const auto& b : region.branches) shape.branches.push_back(BranchShape{g.count(b.directive), g.count(b.body)});
    shape.len = g.count(region.range);
    shape.balanced = balanced[r];
    shapes.regions[*at] = std::move(shape);
  }
  return shapes;
}

Tokens seeded(const vemra_preproc::tokens::Input& input, vemra_preproc::macros::MacroTable table) {
  vemra_preproc::Scan scan = vemra_preproc::scan_seeded(input, std::move(table));
  auto regions = vemra_preproc::conditional::all_regions(input, input.span(0, input.count()));
  // The source is built with empty shapes, and the computed shapes are attached after it.
  Tokens t = Tokens::raw(input.text(), input.tokens(), input.id(), {});
  t.set_shapes(shapes_of(input, scan, regions));
  return t;
}

}  // namespace vemra_parse::source
