/*
 * Out-of-line parts of the token views: turning a token range into a byte span or text, and
 * raising the fatal error for an index past the end.
 */
#include "vemra_preproc/tokens.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "vemra_text/fatal.hpp"

namespace vemra_preproc::tokens {

Span TokenSpan::bytes(std::span<const Token> tokens) const {
  if (tokens.empty()) vemra_text::fatal::internal_error("a token list ends with EOF, so it is never empty");
  uint32_t count = static_cast<uint32_t>(tokens.size());
  if (first > end || end > count)
    vemra_text::fatal::internal_error(
        fmt::format("token range {}..{} does not fit a list of {} tokens", first, end, count));
  // Clamping lets an empty range at the count, such as 5..5 in a list of 5, map to the zero-width
  // span at the start of the EOF token.
  uint32_t f = std::min(first, count - 1);
  if (empty()) return Span{id, tokens[f].start, tokens[f].start};
  return Span{id, tokens[f].start, tokens[end - 1].end};
}

std::string_view Input::text(TokenSpan range) const {
  // Checked first, since an empty range at the token count would index past the list.
  if (range.empty()) return {};
  uint32_t start = token(range.first).start;
  uint32_t end = token(range.end - 1).end;
  return text_.substr(start, end - start);
}

void Input::out_of_range(uint32_t index) const {
  vemra_text::fatal::internal_error(fmt::format("token index {} is past the {} tokens of text {}", index,
                                                tokens_.size(), vemra_text::span::raw(id_)));
}

}  // namespace vemra_preproc::tokens
