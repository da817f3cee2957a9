#include "vemra_parse/build.hpp"

#include <fmt/format.h>

#include "vemra_parse/diagnostics.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_parse::build {

namespace {

using K = vemra_syntax::SyntaxKind;
using vemra_syntax::kind::is_trivia;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::fatal::internal_error;
using vemra_text::span::Span;

// A file's own tokens. The inputs are plain pointers and a count, held by
// value in the builder: its loop runs once per token and trivia.
struct RawInput {
  const char* text;
  const vemra_syntax::lexer::Token* tokens;
  uint32_t n;
  vemra_text::span::SourceId id;

  uint32_t count() const { return n; }
  K kind(uint32_t i) const { return tokens[i].kind; }
  // The lexer's tokens lie within the text.
  std::string_view text_of(uint32_t i) const {
    return {text + tokens[i].start, size_t{tokens[i].end - tokens[i].start}};
  }
  std::optional<Span> span(uint32_t i) const { return Span{id, tokens[i].start, tokens[i].end}; }
};

struct PieceInput {
  const source::Piece* pieces;
  uint32_t n;

  uint32_t count() const { return n; }
  K kind(uint32_t i) const { return pieces[i].kind; }
  std::string_view text_of(uint32_t i) const { return pieces[i].text(); }
  std::optional<Span> span(uint32_t i) const { return pieces[i].span(); }
};

// Trivia are mostly short: a loop beats a library call.
inline bool has_newline(std::string_view s) {
  if (s.size() > 16) return s.find('\n') != std::string_view::npos;
  for (char c : s)
    if (c == '\n') return true;
  return false;
}

template <typename Input>
class Builder {
 public:
  explicit Builder(const Input& input) : input_(input) {}

  static constexpr uint32_t NOWHERE = UINT32_MAX;

  Built run(event::List& events) {
    // A preceded node's forward parents are starts of their own, so the
    // starts of the list are the nodes of the tree. The grammar counted
    // them; a list made by hand is counted here.
    size_t starts = events.starts;
    if (starts == 0)
      for (const event::Event& e : events.events) starts += e.tag == event::Event::Tag::Start;
    builder_.reserve(starts);
    event::resolved(
        events, [this](const event::Event& e) __attribute__((always_inline)) { on(e); });
    uint32_t left = 0;
    for (uint32_t i = pos_; i < input_.count(); ++i) left += input_.kind(i) != K::EOF_;
    if (left != 0) internal_error(fmt::format("{} tokens were never put in the tree", left));
    std::optional<Diagnostic> d;
    if (deep_) d = diagnostics::nested_too_deep(*deep_, MAX_DEPTH);
    return {builder_.finish(), std::move(d), verbatim_};
  }

 private:
  // Once per event: inline into the walk over the events.
  [[gnu::always_inline]] void on(const event::Event& e) {
    switch (e.tag) {
      case event::Event::Tag::Start: start(e.kind); break;
      case event::Event::Tag::Token:
        while (pos_ < input_.count() && is_trivia(input_.kind(pos_))) place(input_.kind(pos_));
        emit_token(e.kind);
        break;
      case event::Event::Tag::Finish:
        // The root's finish is the last event: everything left goes in it.
        if (depth_ == 1 && flatten_ == 0) {
          while (pos_ < input_.count() && is_trivia(input_.kind(pos_))) place(input_.kind(pos_));
        } else {
          emit_trailing();
        }
        finish();
        break;
      case event::Event::Tag::Tombstone: break;  // never visited
    }
  }

  // Once per node: inline, the nodes nested too deep aside.
  [[gnu::always_inline]] void start(K kind) {
    emit_trailing();
    if (flatten_ > 0 || depth_ == MAX_DEPTH - 1) [[unlikely]] {
      start_deep();
      return;
    }
    builder_.start_node(kind);
    verbatim_ |= kind == K::VERBATIM;
    ++depth_;
  }

  // Below the deepest level a node may open, starts open nothing; at it, a
  // VERBATIM node takes everything until its level closes.
  [[gnu::noinline]] void start_deep() {
    if (flatten_ > 0) {
      ++flatten_;
      return;
    }
    builder_.start_node(K::VERBATIM);
    verbatim_ = true;
    ++depth_;
    flatten_ = 1;
    if (!deep_) {
      for (uint32_t i = pos_; i < input_.count(); ++i)
        if (!is_trivia(input_.kind(i))) {
          deep_ = input_.span(i);
          break;
        }
    }
  }

  void finish() {
    if (flatten_ > 1) {
      --flatten_;
      return;
    }
    flatten_ = 0;
    builder_.finish_node();
    --depth_;
  }

  // Appends the token at pos_ with its own kind.
  [[gnu::always_inline]] void place(K kind) {
    builder_.token(kind, input_.text_of(pos_));
    ++pos_;
  }

  void emit_token(K kind) {
    if (pos_ >= input_.count()) internal_error("a rule consumed more tokens than the file has");
    place(kind);
  }

  // The trivia on the same line after the last placed token, up to and with
  // the last comment there (a comment running over a line end ends the run).
  void emit_trailing() {
    // Most often the next token is no trivia, and nothing is taken. Nodes
    // that start or finish together ask at the same place again: a place
    // where nothing was taken takes nothing the next time either.
    if (pos_ >= input_.count() || !is_trivia(input_.kind(pos_)) || pos_ == bare_) return;
    // Next most often the line ends right there: white space that starts a
    // new line ends the run before anything is taken.
    if (input_.kind(pos_) == K::WHITESPACE) {
      std::string_view t = input_.text_of(pos_);
      if (!t.empty() && t[0] == '\n') {
        bare_ = pos_;
        return;
      }
    }
    emit_trailing_trivia();
  }

  [[gnu::noinline]] void emit_trailing_trivia() {
    if (depth_ == 0 || pos_ == 0) return;
    uint32_t take = 0;
    for (uint32_t i = pos_; i < input_.count(); ++i) {
      K k = input_.kind(i);
      if (!is_trivia(k)) break;
      bool newline = has_newline(input_.text_of(i));
      if (k == K::WHITESPACE) {
        if (newline) break;
        continue;
      }
      take = i - pos_ + 1;
      if (newline) break;
    }
    if (take == 0) bare_ = pos_;
    for (uint32_t i = 0; i < take; ++i) place(input_.kind(pos_));
  }

  const Input input_;
  vemra_tree::Builder<vemra_syntax::tree::SystemVerilog> builder_;
  uint32_t pos_ = 0;
  uint32_t depth_ = 0;
  uint32_t flatten_ = 0;
  uint32_t bare_ = NOWHERE;  // a place where the trailing trivia taken were none
  std::optional<Span> deep_;
  bool verbatim_ = false;
};

}  // namespace

Built build(event::List& events, std::string_view text, std::span<const vemra_syntax::lexer::Token> tokens,
            vemra_text::span::SourceId id) {
  RawInput input{text.data(), tokens.data(), static_cast<uint32_t>(tokens.size()), id};
  return Builder<RawInput>(input).run(events);
}

Built build(event::List& events, const std::vector<source::Piece>& pieces) {
  PieceInput input{pieces.data(), static_cast<uint32_t>(pieces.size())};
  return Builder<PieceInput>(input).run(events);
}

}  // namespace vemra_parse::build
