#include "vemra_parse/parse.hpp"

#include <algorithm>

#include "vemra_parse/build.hpp"
#include "vemra_parse/diagnostics.hpp"
#include "vemra_parse/item.hpp"
#include "vemra_parse/raw.hpp"
#include "vemra_parse/verbatim.hpp"
#include "vemra_preproc/directive.hpp"
#include "vemra_preproc/scan.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse {

using K = SyntaxKind;

namespace {

// The grammar over a whole source: items until EOF.
std::pair<event::List, std::vector<Diagnostic>> run_grammar(Parser& p) {
  Marker root = p.start();
  while (!p.at_end() && !p.at(K::EOF_)) {
    uint32_t before = p.pos();
    if (p.retries_spent()) verbatim::verbatim(p, false, std::nullopt);
    else item::item(p, std::nullopt);
    if (p.pos() == before) break;  // never happens: every item takes a token
  }
  p.complete(std::move(root), K::SOURCE_FILE);
  std::vector<Diagnostic> diagnostics = p.events.take_diagnostics();
  return {std::move(p.events).take(), std::move(diagnostics)};
}

bool is_design_unit(K k) { return vemra_syntax::facts::DESIGN_UNITS.has(k); }

// Whether a token is a `resetall directive: its name, or after expansion
// the trivia its line was kept as. In a tree as written directive trivia is
// what a protected envelope holds, which is not read: `kept` says whether
// trivia count.
bool is_resetall(K kind, std::string_view text, bool kept = true) {
  using vemra_preproc::directive::DirectiveType;
  return (kind == K::TICK_IDENT || (kept && kind == K::DIRECTIVE_TRIVIA)) &&
         text == vemra_preproc::directive::text(DirectiveType::Resetall);
}

// The misplaced-resetall post-pass both entry points end with.
Parsed checked(Parsed parsed, bool kept) {
  std::vector<Diagnostic> found;
  Node root = parsed.root();
  for (std::optional<Token> t = root.first_token(); t; t = t->next_token()) {
    if (!is_resetall(t->kind(), t->text(), kept)) continue;
    bool misplaced = false;
    for (Node a : t->ancestors()) {
      if (!is_design_unit(a.kind())) continue;
      std::optional<Token> first = vemra_syntax::facts::first_significant(a);
      if (first && first->offset() < t->offset()) {
        misplaced = true;
        break;
      }
    }
    if (!misplaced) continue;
    if (std::optional<Span> at = parsed.span(*t)) found.push_back(diagnostics::misplaced_resetall(*at));
  }
  for (Diagnostic& d : found) parsed.diagnostics.push_back(std::move(d));
  return parsed;
}

}  // namespace

Parsed parse(const vemra_preproc::session::Session& session, SourceId file, vemra_preproc::macros::MacroTable seed) {
  vemra_preproc::tokens::Input input = session.input(file);
  // What a protected envelope holds is trivia to everything below, as in an
  // expansion: no directive, usage or grammar token is read in it.
  const std::optional<vemra_preproc::Unread> unread = vemra_preproc::unread(input);
  if (unread) input = vemra_preproc::tokens::Input(input.text(), unread->tokens, input.id());
  Parsed parsed{{}, {}, SpanMap{file, {}}, false};
  {
    // The parser's lists and the events go as soon as the tree is built.
    Parser p(source::seeded(input, std::move(seed)));
    auto [events, diagnostics] = run_grammar(p);
    auto [tree, deep, verbatim] = build::build(events, input.text(), input.tokens(), input.id());
    if (deep) diagnostics.push_back(std::move(*deep));
    parsed.tree = std::move(tree);
    parsed.diagnostics = std::move(diagnostics);
    parsed.verbatim = verbatim;
  }
  // The post-pass walks every token of the tree; a file without a reset
  // directive cannot need it. Only two kinds can be one: the text is read
  // for them alone.
  bool resets = false;
  for (uint32_t i = 0; i < input.count() && !resets; ++i) {
    const K kind = input.kind(i);
    if (kind == K::TICK_IDENT) resets = is_resetall(kind, input.text(i));
  }
  if (!resets) return parsed;
  return checked(std::move(parsed), false);
}

Parsed parse_expanded(const vemra_text::origins::Origins& origins,
                      const std::vector<vemra_preproc::expand::ExpandedToken>& tokens) {
  std::vector<source::Piece> cut = source::pieces(origins, tokens);
  return parse_pieces(cut);
}

Parsed parse_pieces(const std::vector<source::Piece>& pieces) {
  build::Built built;
  std::vector<Diagnostic> diagnostics;
  {
    // The parser's lists and the events go before the span map is made.
    Parser p(source::Tokens::expanded(pieces));
    auto [events, found] = run_grammar(p);
    built = build::build(events, pieces);
    diagnostics = std::move(found);
  }
  if (built.deep) diagnostics.push_back(std::move(*built.deep));
  SpanMap spans;
  // Every piece but a separator has a span: room for all, never regrown.
  spans.pieces.reserve(pieces.size());
  uint32_t offset = 0;
  bool resets = false, directives = false;
  // Only these kinds can be a reset directive: the text is compared rarely.
  // Both are below 64, so one test of a mask tells them.
  static_assert(vemra_syntax::kind::raw(K::TICK_IDENT) < 64 && vemra_syntax::kind::raw(K::DIRECTIVE_TRIVIA) < 64);
  constexpr uint64_t DIRECTIVE_KINDS = uint64_t{1} << vemra_syntax::kind::raw(K::TICK_IDENT) |
                                       uint64_t{1} << vemra_syntax::kind::raw(K::DIRECTIVE_TRIVIA);
  for (const source::Piece& piece : pieces) {
    if (piece.spanned()) spans.pieces.push_back({offset, Span{piece.source, piece.start, piece.start + piece.len}});
    offset += piece.len;
    const uint32_t kind = vemra_syntax::kind::raw(piece.kind);
    if (kind < 64 && (DIRECTIVE_KINDS >> kind & 1)) [[unlikely]] {
      directives = true;
      if (!resets) resets = is_resetall(piece.kind, piece.text());
    }
  }
  Parsed parsed{std::move(built.tree), std::move(diagnostics), std::move(spans), built.verbatim, directives};
  if (!resets) return parsed;
  return checked(std::move(parsed), true);
}

std::optional<Span> Parsed::span(const Token& token) const {
  uint32_t start = token.offset(), len = token.text_len();
  if (spans.whole) return Span{*spans.whole, start, start + len};
  auto it = std::lower_bound(spans.pieces.begin(), spans.pieces.end(), start,
                             [](const auto& pair, uint32_t off) { return pair.first < off; });
  if (it == spans.pieces.end() || it->first != start) return std::nullopt;
  return it->second;
}

std::vector<Diagnostic> Parsed::unparsed() const {
  std::vector<Diagnostic> out;
  if (!verbatim) return out;
  auto walk = root().preorder();
  for (auto ev : walk) {
    if (!ev.enter() || ev.item.kind() != K::VERBATIM) continue;
    walk.skip_subtree();
    const Node& node = ev.item;
    std::vector<Span> spans_in;
    uint32_t end = node.range().end;
    for (std::optional<Token> t = node.first_token(); t && t->offset() < end; t = t->next_token()) {
      if (vemra_syntax::kind::is_trivia(t->kind())) continue;
      if (std::optional<Span> s = span(*t)) spans_in.push_back(*s);
    }
    if (spans_in.empty()) continue;
    bool reported = std::any_of(spans_in.begin(), spans_in.end(), [this](const Span& s) {
      return std::any_of(diagnostics.begin(), diagnostics.end(), [&s](const Diagnostic& d) { return d.span == s; });
    });
    if (reported) continue;
    out.push_back(diagnostics::not_parsed(spans_in.front(), spans_in.back()));
  }
  return out;
}

}  // namespace vemra_parse
