// The properties of lists: no staircase, one comma style per list. A list's
// commas are the comma tokens it holds, those of the conditional regions
// inside it included; its entries are what stands between its brackets and
// commas.
#include <fmt/format.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "vemra_fmtcheck/checks.hpp"

namespace vemra_fmtcheck::checks {

namespace {

using text::NONE;
using text::Tok;
using vemra_syntax::SyntaxKind;
using vemra_syntax::kind::KindSet;
using Element = vemra_syntax::tree::SyntaxElement;
using Node = vemra_syntax::tree::SyntaxNode;

// Bracketed lists: the ones whose entries are checked.
const KindSet BRACKETED(SyntaxKind::ARG_LIST, SyntaxKind::PORT_LIST, SyntaxKind::PARAM_PORT_LIST,
                        SyntaxKind::MACRO_ARG_LIST, SyntaxKind::CONCAT_EXPR, SyntaxKind::ASSIGNMENT_PATTERN,
                        SyntaxKind::ENUM_TYPE);
const KindSet OPENERS(SyntaxKind::L_PAREN, SyntaxKind::L_BRACE, SyntaxKind::APOSTROPHE_L_BRACE);
const KindSet CLOSERS(SyntaxKind::R_PAREN, SyntaxKind::R_BRACE);
const KindSet CONDITIONAL(SyntaxKind::CONDITIONAL_REGION, SyntaxKind::CONDITIONAL_BRANCH);

// The list a comma separates: its parent, through conditional regions.
Node owner(const Tok& comma) {
  Node n = comma.parent;
  while (CONDITIONAL.has(n.kind()) && n.parent()) n = *n.parent();
  return n;
}

// The code tokens of one entry, [first, last]; first == NONE for an empty entry.
struct Entry {
  uint32_t first = NONE, last = NONE;
};

struct List {
  std::vector<Entry> entries;
};

// The entries of a bracketed list; none when it holds a conditional region
// or a directive, whose entries the checker does not follow.
std::optional<List> entries(const Text& t, const Node& list) {
  List l;
  bool open = false;
  Entry cur;
  auto flush = [&] {
    l.entries.push_back(cur);
    cur = {};
  };
  auto add = [&](uint32_t first, uint32_t last) {
    for (uint32_t k = first; k < last; ++k) {
      if (t.tok(k).comment()) continue;
      if (cur.first == NONE) cur.first = k;
      cur.last = k;
    }
  };
  for (const Element& e : list.children_with_tokens()) {
    const SyntaxKind k = e.kind();
    if (vemra_syntax::kind::is_trivia(k)) continue;
    if (CONDITIONAL.has(k) || k == SyntaxKind::DIRECTIVE || k == SyntaxKind::VERBATIM) return std::nullopt;
    if (!open) {
      open = OPENERS.has(k);
      continue;
    }
    if (CLOSERS.has(k)) break;
    if (k == SyntaxKind::COMMA) {
      flush();
    } else if (auto n = e.as_node()) {
      const auto [first, last] = t.span(*n);
      add(first, last);
    } else {
      const uint32_t i = t.index_at(e.range().start);
      if (i != NONE) add(i, i + 1);
    }
  }
  if (!open) return std::nullopt;
  flush();
  return l;
}

// The last line an entry reaches.
uint32_t end_line(const Text& t, const Entry& e) { return t.tok(e.last).last_line; }

// Whether a later entry begins on the line where the entry before it ends,
// that entry broken between its tokens (a string or a comment that spans
// lines is one atom: what follows it continues its last line).
bool stairs(const Text& t, const Entry& a, const Entry& b) {
  return t.tok(a.first).line < t.tok(a.last).line && t.tok(b.first).line == end_line(t, a);
}

void staircase(const Pair& pair, const List& out, const List& in) {
  const Entry* prev = nullptr;
  const Entry* in_prev = nullptr;
  for (size_t i = 0; i < out.entries.size(); ++i) {
    const Entry& e = out.entries[i];
    if (e.first == NONE) continue;
    if (prev && stairs(pair.out, *prev, e) && !stairs(pair.in, *in_prev, in.entries[i])) {
      pair.report(Property::Staircase, pair.out.tok(e.first).line,
                  "an entry starts on the line where the broken entry before it ends");
    }
    prev = &e;
    in_prev = &in.entries[i];
  }
}

enum class Style : uint8_t { Leading, Trailing, Neither };

Style style(const Text& t, uint32_t comma) {
  if (t.tok(comma).first) return Style::Leading;
  return t.last_code(t.tok(comma).line) == comma ? Style::Trailing : Style::Neither;
}

// The first comma of a list whose style differs from the list's first
// styled comma, when its commas mix both styles; NONE otherwise.
uint32_t mixed(const Text& t, const std::vector<uint32_t>& commas) {
  std::optional<Style> first;
  for (uint32_t c : commas) {
    const Style s = style(t, c);
    if (s == Style::Neither) continue;
    if (!first) first = s;
    else if (s != *first) return c;
  }
  return NONE;
}

void comma_style(const Pair& pair) {
  // The commas of each list, in order, by the list's place in the tree.
  std::unordered_map<uint32_t, std::vector<uint32_t>> lists;
  std::vector<uint32_t> order;
  for (uint32_t k = 0; k < pair.out.toks().size(); ++k) {
    if (pair.out.tok(k).kind != SyntaxKind::COMMA) continue;
    const uint32_t place = owner(pair.out.tok(k)).place();
    auto [it, fresh] = lists.try_emplace(place);
    if (fresh) order.push_back(place);
    it->second.push_back(k);
  }
  for (uint32_t place : order) {
    const std::vector<uint32_t>& commas = lists[place];
    const uint32_t at = mixed(pair.out, commas);
    if (at == NONE || mixed(pair.in, commas) != NONE) continue;
    pair.report(Property::CommaStyle, pair.out.tok(at).line,
                style(pair.out, at) == Style::Leading
                    ? "a comma leads its line in a list whose commas before end their lines"
                    : "a comma ends its line in a list whose commas before lead their lines");
  }
}

}  // namespace

void lists(const Pair& pair, const Properties& which) {
  if (which.test(static_cast<size_t>(Property::CommaStyle))) comma_style(pair);
  if (!which.test(static_cast<size_t>(Property::Staircase))) return;
  pair.out.root().each_node([&](const Node& n) {
    if (!BRACKETED.has(n.kind())) return;
    std::optional<List> out = entries(pair.out, n);
    if (!out) return;
    // The same list in the input: the node over the same tokens.
    std::optional<List> in;
    const auto [first, last] = pair.out.span(n);
    if (first == last) return;
    for (std::optional<Node> m = pair.in.tok(first).parent; m; m = m->parent()) {
      if (m->kind() == n.kind() && pair.in.span(*m) == std::make_pair(first, last)) {
        in = entries(pair.in, *m);
        break;
      }
      if (pair.in.span(*m).first != first) break;
    }
    if (!in || in->entries.size() != out->entries.size()) return;
    staircase(pair, *out, *in);
  });
}

}  // namespace vemra_fmtcheck::checks
