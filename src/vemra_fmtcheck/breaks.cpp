// The input's white space as the layout may read it: its line breaks are
// kept (never-join), and the blanks inside its lines say nothing (blanks).
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <variant>

#include "vemra_fmtcheck/checks.hpp"
#include "vemra_fmtcheck/kept.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"

namespace vemra_fmtcheck::checks {

namespace {

using text::Tok;
using vemra_syntax::SyntaxKind;
using Node = vemra_syntax::tree::SyntaxNode;

// A token as a report names it: its first line, cut short.
std::string named(const Text& t, const Tok& k) {
  std::string_view s = t.text().substr(k.start, k.end - k.start);
  s = s.substr(0, s.find_first_of("\r\n"));
  if (s.size() <= 24) return std::string(s);
  return std::string(s.substr(0, 21)) + "...";
}

}  // namespace

void never_join(const Pair& pair) {
  const Text& in = pair.in;
  const Text& out = pair.out;
  // A token spanning lines (a block comment) holds its own breaks: only
  // those between tokens count. Tokens of no text (the end of the file)
  // stand nowhere.
  uint32_t prev = text::NONE;
  for (uint32_t k = 0; k < in.toks().size(); ++k) {
    if (in.tok(k).start == in.tok(k).end) continue;
    if (prev != text::NONE && in.tok(k).line != in.tok(prev).last_line && out.tok(k).line == out.tok(prev).last_line)
      pair.report(Property::NeverJoin, out.tok(k).line,
                  fmt::format("`{}` and `{}`, on two lines in the input, share this line", named(in, in.tok(prev)),
                              named(in, in.tok(k))));
    prev = k;
  }
}

namespace {

// FNV-1a: a seed that depends on the text alone, on every platform.
uint64_t seed_of(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h;
}

// splitmix64.
uint64_t next(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// By node place: whether the formatter prints the node as written, by its
// kind, its attribute or a node around it. A literal counts too: one whose
// parts stand apart (`8'h FF`) is printed as written, and the blanks
// between them are the literal's own, as a string's are.
std::vector<uint8_t> kept_nodes(const Node& root) {
  std::vector<uint8_t> kept(root.subtree_nodes(), 0);
  // Preorder: a parent's flag is known before its children's.
  root.each_node([&](const Node& n) {
    const std::optional<Node> p = n.parent();
    kept[n.place()] =
        (p && kept[p->place()]) || kept::as_written(n) || kept::skipped(n) || n.kind() == SyntaxKind::LITERAL_EXPR;
  });
  return kept;
}

// Whether the blanks before token k stand in text kept as written: inside a
// node kept as written that holds the tokens on both sides, or between a
// directive and the comment that trails its line (printed with its text).
bool kept_blanks(const Text& in, const std::vector<uint8_t>& kept, uint32_t k) {
  const Tok& after = in.tok(k);
  for (std::optional<Node> n = in.tok(k - 1).parent; n; n = n->parent()) {
    if (n->range().end > after.start) return kept[n->place()] != 0;
    if (after.comment() && n->kind() == SyntaxKind::DIRECTIVE) return true;
  }
  return false;
}

}  // namespace

Respaced respaced(const Text& in, size_t most) {
  const std::vector<uint8_t> kept = kept_nodes(in.root());
  std::vector<uint32_t> places;  // token indexes: the blanks before each
  const std::string_view text = in.text();
  for (uint32_t k = 1; k < in.toks().size(); ++k) {
    const Tok& a = in.tok(k - 1);
    const Tok& b = in.tok(k);
    // Blanks between two tokens of one line; never a line's indentation,
    // never the end of the file.
    if (b.line != a.last_line || b.start == a.end || b.start == b.end) continue;
    const std::string_view gap = text.substr(a.end, b.start - a.end);
    if (gap.find_first_not_of(" \t") != std::string_view::npos || kept_blanks(in, kept, k)) continue;
    places.push_back(k);
  }
  if (places.size() > most) {
    uint64_t state = seed_of(text);
    for (size_t i = 0; i < most; ++i) std::swap(places[i], places[i + next(state) % (places.size() - i)]);
    places.resize(most);
    std::sort(places.begin(), places.end());
  }
  Respaced r;
  r.text.reserve(text.size() + 2 * places.size());
  uint32_t from = 0;
  for (uint32_t k : places) {
    const Tok& a = in.tok(k - 1);
    r.text.append(text.substr(from, a.end - from));
    r.text.append(in.tok(k).start - a.end == 1 ? "   " : " ");
    from = in.tok(k).start;
    if (r.lines.empty() || r.lines.back() != in.tok(k).line) r.lines.push_back(in.tok(k).line);
  }
  r.text.append(text.substr(from));
  return r;
}

void blanks(const Pair& pair) {
  const Respaced copy = respaced(pair.in);
  if (copy.lines.empty()) return;
  std::string lines;
  for (uint32_t l : copy.lines) lines += fmt::format("{}{}", lines.empty() ? "" : ", ", l + 1);
  vemra_preproc::session::Session session;
  const vemra_text::span::SourceId id = session.add("in.sv", copy.text);
  const vemra_parse::Parsed parsed = vemra_parse::parse(session, id, {});
  const vemra_fmt::Formatted again = vemra_fmt::format(parsed.root(), session.origins.text(id), pair.options);
  if (auto* refusal = std::get_if<vemra_fmt::transparency::Refusal>(&again)) {
    // The copy's tokens are the input's, on the same lines.
    const text::Text copied(copy.text);
    const uint32_t k = copied.index_at(refusal->offset);
    pair.report(Property::Blanks, k == text::NONE ? 0 : pair.out.tok(k).line,
                fmt::format("the input with its blanks changed on lines {} is refused: {}", lines, refusal->message()));
    return;
  }
  const std::string_view a = pair.out.text(), b = std::get<std::string>(again);
  const auto at = static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  if (at == a.size() && a.size() == b.size()) return;
  pair.report(Property::Blanks,
              static_cast<uint32_t>(std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(at), '\n')),
              fmt::format("the input with its blanks changed on lines {} formats otherwise from here", lines));
}

}  // namespace vemra_fmtcheck::checks
