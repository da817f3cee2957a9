#include "vemra_parse/source.hpp"

#include "vemra_syntax/kind.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_parse::source {

void Piece::refuse_length() { vemra_text::fatal::internal_error("a piece's text is not as long as its span"); }

using vemra_syntax::kind::is_trivia;

std::vector<uint32_t> grammar_tokens(const std::vector<SyntaxKind>& kinds) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < kinds.size(); ++i)
    if (!is_trivia(kinds[i])) out.push_back(static_cast<uint32_t>(i));
  return out;
}

std::vector<Piece> pieces(const vemra_text::origins::Origins& origins,
                          std::span<const vemra_preproc::expand::ExpandedToken> tokens) {
  std::vector<Piece> out;
  out.reserve(tokens.size() + tokens.size() / 4);
  vemra_preproc::expand::spaced(
      origins, tokens,
      [&](const vemra_preproc::expand::ExpandedToken& t, std::string_view text, std::string_view before) {
        if (!before.empty()) out.push_back(Piece::separator(before));
        // The walk cut the text by the span: no length to check.
        out.push_back(Piece{text.data(), static_cast<uint32_t>(text.size()), t.span.source, t.span.start, t.kind});
      });
  return out;
}

template <typename T, typename KindOf>
void Tokens::keep_grammar(std::span<const T> all, KindOf kind_of) {
  // Room for exactly the grammar tokens, about half of all (and one more for
  // the write past the last), so the lists hold nothing unused; then every
  // token written and kept only when it is no trivia: no branch per token.
  // The count takes four tokens a step, in four sums, so the adds do not
  // wait on each other.
  size_t g0 = 0, g1 = 0, g2 = 0, g3 = 0, c = 0;
  for (; c + 4 <= all.size(); c += 4) {
    g0 += !is_trivia(kind_of(all[c]));
    g1 += !is_trivia(kind_of(all[c + 1]));
    g2 += !is_trivia(kind_of(all[c + 2]));
    g3 += !is_trivia(kind_of(all[c + 3]));
  }
  for (; c < all.size(); ++c) g0 += !is_trivia(kind_of(all[c]));
  const size_t grammar = g0 + g1 + g2 + g3;
  grammar_.resize(grammar + 1);
  kinds_.resize(grammar + 1);
  uint32_t* g = grammar_.data();
  SyntaxKind* k = kinds_.data();
  size_t n = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const SyntaxKind kind = kind_of(all[i]);
    g[n] = static_cast<uint32_t>(i);
    k[n] = kind;
    n += !is_trivia(kind);
  }
  grammar_.resize(n);
  kinds_.resize(n);
  visible_ = n;
}

Tokens Tokens::raw(std::string_view text, std::span<const vemra_syntax::lexer::Token> tokens, SourceId id,
                   Shapes shapes) {
  Tokens t;
  t.text_ = text;
  t.tokens_ = tokens;
  t.id_ = id;
  t.shapes_ = std::move(shapes);
  t.keep_grammar(tokens, [](const vemra_syntax::lexer::Token& k) { return k.kind; });
  return t;
}

Tokens Tokens::expanded(const std::vector<Piece>& pieces) {
  Tokens t;
  t.pieces_ = &pieces;
  t.keep_grammar(std::span<const Piece>(pieces), [](const Piece& p) { return p.kind; });
  return t;
}

const RegionShape* Tokens::region() const {
  if (pieces_) return nullptr;
  auto it = shapes_.regions.find(pos_);
  return it == shapes_.regions.end() ? nullptr : &it->second;
}

const DirectiveShape* Tokens::directive(uint32_t offset) const {
  if (pieces_ || size_t{pos_} + offset >= visible_) return nullptr;
  auto it = shapes_.directives.find(pos_ + offset);
  return it == shapes_.directives.end() ? nullptr : &it->second;
}

std::optional<uint32_t> Tokens::macro_call(uint32_t offset) const {
  const size_t at = size_t{pos_} + offset;
  if (at >= visible_) return std::nullopt;
  if (!pieces_) {
    auto it = shapes_.calls.find(static_cast<uint32_t>(at));
    if (it == shapes_.calls.end()) return std::nullopt;
    return it->second;
  }
  // A usage that survived expansion: the name, and its argument list when a
  // parenthesis follows on the same line and closes.
  if (kind(offset) != SyntaxKind::TICK_IDENT) return std::nullopt;
  if (kind(offset + 1) != SyntaxKind::L_PAREN) return 1;
  for (uint32_t i = grammar_[at] + 1; i < grammar_[at + 1]; ++i)
    if ((*pieces_)[i].text().find('\n') != std::string_view::npos) return 1;
  if (closing_.empty()) {
    closing_.assign(kinds_.size(), UINT32_MAX);
    std::vector<uint32_t> open;
    for (size_t g = 0; g < kinds_.size() && kinds_[g] != SyntaxKind::EOF_; ++g) {
      if (kinds_[g] == SyntaxKind::L_PAREN) {
        open.push_back(static_cast<uint32_t>(g));
      } else if (kinds_[g] == SyntaxKind::R_PAREN && !open.empty()) {
        closing_[open.back()] = static_cast<uint32_t>(g);
        open.pop_back();
      }
    }
  }
  const uint32_t close = closing_[at + 1];
  return close == UINT32_MAX ? 1 : static_cast<uint32_t>(close - at + 1);
}

std::optional<Span> Tokens::span_at(uint32_t g) const {
  if (g >= grammar_.size()) return std::nullopt;
  if (pieces_) return (*pieces_)[grammar_[g]].span();
  const auto& t = tokens_[grammar_[g]];
  return Span{id_, t.start, t.end};
}

std::optional<Span> Tokens::current_span() const {
  if (pos_ < grammar_.size()) return span_at(pos_);
  if (!pieces_) {
    // Past the end: an empty span at the end of the last token.
    if (tokens_.empty()) return std::nullopt;
    uint32_t end = tokens_.back().end;
    return Span{id_, end, end};
  }
  for (size_t i = pieces_->size(); i-- > 0;)
    if (std::optional<Span> s = (*pieces_)[i].span()) return Span{s->source, s->end, s->end};
  return std::nullopt;
}

}  // namespace vemra_parse::source
