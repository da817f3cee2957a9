// Writing expanded tokens back as text that lexes to the same tokens, and
// the small lexing tests that decide what must go between two of them.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "vemra_preproc/expander.hpp"
#include "vemra_syntax/lexer.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_preproc::expand {

using K = SyntaxKind;

namespace {

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Whether `a` is the whole text of one punctuation token that cannot lead a
// literal or a name.
bool is_operator(std::string_view a) {
  static const std::vector<std::string_view> texts = [] {
    std::vector<std::string_view> out;
    for (uint16_t k = 0; k <= vemra_syntax::kind::raw(K::EOF_); ++k) {
      K kind = vemra_syntax::kind::from_raw(k);
      std::string_view t = vemra_syntax::kind::text(kind);
      if (vemra_syntax::kind::is_punct(kind) && !t.empty() &&
          std::string_view("'$`\\").find(t[0]) == std::string_view::npos)
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
  }();
  return std::binary_search(texts.begin(), texts.end(), a);
}

// Whether `a` is exactly one closed string literal.
bool closed_string(std::string_view a) {
  if (a.size() < 2 || a[0] != '"') return false;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == '\\') {
      ++i;
    } else if (a[i] == '"') {
      return i + 1 == a.size();
    } else if (a[i] == '\n' || a[i] == '\r') {
      return false;
    }
  }
  return false;
}

// What the lexer would answer for the common pairs, without lexing: a
// punctuation mark that starts no longer token never runs on, nor does a
// closed string; a plain or backtick name runs on exactly into a name
// character.
std::optional<bool> pastes_at_once(std::string_view a, std::string_view b) {
  if (a.size() == 1 && std::string_view("()[]{};,?.").find(a[0]) != std::string_view::npos) return false;
  if (closed_string(a)) return false;
  if (b.empty()) return std::nullopt;
  // A decimal number runs on only into what continues a number: digits, a
  // fraction, an exponent, a time unit ("1step" included).
  if (a[0] >= '0' && a[0] <= '9') {
    for (char c : a)
      if (!((c >= '0' && c <= '9') || c == '_')) return std::nullopt;
    if (std::string_view("0123456789_.eEsmunpf").find(b[0]) != std::string_view::npos) return std::nullopt;
    return false;
  }
  // An operator never runs on into a name or a number: no operator holds a
  // letter or a digit (the apostrophe, dollar, backtick and backslash lead
  // literals and names, and are no operators here).
  if (name_char(b[0]) && b[0] != '$' && is_operator(a)) return false;
  size_t i = !a.empty() && a[0] == '`' ? 1 : 0;
  if (i < a.size() && ((a[i] >= 'a' && a[i] <= 'z') || (a[i] >= 'A' && a[i] <= 'Z') || a[i] == '_')) {
    for (size_t k = i + 1; k < a.size(); ++k)
      if (!name_char(a[k])) return std::nullopt;
    return !b.empty() && name_char(b[0]);
  }
  return std::nullopt;
}

}  // namespace

bool pastes(std::string_view a, std::string_view b) {
  if (std::optional<bool> known = pastes_at_once(a, b)) return *known;
  // One buffer per thread: this runs for every pair of tokens from different
  // places, and the joined text is short-lived.
  thread_local std::string joined;
  joined.assign(a);
  joined.append(b);
  std::vector<Token> toks = vemra_syntax::lexer::Lexer(joined).tokenize();
  return toks.front().end != a.size();
}

std::string_view separator(std::string_view prev, std::string_view next) {
  // A line comment runs on over white space too (a header that ends in one
  // without a line break, included with code after the directive): only a
  // line break ends it.
  if (prev.starts_with("//")) {
    const size_t blank = next.find_first_not_of(" \t");
    return blank != std::string_view::npos && (next[blank] == '\n' || next[blank] == '\r') ? "" : "\n";
  }
  if (vemra_text::utf8::ends_white(prev) || vemra_text::utf8::starts_white(next)) return "";
  if (!pastes(prev, next)) return "";
  // A space parts most tokens; only a line break ends a line comment.
  thread_local std::string spaced;
  spaced.assign(" ");
  spaced.append(next);
  return pastes(prev, spaced) ? "\n" : " ";
}

bool is_call(std::string_view text) {
  std::string held(text);
  std::vector<Token> toks = vemra_syntax::lexer::Lexer(held).tokenize();
  return toks.size() == 2 && toks[0].kind == K::TICK_IDENT && toks[0].start == 0 && toks[0].end == held.size() &&
         !directive::lookup(text);
}

std::string render(const Origins& origins, std::span<const ExpandedToken> tokens) {
  // Written through a pointer into room made ahead, grown when a token and
  // its separator (one byte at most) might not fit.
  std::string out(tokens.size() * 4 + 64, '\0');
  char* at = out.data();
  char* end = at + out.size();
  spaced(origins, tokens, [&](const ExpandedToken&, std::string_view here, std::string_view before) {
    if (static_cast<size_t>(end - at) < here.size() + 1) {
      const size_t used = static_cast<size_t>(at - out.data());
      out.resize(std::max(out.size() * 2, used + here.size() + 1));
      at = out.data() + used;
      end = out.data() + out.size();
    }
    if (!before.empty()) *at++ = before[0];
    // Most tokens are a few bytes: a loop beats a call for them.
    if (here.size() <= 8) {
      for (size_t i = 0; i < here.size(); ++i) at[i] = here[i];
    } else {
      std::memcpy(at, here.data(), here.size());
    }
    at += here.size();
  });
  out.resize(static_cast<size_t>(at - out.data()));
  return out;
}

}  // namespace vemra_preproc::expand
