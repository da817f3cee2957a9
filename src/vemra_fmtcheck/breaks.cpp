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
  // Text kept as written over several lines keeps its later lines where
  // they stand from its first token: the blanks before that token on its
  // line place the whole block, and are left alone. By line, the start of
  // the last such block starting on it.
  std::vector<uint32_t> block_at(in.lines().size(), 0);
  in.root().each_node([&](const Node& n) {
    if (!kept[n.place()]) return;
    const std::optional<Node> p = n.parent();
    if (p && kept[p->place()]) return;
    const auto [first, last] = in.code_span(n);
    if (first >= last || in.tok(first).line == in.tok(last - 1).last_line) return;
    uint32_t& at = block_at[in.tok(first).line];
    at = std::max(at, in.tok(first).start);
  });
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
    if (b.start <= block_at[b.line]) continue;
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
    r.places.push_back(k);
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
  if (a == b) return;
  // The outputs differ: each difference must be a blank the formatter
  // copied from its input, as it does in text it keeps as written: at a
  // changed place, the input's blanks in one output and the copy's in the
  // other. Any other difference is a layout that read the blanks.
  const text::Text other(b);
  const std::vector<Tok>& x = pair.out.toks();
  const std::vector<Tok>& y = other.toks();
  const std::string_view input = pair.in.text();
  auto gap = [](std::string_view t, const std::vector<Tok>& toks, uint32_t k) {
    return t.substr(toks[k - 1].end, toks[k].start - toks[k - 1].end);
  };
  size_t next_place = 0;
  for (uint32_t k = 1; k < x.size() && k < y.size(); ++k) {
    while (next_place < copy.places.size() && copy.places[next_place] < k) ++next_place;
    const std::string_view ga = gap(a, x, k), gb = gap(b, y, k);
    if (ga == gb) continue;
    const bool copied = next_place < copy.places.size() && copy.places[next_place] == k &&
                        ga == gap(input, pair.in.toks(), k) && gb.size() == (ga.size() == 1 ? 3 : 1) &&
                        gb.find_first_not_of(' ') == std::string_view::npos;
    if (copied) continue;
    pair.report(Property::Blanks, x[k].line,
                fmt::format("the input with its blanks changed on lines {} formats otherwise from here", lines));
    return;
  }
}

}  // namespace vemra_fmtcheck::checks
