// Where the author put a token on its line: the one place the layout rules
// ask whether a token starts or ends a line as written. Line breaks inside a
// comment do not count; the layout keeps them wherever the comment goes.
#pragma once

#include <optional>
#include <string_view>

#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_fmt::written {

using vemra_syntax::SyntaxKind;
using vemra_syntax::tree::SyntaxToken;

inline bool holds_break(const SyntaxToken& t) {
  return t.kind() == SyntaxKind::WHITESPACE && t.text().find('\n') != std::string_view::npos;
}

// Whether a comment stands from the token `first` up to, not including,
// the token `last`.
inline bool comment_between(const SyntaxToken& first, const SyntaxToken& last) {
  for (std::optional<SyntaxToken> t = first; t && *t != last; t = t->next_token())
    if (t->kind() == SyntaxKind::LINE_COMMENT || t->kind() == SyntaxKind::BLOCK_COMMENT) return true;
  return false;
}

// The line comment that ends the line of `last` (an entry's last token),
// past blanks and the entry's comma; none where code or a line break comes
// first.
inline std::optional<SyntaxToken> comment_ending_line(const SyntaxToken& last) {
  std::optional<SyntaxToken> t = last.next_token();
  while (t && ((t->kind() == SyntaxKind::WHITESPACE && t->text().find('\n') == std::string_view::npos) ||
               t->kind() == SyntaxKind::COMMA))
    t = t->next_token();
  if (t && t->kind() == SyntaxKind::LINE_COMMENT) return t;
  return std::nullopt;
}

// Whether `s` holds an empty line (or one of blanks only).
inline bool holds_empty_line(std::string_view s) {
  for (size_t nl = s.find('\n'); nl != std::string_view::npos; nl = s.find('\n', nl + 1)) {
    size_t k = nl + 1;
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t' || s[k] == '\r')) ++k;
    if (k < s.size() && s[k] == '\n') return true;
  }
  return false;
}

// Whether the author broke the line between the token and the significant
// token before it (comments aside), or the token opens the text: the token
// starts a line as written. The one answer to that question.
inline bool starts_line(const SyntaxToken& t) {
  std::optional<SyntaxToken> p = t.prev_token();
  for (; p && vemra_syntax::kind::is_trivia(p->kind()); p = p->prev_token())
    if (holds_break(*p)) return true;
  return !p;
}

// The same answer read from `text`, the file the token's tree was parsed
// from, where only blanks stand between the token and a line break or the
// code before it: cheap enough to ask of every token. Where a comment stands
// before it, the tree answers.
inline bool starts_line(const SyntaxToken& t, std::string_view text) {
  for (size_t at = t.range().start; at-- > 0;) {
    const char c = text[at];
    if (c == '\n') return true;
    if (c == '/') return starts_line(t);
    if (c != ' ' && c != '\t' && c != '\r') return false;
  }
  return true;
}

// Whether only white space stands before the token on its line, after a
// line break: what stands at a line's start as written. A comment before it
// on its line makes the comment, not the token, the line's first.
inline bool first_on_line(const SyntaxToken& t) {
  for (std::optional<SyntaxToken> p = t.prev_token(); p && p->kind() == SyntaxKind::WHITESPACE; p = p->prev_token())
    if (holds_break(*p)) return true;
  return false;
}

// Whether the author broke the line between the token and the significant
// token after it (comments aside), or the token ends the text.
inline bool ends_line(const SyntaxToken& t) {
  std::optional<SyntaxToken> n = t.next_token();
  for (; n && vemra_syntax::kind::is_trivia(n->kind()); n = n->next_token())
    if (holds_break(*n)) return true;
  return !n;
}

// Whether the author wrote the tokens from `first` to `last` (of one
// construct, in `text`) over more than one line.
inline bool across_lines(const SyntaxToken& first, const SyntaxToken& last, std::string_view text) {
  const uint32_t from = first.range().start, to = last.range().start;
  return from < to && text.substr(from, to - from).find('\n') != std::string_view::npos;
}

// Whether a comment that ends its line stands between the token and the
// significant token before it: a line comment, or a comment with a line
// break after it. Such a token cannot move up to the line before.
inline bool after_comment_line(const SyntaxToken& t) {
  bool ended = false;
  for (std::optional<SyntaxToken> p = t.prev_token(); p && vemra_syntax::kind::is_trivia(p->kind());
       p = p->prev_token()) {
    if (p->kind() == SyntaxKind::LINE_COMMENT) return true;
    if (p->kind() == SyntaxKind::BLOCK_COMMENT && ended) return true;
    ended = ended || holds_break(*p);
  }
  return false;
}

// Where the entry whose first token is `t` starts as written: at the first
// of the comments before it on its line, if any.
inline SyntaxToken entry_start(const SyntaxToken& t) {
  SyntaxToken start = t;
  for (std::optional<SyntaxToken> p = t.prev_token(); p && vemra_syntax::kind::is_trivia(p->kind());
       p = p->prev_token()) {
    if (holds_break(*p)) break;
    if (p->kind() == SyntaxKind::LINE_COMMENT || p->kind() == SyntaxKind::BLOCK_COMMENT) start = *p;
  }
  return start;
}

}  // namespace vemra_fmt::written
