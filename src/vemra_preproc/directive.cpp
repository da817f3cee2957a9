#include "vemra_preproc/directive.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "vemra_preproc/macros.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_preproc::directive {

using vemra_syntax::SyntaxKind;
using K = SyntaxKind;
using tokens::is_filler;

namespace {

enum class Reads : uint8_t { Define, Name, Include, Bare, Text };

// Whether white space holds a line feed. Most white space inside a line is
// a byte or two (a define's body is read token by token to its line's end),
// too short to be worth a call to memchr.
bool has_line_feed(const char* p, size_t n) {
  if (n > 16) return std::memchr(p, '\n', n) != nullptr;
  for (size_t i = 0; i < n; ++i)
    if (p[i] == '\n') return true;
  return false;
}

struct Row {
  std::string_view name;
  std::string_view text;
  Reads reads;
};

constexpr std::array<Row, DIRECTIVE_TYPES> ROWS{{
#define DIRECTIVE(name, text, reads) {#name, text, Reads::reads},
#include "vemra_syntax/directives.def"
#undef DIRECTIVE
}};

constexpr Reads reads(DirectiveType t) { return ROWS[static_cast<size_t>(t)].reads; }

// The first token in [from, end) that is not filler, or `end`.
uint32_t first_operand(const Input& in, uint32_t from, uint32_t end) {
  while (from < end && is_filler(in.kind(from))) ++from;
  return from;
}

// Whether the token at `t` ends a directive's line: as end_of_line finds
// it, or in a body also a line continuation.
bool ends_directive(const Input& in, uint32_t t, Breaks lines) {
  return ends_line(in, t) || (lines == Breaks::Joined && in.kind(t) == K::LINE_CONTINUATION);
}

// The end of the line holding `start`, as end_of_line finds it, or in a
// body the first line continuation before that.
uint32_t line_end(const Input& in, uint32_t start, Breaks lines) {
  if (lines == Breaks::Written) return end_of_line(in, start);
  uint32_t t = start;
  while (t < in.count() && !ends_directive(in, t, lines)) ++t;
  return t;
}

// The first operand on the line after `from`, or the index of the token
// that ends the line (the token count when none does). Stops there, so a
// long line holding many directives is not walked to its end for each.
uint32_t operand_on_line(const Input& in, uint32_t from, bool& found, Breaks lines) {
  uint32_t t = from;
  while (t < in.count() && !ends_directive(in, t, lines) && is_filler(in.kind(t))) ++t;
  found = t < in.count() && !ends_directive(in, t, lines);
  return t;
}

bool names_include(K k) {
  return k == K::IDENT || k == K::ESCAPED_IDENT || k == K::TICK_IDENT || k == K::ONE_STEP_KW ||
         vemra_syntax::kind::is_keyword(k);
}

IncludeName include_name(const Input& in, uint32_t t, uint32_t eol, uint32_t& range_end, bool& missing) {
  missing = false;
  K k = in.kind(t);
  if (k == K::STRING_LITERAL) {
    range_end = t + 1;
    return Literal{in.at(t)};
  }
  if (k == K::LT) {
    for (uint32_t g = t + 1; g < eol; ++g) {
      if (in.kind(g) == K::GT) {
        auto [f, e] = trim(in.tokens(), t + 1, g);
        range_end = g + 1;
        return Angled{in.span(f, e)};
      }
    }
  } else if (names_include(k)) {
    range_end = t + 1;
    // A function-like usage names the file with its arguments.
    uint32_t o = first_operand(in, t + 1, eol);
    if (k == K::TICK_IDENT && o < eol && in.kind(o) == K::L_PAREN) {
      if (auto list = macros::arguments(in, o, in.count())) range_end = list->second;
    }
    return Macro{in.span(t, range_end)};
  } else if (k == K::MACRO_QUOTE) {
    for (uint32_t q = t + 1; q < eol; ++q) {
      if (in.kind(q) == K::MACRO_QUOTE) {
        range_end = q + 1;
        return Macro{in.span(t, q + 1)};
      }
    }
    range_end = eol;
    return Macro{in.span(t, eol)};
  }
  missing = true;
  range_end = eol;
  return Literal{};
}

// Past the line continuations that follow a conditional's operand, with
// only spaces and comments before each: the line they continue is the
// directive's own, so the branch body starts on the next line.
uint32_t past_continuations(const Input& in, uint32_t from) {
  uint32_t t = from;
  for (uint32_t u = from; u < in.count(); ++u) {
    K k = in.kind(u);
    if (k == K::LINE_CONTINUATION) {
      t = u + 1;
    } else if (!(k == K::BLOCK_COMMENT || (k == K::WHITESPACE && !ends_line(in, u)))) {
      break;
    }
  }
  return t;
}

bool conditional(DirectiveType t) {
  return t == DirectiveType::Ifdef || t == DirectiveType::Ifndef || t == DirectiveType::Elsif ||
         t == DirectiveType::Else || t == DirectiveType::Endif;
}

// Reads a function-like macro's formals from `from` (just after its "(").
// Returns the index of the closing ")", or `eol` when the list is not closed
// on the line.
uint32_t read_formals(const Input& in, uint32_t from, uint32_t eol, std::vector<Formal>& out) {
  struct Pending {
    uint32_t name;
    std::optional<uint32_t> default_from;
  };
  std::optional<Pending> pending;
  // Room for the usual few formals at once, not regrown formal by formal.
  out.reserve(4);
  auto complete = [&](uint32_t end) {
    if (!pending) return;
    Formal f{std::nullopt, in.at(pending->name)};
    if (pending->default_from) {
      auto [a, b] = trim(in.tokens(), *pending->default_from, end);
      f.default_ = in.span(a, b);
    }
    out.push_back(f);
    pending.reset();
  };

  uint32_t depth = 1;
  for (uint32_t t = from; t < eol; ++t) {
    K k = in.kind(t);
    if (is_filler(k)) continue;
    if (k == K::L_PAREN) {
      ++depth;
      continue;
    }
    if (k == K::R_PAREN) {
      if (depth == 1) {
        complete(t);
        return t;
      }
      --depth;
      continue;
    }
    bool in_default = pending && pending->default_from;
    if (depth > 1 || in_default) {
      // A "," at depth 1 still ends a formal whose default was started.
      if (depth == 1 && k == K::COMMA) complete(t);
      continue;
    }
    if (k == K::COMMA) {
      complete(t);
    } else if (k == K::EQ && pending) {
      pending->default_from = t + 1;
    } else if (!pending) {
      pending = Pending{t, std::nullopt};
    }
    // Otherwise a second name for a formal without default: ignored.
  }
  complete(eol);
  return eol;
}

// The ")" that closes a formal list opened just before `from`: on the
// define's line (ending at `eol`), or on a later line before `limit`. None
// when the text ends first, or a directive stands in the list on a later
// line (vemra_syntax::facts::ends_formal_list).
std::optional<uint32_t> formals_close(const Input& in, uint32_t from, uint32_t eol, uint32_t limit) {
  const uint32_t stop = std::max(eol, std::min(limit, in.count()));
  uint32_t depth = 1;
  for (uint32_t t = from; t < stop; ++t) {
    switch (in.kind(t)) {
      case K::L_PAREN: ++depth; break;
      case K::R_PAREN:
        if (--depth == 0) return t;
        break;
      case K::EOF_: return std::nullopt;
      case K::TICK_IDENT:
        if (t >= eol && vemra_syntax::facts::ends_formal_list(in.text(t))) return std::nullopt;
        break;
      default: break;
    }
  }
  return std::nullopt;
}

Directive parse_define(const Input& in, uint32_t i, uint32_t eol, uint32_t limit) {
  uint32_t n = first_operand(in, i + 1, eol);
  if (n >= eol) return Directive{Missing{}, in.span(i, eol), DirectiveType::Define};
  Define d;
  d.name = in.at(n);
  bool function_like = n + 1 < in.count() && in.kind(n + 1) == K::L_PAREN && in.token(n + 1).start == in.token(n).end;
  if (!function_like) {
    auto [f, e] = trim(in.tokens(), n + 1, eol);
    d.body = in.span(f, e);
  } else {
    d.formals.emplace();
    // While the formal list is open the directive goes on over line breaks:
    // its body starts after the ")" and runs to the end of that line.
    std::optional<uint32_t> close = formals_close(in, n + 2, eol, limit);
    if (close && *close >= eol) eol = end_of_line(in, *close + 1);
    if (!close) {
      read_formals(in, n + 2, eol, *d.formals);
      d.body = in.span(eol, eol);
    } else {
      read_formals(in, n + 2, *close + 1, *d.formals);
      auto [f, e] = trim(in.tokens(), *close + 1, eol);
      d.body = in.span(f, e);
    }
  }
  d.line = in.span(i, eol);
  return Directive{std::move(d), in.span(i, eol), DirectiveType::Define};
}

// An unsigned decimal of at least 1 that fits 64 bits; "_" does not read.
bool positive_decimal(std::string_view s) {
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && v >= 1;
}

}  // namespace

std::optional<DirectiveType> lookup(std::string_view token_text) {
  if (token_text.size() < 5 || token_text.front() != '`') return std::nullopt;
  // Every macro usage comes here first: most names are turned away by the
  // letter after the backtick, which no directive starts with.
  static constexpr std::array<bool, 256> STARTS = [] {
    std::array<bool, 256> starts{};
    for (const Row& r : ROWS) starts[static_cast<unsigned char>(r.text[1])] = true;
    return starts;
  }();
  if (!STARTS[static_cast<unsigned char>(token_text[1])]) return std::nullopt;
  for (size_t i = 0; i < ROWS.size(); ++i) {
    const std::string_view t = ROWS[i].text;
    if (t.size() == token_text.size() && std::memcmp(t.data(), token_text.data(), t.size()) == 0)
      return static_cast<DirectiveType>(i);
  }
  return std::nullopt;
}

std::string_view name(DirectiveType t) { return ROWS[static_cast<size_t>(t)].name; }

std::string_view text(DirectiveType t) { return ROWS[static_cast<size_t>(t)].text; }

bool ends_line(const Input& in, uint32_t t) {
  K k = in.kind(t);
  if (k == K::EOF_) return true;
  if (k != K::WHITESPACE) return false;
  std::string_view text = in.text(t);
  if (has_line_feed(text.data(), text.size())) return true;
  uint32_t after = t + 1;
  while (after < in.count() && in.kind(after) == K::EOF_) ++after;
  return after == in.count();
}

uint32_t end_of_line(const Input& in, uint32_t start) {
  const uint32_t count = in.count();
  std::span<const Token> toks = in.tokens();
  std::string_view text = in.text();
  for (uint32_t t = start; t < count; ++t) {
    const Token& tok = toks[t];
    if (tok.kind == K::EOF_) return t;
    if (tok.kind != K::WHITESPACE) continue;
    if (has_line_feed(text.data() + tok.start, tok.end - tok.start)) return t;
    uint32_t after = t + 1;
    while (after < count && toks[after].kind == K::EOF_) ++after;
    if (after == count) return t;
  }
  return count;
}

std::pair<uint32_t, uint32_t> trim(std::span<const Token> toks, uint32_t first, uint32_t end) {
  uint32_t f = first;
  while (f < end && is_filler(toks[f].kind)) ++f;
  if (f >= end) return {first, first};
  while (end > f && is_filler(toks[end - 1].kind)) --end;
  return {f, end};
}

Directive parse(DirectiveType kind, const Input& in, uint32_t i, uint32_t limit, Breaks lines) {
  in.token(i);  // an index outside the list is fatal
  switch (reads(kind)) {
    case Reads::Bare:
      return Directive{Bare{}, in.span(i, conditional(kind) ? past_continuations(in, i + 1) : i + 1), kind};
    case Reads::Text: {
      uint32_t eol = line_end(in, i + 1, lines);
      auto [f, e] = trim(in.tokens(), i + 1, eol);
      return Directive{Text{in.span(f, e)}, in.span(i, eol), kind};
    }
    case Reads::Name: {
      bool found = false;
      uint32_t t = operand_on_line(in, i + 1, found, lines);
      if (!found) return Directive{Missing{}, in.span(i, t), kind};
      // A parenthesised expression where the name goes is no name: it is
      // taken whole, so none of it is left as text after the directive.
      if (conditional(kind) && in.kind(t) == K::L_PAREN) {
        uint32_t end = line_end(in, t, lines);
        uint32_t depth = 0;
        for (uint32_t u = t; u < end; ++u) {
          K k = in.kind(u);
          if (k == K::L_PAREN) ++depth;
          if (k == K::R_PAREN && --depth == 0) {
            end = u + 1;
            break;
          }
        }
        return Directive{Missing{}, in.span(i, past_continuations(in, end)), kind};
      }
      return Directive{Name{in.at(t)}, in.span(i, conditional(kind) ? past_continuations(in, t + 1) : t + 1), kind};
    }
    case Reads::Include: {
      uint32_t eol = line_end(in, i + 1, lines);
      uint32_t t = first_operand(in, i + 1, eol);
      if (t >= eol) return Directive{Missing{}, in.span(i, eol), kind};
      uint32_t end = eol;
      bool missing = false;
      IncludeName name = include_name(in, t, eol, end, missing);
      if (missing) return Directive{Missing{}, in.span(i, end), kind};
      return Directive{name, in.span(i, end), kind};
    }
    case Reads::Define: {
      // A body's define takes one line of the body, its formal list too.
      const uint32_t eol = line_end(in, i + 1, lines);
      return parse_define(in, i, eol, lines == Breaks::Joined ? eol : limit);
    }
  }
  return Directive{Missing{}, in.span(i, i + 1), kind};
}

std::optional<std::string_view> line_problem(const Input& in, TokenSpan operands) {
  uint32_t seen[4];
  size_t n = 0;
  for (uint32_t t = operands.first; t < operands.end && n < 4; ++t) {
    K k = in.kind(t);
    if (vemra_syntax::kind::is_trivia(k)) continue;
    seen[n++] = t;
  }
  if (n == 0) return "no line number";
  if (in.kind(seen[0]) != K::INT_LITERAL || !positive_decimal(in.text(seen[0]))) return "not a positive line number";
  if (n == 1) return "no file name";
  if (in.kind(seen[1]) != K::STRING_LITERAL) return "the file name is not in quotes";
  if (n == 2) return "no level";
  std::string_view level = in.text(seen[2]);
  if (in.kind(seen[2]) != K::INT_LITERAL || level.size() != 1 || level[0] < '0' || level[0] > '2')
    return "the level is not 0, 1 or 2";
  if (n == 4) return "more than three operands";
  return std::nullopt;
}

}  // namespace vemra_preproc::directive
