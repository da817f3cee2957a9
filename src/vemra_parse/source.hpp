// Token sources: what the grammar reads. A file as written (its own tokens,
// with directives, macro usages and conditional regions still in them and
// their shapes known in advance) or the preprocessor's output as pieces of
// text. Both expose grammar tokens only (kinds above the trivia); the tree
// builder puts the trivia back. One type serves both, so the grammar is
// compiled once; lookahead is an array access either way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vemra_preproc/expand.hpp"
#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/lexer.hpp"
#include "vemra_text/origins.hpp"
#include "vemra_text/span.hpp"

namespace vemra_parse::source {

using vemra_syntax::SyntaxKind;
using vemra_text::span::SourceId;
using vemra_text::span::Span;

// One piece of the text of an expanded parse: an expanded token, or the
// separator white space inserted between tokens that were not adjacent.
// A file expands to a piece per token, so a piece is kept small: a token's
// text is the bytes its span covers, so its span is kept as a source and a
// start, and its end is the start plus the text's length.
struct Piece {
  static constexpr SourceId NO_SOURCE{UINT32_MAX};

  const char* data = nullptr;
  uint32_t len = 0;
  SourceId source = NO_SOURCE;  // NO_SOURCE for a separator
  uint32_t start = 0;
  SyntaxKind kind = SyntaxKind::WHITESPACE;

  // A token: its text must be as long as its span.
  static Piece token(Span span, std::string_view text, SyntaxKind kind) {
    if (text.size() != size_t{span.end} - span.start) [[unlikely]]
      refuse_length();
    return Piece{text.data(), static_cast<uint32_t>(text.size()), span.source, span.start, kind};
  }
  static Piece separator(std::string_view text) {
    return Piece{text.data(), static_cast<uint32_t>(text.size()), NO_SOURCE, 0, SyntaxKind::WHITESPACE};
  }

  std::string_view text() const { return {data, len}; }
  bool spanned() const { return source != NO_SOURCE; }
  // The span of a token piece.
  Span span_unchecked() const { return Span{source, start, start + len}; }
  // None for a separator.
  std::optional<Span> span() const {
    if (!spanned()) return std::nullopt;
    return span_unchecked();
  }

 private:
  [[noreturn]] static void refuse_length();
};
static_assert(sizeof(Piece) <= 24, "a file has a piece per expanded token");

struct BranchShape {
  uint32_t directive = 0;  // grammar tokens of the branch's directive line
  uint32_t body = 0;       // grammar tokens of its body
};

struct RegionShape {
  std::vector<BranchShape> branches;
  uint32_t len = 0;
  bool balanced = false;
};

struct DirectiveShape {
  // For a define with a non-empty body: grammar tokens up to the body, and up
  // to the end of the body, both counted from the directive token.
  std::optional<std::pair<uint32_t, uint32_t>> body;
  uint32_t len = 0;
  bool opens_region = false;  // an `ifdef or `ifndef
};

// Where directives, macro usages and regions stand, keyed by the grammar
// position of their first token.
struct Shapes {
  std::unordered_map<uint32_t, uint32_t> calls;
  std::unordered_map<uint32_t, DirectiveShape> directives;
  std::unordered_map<uint32_t, RegionShape> regions;
};

// Expanded tokens as pieces of text: EOF tokens left out, and between two
// tokens that were not adjacent in one text, the separator white space that
// keeps them apart when the text is lexed again.
std::vector<Piece> pieces(const vemra_text::origins::Origins& origins,
                          std::span<const vemra_preproc::expand::ExpandedToken> tokens);

// The indices whose kind is above the trivia, in order.
std::vector<uint32_t> grammar_tokens(const std::vector<SyntaxKind>& kinds);

// An allocator whose vectors grow by `resize` without writing the new
// elements, for lists filled right after.
template <typename T>
struct Unfilled : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Unfilled<U>;
  };
  Unfilled() = default;
  template <typename U>
  Unfilled(const Unfilled<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    std::allocator_traits<std::allocator<T>>::construct(*this, p, std::forward<Args>(args)...);
  }
};

class Tokens {
 public:
  // A file as written: its text, its tokens (ending with EOF), its id, and
  // the shapes of its preprocessor constructs.
  static Tokens raw(std::string_view text, std::span<const vemra_syntax::lexer::Token> tokens, SourceId id,
                    Shapes shapes);
  // Preprocessed text; the pieces must outlive the source.
  static Tokens expanded(const std::vector<Piece>& pieces);

  bool is_expanded() const { return pieces_ != nullptr; }

  // The kind of the n-th grammar token from the position; EOF past the end
  // and at or past the limit.
  SyntaxKind kind(uint32_t n = 0) const {
    size_t i = size_t{pos_} + n;
    return i < visible_ ? kinds_[i] : SyntaxKind::EOF_;
  }
  // Whether the position is at the real end of the input (not a limit).
  bool at_true_end() const { return pos_ >= kinds_.size() || kinds_[pos_] == SyntaxKind::EOF_; }

  // A region branch's tokens end at its bound: past the limit every
  // lookahead sees EOF, so no construct inside the branch can take the
  // region's own directives or anything after them.
  uint32_t limit() const { return limit_; }
  void set_limit(uint32_t limit) {
    limit_ = limit;
    visible_ = std::min<size_t>(kinds_.size(), limit);
  }
  uint32_t pos() const { return pos_; }
  void set_pos(uint32_t p) { pos_ = p; }
  void advance() { ++pos_; }
  // Number of grammar tokens (for a raw source the last one is EOF).
  uint32_t len() const { return static_cast<uint32_t>(kinds_.size()); }

  // The region whose opening directive stands at the position.
  const RegionShape* region() const;
  // The directive whose backtick token stands `offset` grammar tokens after
  // the position.
  const DirectiveShape* directive(uint32_t offset = 0) const;
  // Grammar tokens of the macro usage starting `offset` grammar tokens after
  // the position.
  std::optional<uint32_t> macro_call(uint32_t offset = 0) const;
  // Whether grammar token g + 1 follows grammar token g with nothing between
  // them (no trivia, no separator).
  bool touching(uint32_t g) const { return g + 1 < grammar_.size() && grammar_[g + 1] == grammar_[g] + 1; }

  // The source span of the grammar token at absolute grammar position g.
  std::optional<Span> span_at(uint32_t g) const;
  // The span of the current grammar token; past the end, an empty span at the
  // end of the last token that has one.
  std::optional<Span> current_span() const;

  // Whole token list / pieces, for the tree builder.
  std::span<const vemra_syntax::lexer::Token> tokens() const { return tokens_; }
  const std::vector<Piece>* pieces() const { return pieces_; }
  std::string_view text() const { return text_; }
  SourceId id() const { return id_; }
  // Index, among all tokens or pieces, of grammar token g.
  uint32_t token_index(uint32_t g) const { return grammar_[g]; }
  // Those indices for every grammar token, ascending.
  std::span<const uint32_t> grammar() const { return grammar_; }
  void set_shapes(Shapes shapes) { shapes_ = std::move(shapes); }

 private:
  // Fills grammar_ and kinds_ with the tokens of `all` that are no trivia.
  template <typename T, typename KindOf>
  void keep_grammar(std::span<const T> all, KindOf kind_of);

  std::vector<uint32_t, Unfilled<uint32_t>> grammar_;
  std::vector<SyntaxKind, Unfilled<SyntaxKind>> kinds_;
  uint32_t pos_ = 0;
  uint32_t limit_ = UINT32_MAX;
  size_t visible_ = 0;  // min(kinds_.size(), limit_)
  // Raw
  std::string_view text_;
  std::span<const vemra_syntax::lexer::Token> tokens_;
  SourceId id_{};
  Shapes shapes_;
  // Expanded
  const std::vector<Piece>* pieces_ = nullptr;
  // For each grammar token that opens a parenthesis, the grammar index of
  // the one that closes it (UINT32_MAX when none does), made on first need,
  // so that telling a usage's argument list costs no scan of the rest.
  mutable std::vector<uint32_t> closing_;
};

}  // namespace vemra_parse::source
