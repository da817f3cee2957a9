#include "vemra_lint/rule.hpp"

#include <fmt/format.h>

#include "vemra_text/fatal.hpp"

namespace vemra_lint::rule {

namespace {

// The table's order is part of its contract: a rule's index is its place in
// every Config, and the listing prints the rows in order.
constexpr bool ordered() {
  for (size_t i = 1; i < RULES.size(); ++i) {
    const Rule& a = RULES[i - 1];
    const Rule& b = RULES[i];
    if (a.group > b.group || (a.group == b.group && !(a.name < b.name))) return false;
  }
  return true;
}
static_assert(ordered(), "rules.def is ordered by group, then by name");

// The design pass hands its rules no tree, so a design row has no kinds to list.
constexpr bool design_rows_list_no_kinds() {
  for (const Rule& r : RULES)
    if (r.check.kind == CheckKind::Design && !r.visits.empty()) return false;
  return true;
}
static_assert(design_rows_list_no_kinds());

bool trivia(SyntaxKind k) { return vemra_syntax::kind::is_trivia(k); }

}  // namespace

Gathered::Gathered(const SyntaxNode& root, std::span<const SyntaxKind> wanted) {
  slot_.fill(NONE);
  bool any_token = false;
  for (SyntaxKind k : wanted) {
    uint16_t& s = slot_[vemra_syntax::kind::raw(k)];
    if (s != NONE) continue;
    if (vemra_syntax::kind::is_token(k)) {
      s = static_cast<uint16_t>(tokens_.size());
      tokens_.emplace_back();
      any_token = true;
    } else {
      s = static_cast<uint16_t>(nodes_.size());
      nodes_.emplace_back();
    }
  }
  auto on_node = [&](const SyntaxNode& n) {
    if (uint16_t s = slot_[vemra_syntax::kind::raw(n.kind())]; s != NONE) nodes_[s].push_back(n);
  };
  // Only what a walk enters is kept, so neither walk steps through leave
  // events, and without token kinds the tokens are not visited at all.
  if (any_token) {
    root.each_entered(on_node, [&](const SyntaxToken& t) {
      if (uint16_t s = slot_[vemra_syntax::kind::raw(t.kind())]; s != NONE) tokens_[s].push_back(t);
    });
  } else if (!nodes_.empty()) {
    root.each_node(on_node);
  }
}

std::span<const SyntaxNode> Gathered::nodes(SyntaxKind k) const {
  uint16_t s = slot_[vemra_syntax::kind::raw(k)];
  if (s == NONE || vemra_syntax::kind::is_token(k)) return {};
  return nodes_[s];
}

std::span<const SyntaxToken> Gathered::tokens(SyntaxKind k) const {
  uint16_t s = slot_[vemra_syntax::kind::raw(k)];
  if (s == NONE || !vemra_syntax::kind::is_token(k)) return {};
  return tokens_[s];
}

namespace {

void check_listed(const Rule& rule, SyntaxKind k) {
  for (SyntaxKind v : rule.visits)
    if (v == k) return;
  vemra_text::fatal::internal_error(
      fmt::format("the rule {} looks at {}, which its row in the rule table does not list", rule.name, k));
}

}  // namespace

std::span<const SyntaxNode> Cx::nodes(SyntaxKind k) const {
  check_listed(rule, k);
  return gathered.nodes(k);
}

std::span<const SyntaxToken> Cx::tokens(SyntaxKind k) const {
  check_listed(rule, k);
  return gathered.tokens(k);
}

TextRange Cx::range(const SyntaxNode& node) {
  // Steps in from both ends, so the cost is the trivia at the edges, not
  // the size of the node.
  std::optional<SyntaxToken> first = node.first_token(), last = node.last_token();
  if (!first) return node.range();
  while (trivia(first->kind()) && !(*first == *last)) first = first->next_token();
  if (trivia(first->kind())) return node.range();
  while (trivia(last->kind())) last = last->prev_token();
  return {first->offset(), std::max(first->range().end, last->range().end)};
}

Diagnostic Cx::finding(std::string message, TextRange at) const {
  return Diagnostic(std::move(message), vemra_text::diagnostic::Code(rule.name), severity,
                    vemra_text::span::Span{tree.source, at.start, at.end});
}

}  // namespace vemra_lint::rule
