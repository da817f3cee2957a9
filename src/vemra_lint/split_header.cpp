#include "vemra_lint/split_header.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "vemra_syntax/ast.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_lint::split_header {

namespace {

using rule::SyntaxNode;
using rule::SyntaxToken;
using rule::TextRange;
using vemra_syntax::SyntaxKind;
namespace ast = vemra_syntax::ast;

constexpr vemra_syntax::kind::KindSet PROCESS_KEYWORDS{SyntaxKind::ALWAYS_KW,    SyntaxKind::ALWAYS_COMB_KW,
                                                       SyntaxKind::ALWAYS_FF_KW, SyntaxKind::ALWAYS_LATCH_KW,
                                                       SyntaxKind::INITIAL_KW,   SyntaxKind::FINAL_KW};

template <typename F>
void each_token(const SyntaxNode& n, F&& f) {
  const std::optional<SyntaxToken> last = n.last_token();
  for (std::optional<SyntaxToken> t = n.first_token(); t; t = t->next_token()) {
    f(*t);
    if (*t == *last) break;
  }
}

// A branch kept as written that opens a process and leaves blocks open:
// its last process keyword, the one of the process left open, and how many
// more `begin`s than `end`s it holds.
struct Opened {
  std::optional<SyntaxToken> keyword;
  int32_t depth = 0;
};

Opened opened(const SyntaxNode& branch) {
  Opened out;
  for (const SyntaxNode& v : branch.children()) {
    if (v.kind() != SyntaxKind::VERBATIM) continue;
    each_token(v, [&](const SyntaxToken& t) {
      if (PROCESS_KEYWORDS.has(t.kind())) out.keyword = t;
      if (t.kind() == SyntaxKind::BEGIN_KW) ++out.depth;
      else if (t.kind() == SyntaxKind::END_KW) --out.depth;
    });
  }
  if (!out.keyword) out.depth = 0;
  return out;
}

// The keyword of a process that ends a branch without its statement.
std::optional<SyntaxToken> headless(const SyntaxNode& branch) {
  const std::optional<SyntaxNode> last = branch.last_child();
  if (!last || last->kind() != SyntaxKind::PROCEDURAL_BLOCK) return std::nullopt;
  const auto process = *ast::ProceduralBlock::cast(*last);
  std::optional<SyntaxNode> body;
  if (auto item = process.body()) body = item->syntax();
  if (body && body->kind() == SyntaxKind::TIMING_STMT) {
    const SyntaxNode timing = *body;
    body.reset();
    if (auto item = ast::TimingStmt::cast(timing)->body()) body = item->syntax();
  }
  if (body && (body->kind() != SyntaxKind::VERBATIM || vemra_syntax::facts::first_significant(*body)))
    return std::nullopt;
  return process.keyword();
}

// Whether a `begin` or `end` is the text of a later branch of a region
// inside `outer`: such branches stand in for the first, whose blocks alone
// are counted.
bool alternative(const SyntaxToken& t, const SyntaxNode& outer) {
  for (std::optional<SyntaxNode> a = t.parent(); a && !(*a == outer); a = a->parent())
    if (a->kind() == SyntaxKind::CONDITIONAL_BRANCH) {
      const std::optional<SyntaxNode> before = a->prev_sibling();
      if (before && before->kind() == SyntaxKind::CONDITIONAL_BRANCH) return true;
    }
  return false;
}

// The end of the body after a region whose branches leave `depth` blocks
// open: the `end` that closes them, else the end of the design element
// (or file) around the region, or the next split header before it, as
// processes do not nest: so each token is walked once however many bodies
// their `end`s leave open.
uint32_t body_end(const SyntaxNode& region, int32_t depth, uint32_t next) {
  SyntaxNode outer = region;
  while (auto up = outer.parent()) {
    outer = *up;
    if (vemra_syntax::facts::DESIGN_ELEMENTS.has(outer.kind())) break;
  }
  const uint32_t bound = std::min(outer.range().end, next);
  const std::optional<SyntaxToken> last = region.last_token();
  for (std::optional<SyntaxToken> t = last ? last->next_token() : std::nullopt; t && t->range().start < bound;
       t = t->next_token()) {
    if (t->kind() != SyntaxKind::BEGIN_KW && t->kind() != SyntaxKind::END_KW) continue;
    if (alternative(*t, outer)) continue;
    depth += t->kind() == SyntaxKind::BEGIN_KW ? 1 : -1;
    if (depth == 0) return t->range().end;
  }
  return bound;
}

std::string directive_of(const SyntaxNode& branch) {
  std::string out;
  for (const auto& e : branch.children_with_tokens()) {
    const auto t = e.as_token();
    if (!t) continue;
    if (vemra_syntax::kind::is_trivia(t->kind())) continue;
    if (!out.empty()) out += ' ';
    out += t->text();
  }
  return out;
}

}  // namespace

std::vector<Split> find(std::span<const SyntaxNode> regions) {
  struct Found {
    SyntaxNode region;
    SyntaxNode first;  // its first branch
    SyntaxToken keyword;
    int32_t depth;  // the blocks its branches leave open; 0 for processes without a statement
  };
  std::vector<Found> found;
  for (const SyntaxNode& region : regions) {
    std::optional<SyntaxNode> first;
    std::optional<SyntaxToken> keyword;
    int32_t depth = 0;
    size_t branches = 0, open = 0, bare = 0;
    for (const SyntaxNode& branch : region.children()) {
      if (branch.kind() != SyntaxKind::CONDITIONAL_BRANCH) continue;
      ++branches;
      if (!first) first = branch;
      const Opened o = opened(branch);
      std::optional<SyntaxToken> k = o.keyword;
      if (o.depth > 0) {
        ++open;
        depth = std::max(depth, o.depth);
      } else if ((k = headless(branch))) {
        ++bare;
      }
      if (!keyword) keyword = k;
    }
    if (branches >= 2 && (open == branches || bare == branches)) found.push_back({region, *first, *keyword, depth});
  }

  std::vector<Split> out;
  for (size_t i = 0; i < found.size(); ++i) {
    const Found& f = found[i];
    const uint32_t start = rule::Cx::range(f.region).start;
    uint32_t end = 0;
    if (f.depth > 0) {
      // Regions come in preorder: the next one that starts after this one.
      uint32_t next = UINT32_MAX;
      for (size_t j = i + 1; j < found.size() && next == UINT32_MAX; ++j)
        if (found[j].region.range().start >= f.region.range().end) next = found[j].region.range().start;
      end = body_end(f.region, f.depth, next);
    } else if (std::optional<SyntaxNode> body = f.region.next_sibling()) {
      end = rule::Cx::range(*body).end;
    } else {
      continue;
    }
    out.push_back({f.keyword.range(), std::string(f.keyword.text()), directive_of(f.first), {start, end}});
  }
  return out;
}

Covered::Covered(std::span<const Split> splits) {
  for (const Split& s : splits) ranges_.push_back(s.extent);
  std::sort(ranges_.begin(), ranges_.end(), [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
  size_t kept = 0;
  for (const TextRange& r : ranges_) {
    if (kept > 0 && r.start <= ranges_[kept - 1].end) ranges_[kept - 1].end = std::max(ranges_[kept - 1].end, r.end);
    else ranges_[kept++] = r;
  }
  ranges_.resize(kept);
}

bool Covered::covers(uint32_t offset) const {
  auto after = std::upper_bound(ranges_.begin(), ranges_.end(), offset,
                                [](uint32_t o, const TextRange& r) { return o < r.start; });
  return after != ranges_.begin() && offset < std::prev(after)->end;
}

bool asks_placement(size_t rule) {
  static constexpr std::array PLACED = {
      rule::index_of("disable-statement"),    rule::index_of("forbid-wildcard-connection"),
      rule::index_of("generate-label"),       rule::index_of("generate-label-prefix"),
      rule::index_of("instance-name-style"),  rule::index_of("module-begin-block"),
      rule::index_of("module-parameter"),     rule::index_of("module-port"),
      rule::index_of("v2001-generate-begin"), rule::index_of("variable-initializer"),
  };
  return std::find(PLACED.begin(), PLACED.end(), rule) != PLACED.end();
}

}  // namespace vemra_lint::split_header
