// Author tables: a token kind at one display column on consecutive input
// lines, reached across two or more blanks on at least one of them, is a
// column the author lined up. Where its rows still follow each other in the
// output, the column comes out at one display column, or every row of it
// unpadded (one blank or none before the token); never split over columns.
// An assignment operator the output leaves at the end of its line, its
// value below, holds no value in the column: it stands apart from it.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vemra_fmtcheck/checks.hpp"

namespace vemra_fmtcheck::checks {

namespace {

using text::NONE;
using text::Tok;
using vemra_syntax::SyntaxKind;
using Node = vemra_syntax::tree::SyntaxNode;

// Whether a token stands in a column whose display position does not
// depend on the width of a tab: it follows other text on its line, and no
// tab stands before it there.
bool placed(const Tok& t) { return !t.first && !t.tab; }

// The token of a line at a display column; NONE when none starts there.
uint32_t at_column(const Text& t, const text::Line& line, uint32_t col) {
  auto it = std::lower_bound(t.toks().begin() + line.first, t.toks().begin() + line.last, col,
                             [](const Tok& k, uint32_t c) { return k.col < c; });
  if (it == t.toks().begin() + line.last || it->col != col) return NONE;
  return static_cast<uint32_t>(it - t.toks().begin());
}

// Whether a token lies on a directive's line, which keeps its own layout.
bool on_directive(const Text& t, const Tok& k) {
  for (std::optional<Node> a = k.parent; a; a = a->parent())
    if (a->kind() == SyntaxKind::DIRECTIVE) return true;
  const uint32_t f = t.first_code(k.line);
  if (f == NONE || t.tok(f).kind != SyntaxKind::TICK_IDENT) return false;
  const SyntaxKind p = t.tok(f).parent.kind();
  return p == SyntaxKind::CONDITIONAL_BRANCH || p == SyntaxKind::CONDITIONAL_REGION;
}

// How many siblings of its kind stand before a node: the second name of a
// declaration is not the first.
uint32_t ordinal(const Node& n) {
  uint32_t count = 0;
  for (std::optional<Node> s = n.prev_sibling(); s; s = s->prev_sibling()) count += s->kind() == n.kind();
  return count;
}

// The part a token plays in its line: the nodes around it, by kind (and by
// ordinal inside the line's item), up to the first that starts on an
// earlier line, or up to the largest node the line's first code token
// starts.
std::vector<std::pair<SyntaxKind, uint32_t>> part(const Text& t, const Tok& k) {
  std::vector<std::pair<SyntaxKind, uint32_t>> path;
  const uint32_t f = t.first_code(k.line);
  for (std::optional<Node> a = k.parent; a; a = a->parent()) {
    const uint32_t first = t.code_span(*a).first;
    const bool inner = first < t.toks().size() && t.tok(first).line == k.line && first != f;
    path.emplace_back(a->kind(), inner ? ordinal(*a) : 0);
    if (!inner) {
      while (first == f && a->parent() && t.code_span(*a->parent()).first == f) {
        a = a->parent();
        path.emplace_back(a->kind(), 0);
      }
      break;
    }
  }
  return path;
}

// Whether two tokens on consecutive lines at one column are two rows of a
// column: alike tokens playing one part in their lines. Comments line up
// across any rows.
bool alike(const Text& in, uint32_t t, uint32_t u) {
  const Tok& a = in.tok(t);
  const Tok& b = in.tok(u);
  if (a.kind != b.kind || on_directive(in, a) || on_directive(in, b)) return false;
  return a.comment() || part(in, a) == part(in, b);
}

// The author's columns: each a run of tokens, one per consecutive line.
std::vector<std::vector<uint32_t>> columns(const Text& in) {
  std::vector<uint32_t> chain(in.toks().size(), NONE);
  std::vector<std::vector<uint32_t>> out;
  for (uint32_t l = 0; l + 1 < in.lines().size(); ++l) {
    const text::Line& a = in.line(l);
    const text::Line& b = in.line(l + 1);
    if (a.empty() || b.empty() || b.covered) continue;
    for (uint32_t u = b.first; u < b.last; ++u) {
      const Tok& below = in.tok(u);
      if (!placed(below) || below.line != l + 1) continue;
      const uint32_t t = at_column(in, a, below.col);
      if (t == NONE || !placed(in.tok(t)) || !alike(in, t, u)) continue;
      if (chain[t] == NONE) {
        chain[t] = static_cast<uint32_t>(out.size());
        out.push_back({t});
      }
      chain[u] = chain[t];
      out[chain[u]].push_back(u);
    }
  }
  // Only a column some row reaches across a widened gap, and not every row
  // across the same one (as where a style puts two blanks before every
  // trailing comment), was lined up by hand.
  std::erase_if(out, [&](const std::vector<uint32_t>& c) {
    const bool widened = std::any_of(c.begin(), c.end(), [&](uint32_t k) { return in.tok(k).gap >= 2; });
    const bool padded = std::any_of(c.begin(), c.end(), [&](uint32_t k) { return in.tok(k).gap != in.tok(c[0]).gap; });
    return !widened || !padded;
  });
  return out;
}

// Whether an output token is an assignment operator with nothing but
// comments after it on its line.
bool operator_ends_line(const Text& t, uint32_t k) {
  const Tok& tok = t.tok(k);
  if (tok.kind != SyntaxKind::EQ && tok.kind != SyntaxKind::LT_EQ) return false;
  const text::Line& line = t.line(tok.line);
  for (uint32_t j = k + 1; j < line.last; ++j)
    if (!t.tok(j).comment()) return false;
  return true;
}

void judge(const Pair& pair, const std::vector<uint32_t>& rows) {
  const Text& out = pair.out;
  bool one_column = true, unpadded = true;
  for (uint32_t k : rows) {
    one_column = one_column && out.tok(k).col == out.tok(rows.front()).col;
    unpadded = unpadded && out.tok(k).gap <= 1;
  }
  if (one_column || unpadded) return;
  std::string cols;
  uint32_t at = NONE;
  for (uint32_t k : rows) {
    if (!cols.empty()) cols += ", ";
    cols += std::to_string(out.tok(k).col);
    if (at == NONE && out.tok(k).col != out.tok(rows.front()).col) at = k;
  }
  const Tok& t = out.tok(rows.front());
  pair.report(Property::TableSplit, out.tok(at).line,
              fmt::format("`{}` lined up on input lines {}-{} comes out at columns {}",
                          out.text().substr(t.start, t.end - t.start), pair.in.tok(rows.front()).line + 1,
                          pair.in.tok(rows.back()).line + 1, cols));
}

}  // namespace

void table_split(const Pair& pair) {
  const Text& out = pair.out;
  for (const std::vector<uint32_t>& column : columns(pair.in)) {
    // The rows that still follow each other in the output, placed alike.
    std::vector<uint32_t> rows;
    for (uint32_t k : column) {
      const bool follows = !rows.empty() && out.tok(k).line == out.tok(rows.back()).line + 1;
      if (!follows) {
        if (rows.size() >= 2) judge(pair, rows);
        rows.clear();
      }
      if (placed(out.tok(k)) && !operator_ends_line(out, k)) rows.push_back(k);
      else {
        if (rows.size() >= 2) judge(pair, rows);
        rows.clear();
      }
    }
    if (rows.size() >= 2) judge(pair, rows);
  }
}

}  // namespace vemra_fmtcheck::checks
