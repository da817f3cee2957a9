// Stringification and token pasting inside macro bodies: a string literal
// made from the expanded tokens between two `" marks, and a token made by
// joining the texts around a ``, which becomes a macro usage when it names
// one.
#include "vemra_preproc/diagnostics.hpp"
#include "vemra_preproc/expander.hpp"
#include "vemra_syntax/lexer.hpp"

namespace vemra_preproc::expand {

using K = SyntaxKind;
namespace diag = vemra_preproc::diagnostics;

namespace {

// Writes `text` into a string literal's body.
void escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c; break;
    }
  }
}

// A \n, \t, \" or \\ written between the quotes: the lexer gives each
// its own two-byte token there, and it stays an escape of the literal.
bool string_escape(K k, std::string_view text) { return k == K::ESCAPED_IDENT && text.size() == 2 && text[0] == '\\'; }

bool spacing(K k) { return k == K::WHITESPACE || k == K::LINE_CONTINUATION; }

// Whether a line continuation follows the token at `at`, past white space on
// its line. A body is trimmed before a continuation that ends it, so a ``
// written just before one is the body's last token, though as written it
// stands next to the continuation.
bool continued_after(const Input& in, uint32_t at) {
  for (uint32_t t = at + 1; t < in.count(); ++t) {
    if (in.kind(t) == K::LINE_CONTINUATION) return true;
    if (in.kind(t) != K::WHITESPACE || in.text(t).find('\n') != std::string_view::npos) return false;
  }
  return false;
}

}  // namespace

uint32_t Expander::stringify(const Walk& w, uint32_t pos) {
  const Input& in = w.in;
  uint32_t close = w.end;
  for (uint32_t q = pos + 1; q < w.end; ++q) {
    if (in.kind(q) == K::MACRO_QUOTE) {
      close = q;
      break;
    }
  }
  if (close == w.end) report(diag::unclosed_stringification(placed(w, in.span(pos, w.end))));

  std::vector<ExpandedToken> inside = aside([&] {
    if (pos + 1 < close) expand_range(in.span(pos + 1, close), w.ctx);
  });
  // Quoting a quoted text doubles its backslashes: nested stringifications
  // grow exponentially, so the size is charged before the text is built.
  uint64_t size = 2 + TOKEN_CHARGE;
  for (const ExpandedToken& t : inside) size += 2 * uint64_t{t.span.len()} + 1;
  charge(size, w, pos);
  if (stopped_) {
    recycle(std::move(inside));
    return std::min(close + 1, w.end);
  }
  std::string text;
  text.reserve(size);
  text += '"';
  spaced(origins_, inside, [&](const ExpandedToken& t, std::string_view here, std::string_view before) {
    // Tokens from different places get one space where they would run
    // together.
    if (!before.empty()) text += ' ';
    if (t.kind == K::MACRO_ESCAPED_QUOTE) text += "\\\"";
    else if (string_escape(t.kind, here)) text += here;
    else escaped(text, here);
  });
  text += '"';
  for (const ExpandedToken& t : inside) unplaced(t);
  recycle(std::move(inside));

  const uint32_t len = static_cast<uint32_t>(text.size());
  SourceId id = made(std::move(text));
  push(origins_.through(Span{id, 0, len}, w.ctx.through ? std::optional<uint32_t>(w.ctx.row) : std::nullopt),
       K::STRING_LITERAL);
  return std::min(close + 1, w.end);
}

uint32_t Expander::paste(const Walk& w, uint32_t pos) {
  const Input& in = w.in;
  // Pastes in a row delimit nothing between them: they join as one, as in
  // a``b````c.
  while (pos + 1 < w.end && in.kind(pos + 1) == K::MACRO_PASTE) ++pos;
  const Span at = placed(w, in.span(pos, pos + 1));
  if (pos + 1 >= w.end) {
    // Followed by a continuation, it is one next to white space, dropped
    // without a word like any other.
    if (!continued_after(in, pos)) report(diag::paste_without_operand(at));
    return pos + 1;
  }
  if ((pos > 0 && spacing(in.kind(pos - 1))) || spacing(in.kind(pos + 1))) return pos + 1;
  if (output_.empty()) {
    report(diag::paste_without_operand(at));
    return pos + 1;
  }

  const ExpandedToken left = output_.back();
  output_.pop_back();
  // A macro name pasted before its argument list, as in `pre_``T``(a):
  // the usage the paste made is expanded with that list.
  if (in.kind(pos + 1) == K::L_PAREN && left.kind == K::TICK_IDENT) {
    std::string name(origins_.slice(left.span));
    if (is_call(name)) {
      unplaced(left);
      return pasted_call(std::move(name), w, pos + 1);
    }
  }
  uint32_t next = w.end;
  std::vector<ExpandedToken> right = aside([&] {
    // A chain of pastes recurses here, not through a nested range.
    if (enter(&w, in.span(pos + 1, pos + 2), w.ctx)) {
      next = step(w, pos + 1);
      --nesting_;
    }
  });

  if (right.empty() || right.front().kind == K::WHITESPACE) {
    output_.push_back(left);
    output_.insert(output_.end(), right.begin(), right.end());
    recycle(std::move(right));
    return next;
  }

  std::string joined(origins_.slice(left.span));
  joined += origins_.slice(right.front().span);
  unplaced(left);
  unplaced(right.front());
  if (right.size() == 1 && !(next < w.end && in.kind(next) == K::MACRO_PASTE) && is_call(joined)) {
    recycle(std::move(right));
    return pasted_call(std::move(joined), w, next);
  }

  charge(joined.size() * 2, w, pos);
  SourceId id = made(std::move(joined));
  // Lexed for its kinds only: nothing expands this text, so it stays out of
  // the cache.
  const std::vector<Token> made_tokens = vemra_syntax::lexer::Lexer(origins_.buffer(id).text()).tokenize();
  const SourceId view =
      origins_.through(Span{id, 0, 0}, w.ctx.through ? std::optional<uint32_t>(w.ctx.row) : std::nullopt).source;
  if (made_tokens.size() == 2) {
    // One token and the EOF: a paste that joins the token again leaves the
    // text unused, as every level of a name pasted through nested macros.
    const uint32_t k = vemra_text::span::raw(id);
    if (k >= single_.size()) single_.resize(std::max<size_t>(k + 1, single_.size() * 2));
    single_[k] = 1;
  }
  for (const Token& t : made_tokens) {
    if (t.kind == K::EOF_) continue;
    if (t.kind == K::STAR && t.start > 0 && origins_.buffer(id).text()[t.start - 1] == '/') ++comment_openers_;
    push(Span{view, t.start, t.end}, t.kind);
    charge(TOKEN_CHARGE, w, pos);
  }
  output_.insert(output_.end(), right.begin() + 1, right.end());
  recycle(std::move(right));
  return next;
}

uint32_t Expander::pasted_call(std::string name, const Walk& w, uint32_t from) {
  // Where the pasted usage's argument list ends, as macros::call_end finds it.
  uint32_t end = from;
  const macros::Entry* e = macros_.get(name);
  if (!e || !std::holds_alternative<macros::Object>(e->shape)) {
    if (auto list = list_after(w.in, from, w.end)) end = list->second;
  }
  std::vector<ExpandedToken> args = aside([&] {
    if (from < end) expand_range(w.in.span(from, end), w.ctx);
  });
  std::string text = std::move(name);
  text += render(origins_, args);
  for (const ExpandedToken& t : args) unplaced(t);
  recycle(std::move(args));

  charge(text.size() * 2, w, from);
  SourceId id = made(std::move(text));
  SharedTokens list = lex(id);
  const uint32_t count = static_cast<uint32_t>(list->size()) - 1;  // without the EOF
  Context made_ctx{w.ctx.through, w.ctx.row, 0, 0, nullptr, static_cast<uint32_t>(active_.size())};
  // The made usage stands where the paste is written, which is the place a
  // built-in macro in its body reports.
  made_ctx.written_in = &w.ctx;
  expand_range(TokenSpan{id, 0, count}, made_ctx);
  return end;
}

}  // namespace vemra_preproc::expand

namespace vemra_preproc::expand {

namespace {

// Two tokens that touch in one text: a comment opener or closer the lexer
// could not take whole, as in a body that writes /``* and *``/.
bool touching(const Origins& origins, const ExpandedToken& a, K ka, const ExpandedToken& b, K kb) {
  return a.kind == ka && b.kind == kb && a.span.end == b.span.start &&
         origins.buffer(a.span.source).id == origins.buffer(b.span.source).id;
}

}  // namespace

void Expander::pasted_comments(size_t from, uint32_t row) {
  for (size_t i = from; i + 1 < output_.size(); ++i) {
    const ExpandedToken& open = output_[i];
    if (open.kind != K::SLASH || origins_.path(origins_.buffer(open.span.source).id) ||
        !touching(origins_, open, K::SLASH, output_[i + 1], K::STAR))
      continue;
    size_t close = i + 2;
    while (close + 1 < output_.size() && !touching(origins_, output_[close], K::STAR, output_[close + 1], K::SLASH))
      ++close;
    if (close + 1 >= output_.size()) return;
    std::string text = render(origins_, std::span<const ExpandedToken>(output_.data() + i, close + 2 - i));
    const uint32_t len = static_cast<uint32_t>(text.size());
    SourceId id = made(std::move(text));
    output_[i] = ExpandedToken{origins_.through(Span{id, 0, len}, row), K::BLOCK_COMMENT};
    output_.erase(output_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  output_.begin() + static_cast<std::ptrdiff_t>(close) + 2);
  }
}

}  // namespace vemra_preproc::expand
