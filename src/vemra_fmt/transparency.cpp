#include "vemra_fmt/transparency.hpp"

#include <algorithm>

#include "vemra_preproc/scan.hpp"
#include "vemra_syntax/lexer.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::transparency {

using vemra_preproc::directive::Directive;
using vemra_preproc::directive::DirectiveType;
using vemra_syntax::SyntaxKind;

std::string_view Refusal::message() const {
  switch (kind) {
    case Difference::Tokens: return "formatting would change the tokens here";
    case Difference::Directive: return "formatting would change what this directive covers";
    case Difference::Define: return "formatting would rewrite this `define";
  }
  return "formatting would change the tokens here";
}

Side Side::of(const vemra_preproc::tokens::Input& input) {
  Side s{{}, {}, input};
  vemra_preproc::Scan scan = vemra_preproc::scan_seeded(input, {});
  for (const Directive& d : scan.directives()) s.directives.push_back(d);
  // The scan takes each item after the end of the one before, so the bounds
  // of the directives ascend: one pass counts them all (a bound below the
  // last one counts afresh).
  std::span<const vemra_preproc::tokens::Token> toks = input.tokens();
  uint32_t at = 0, count = 0;
  auto upto = [&](uint32_t index) {
    if (index < at) at = count = 0;
    for (; at < index && at < toks.size(); ++at) count += toks[at].kind != SyntaxKind::WHITESPACE;
    return count;
  };
  s.bounds.reserve(s.directives.size());
  for (const Directive& d : s.directives) {
    const uint32_t first = upto(d.range.first);
    s.bounds.push_back({first, upto(d.range.end)});
  }
  return s;
}

uint32_t Side::significant(uint32_t n) const {
  std::span<const vemra_preproc::tokens::Token> toks = input.tokens();
  for (uint32_t i = 0; i < toks.size(); ++i)
    if (toks[i].kind != SyntaxKind::WHITESPACE && n-- == 0) return i;
  vemra_text::fatal::internal_error("a significant token past the end was asked for");
}

std::string Side::define(uint32_t start, uint32_t end) const {
  std::string out;
  uint32_t quotes = 0;
  for (uint32_t i = start; i < end; ++i) {
    SyntaxKind k = input.kind(i);
    bool before_continuation = i + 1 < end && input.kind(i + 1) == SyntaxKind::LINE_CONTINUATION;
    bool free = k == SyntaxKind::WHITESPACE && before_continuation &&
                (i == start || (quotes % 2 == 0 && input.kind(i - 1) != SyntaxKind::MACRO_PASTE));
    if (!free) out += input.text(i);
    quotes += k == SyntaxKind::MACRO_QUOTE;
  }
  return out;
}

namespace {

// Whether two block comments differ only in the spaces and tabs that start
// their later lines: a comment moved to another indentation moves as a block.
bool same_lines(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  for (;;) {
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i] != b[j]) return false;
    const bool lf = a[i] == '\n';
    ++i;
    ++j;
    if (lf) {
      while (i < a.size() && (a[i] == ' ' || a[i] == '\t')) ++i;
      while (j < b.size() && (b[j] == ' ' || b[j] == '\t')) ++j;
    }
  }
}

// The refusal for the input's significant token number n.
Refusal at(const Side& in, uint32_t n, Difference kind) {
  return Refusal{in.input.token(in.significant(n)).start, kind};
}

}  // namespace

std::optional<Refusal> check(std::string_view before, std::string_view after) {
  vemra_preproc::session::Session session;
  return check(session, session.add("before", std::string(before)), after);
}

std::optional<Refusal> check(const vemra_preproc::session::Session& session, vemra_preproc::tokens::SourceId before,
                             std::string_view after) {
  return check(session.input(before), std::string(after));
}

std::optional<Refusal> check(const vemra_preproc::tokens::Input& before, const std::string& after) {
  const vemra_preproc::tokens::TokenList printed = vemra_syntax::lexer::Lexer(after).tokenize();
  const vemra_preproc::tokens::Input printed_input(after, printed, vemra_preproc::tokens::SourceId{});

  // The significant tokens pair by pair. Both lists end in EOF, so lists of
  // different lengths differ at a pair within the shorter one.
  std::span<const vemra_preproc::tokens::Token> x = before.tokens(), y = printed_input.tokens();
  bool names = false;
  for (size_t i = 0, j = 0;; ++i, ++j) {
    while (i < x.size() && x[i].kind == SyntaxKind::WHITESPACE) ++i;
    while (j < y.size() && y[j].kind == SyntaxKind::WHITESPACE) ++j;
    if (i == x.size() || j == y.size()) break;
    if (x[i].kind != y[j].kind) return Refusal{x[i].start, Difference::Tokens};
    const std::string_view a = before.text(static_cast<uint32_t>(i)), b = printed_input.text(static_cast<uint32_t>(j));
    if (a != b && !(x[i].kind == SyntaxKind::BLOCK_COMMENT && same_lines(a, b)))
      return Refusal{x[i].start, Difference::Tokens};
    names |= x[i].kind == SyntaxKind::TICK_IDENT;
  }
  // Every directive starts at a backtick name; the tokens are the same on
  // both sides, so without one neither text has a directive.
  if (!names) return std::nullopt;

  const Side in = Side::of(before);
  const Side out = Side::of(printed_input);
  const size_t n = std::max(in.directives.size(), out.directives.size());
  for (size_t i = 0; i < n; ++i) {
    if (i >= in.directives.size()) return at(in, out.bounds[i].first, Difference::Directive);
    const auto& r1 = in.directives[i].range;
    if (i >= out.directives.size()) return at(in, in.bounds[i].first, Difference::Directive);
    const auto& r2 = out.directives[i].range;
    uint32_t s1 = in.bounds[i].first, s2 = out.bounds[i].first;
    if (s1 != s2 || in.bounds[i].end != out.bounds[i].end) return at(in, std::min(s1, s2), Difference::Directive);
    if (in.directives[i].kind == DirectiveType::Define && in.define(r1.first, r1.end) != out.define(r2.first, r2.end))
      return at(in, s1, Difference::Define);
  }
  return std::nullopt;
}

}  // namespace vemra_fmt::transparency
