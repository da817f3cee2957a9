// Compiler directives: recognising a backtick name as one of the 22
// directives and reading its operands from the tokens of its line. Nothing
// is evaluated or reported here; an absent or unusable operand is recorded
// as Missing for the callers to act on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vemra_preproc/tokens.hpp"

namespace vemra_preproc::directive {

using tokens::Input;
using tokens::Token;
using tokens::TokenId;
using tokens::TokenSpan;

enum class DirectiveType : uint8_t {
#define DIRECTIVE(name, text, reads) name,
#include "vemra_syntax/directives.def"
#undef DIRECTIVE
};

inline constexpr size_t DIRECTIVE_TYPES = 0
#define DIRECTIVE(name, text, reads) +1
#include "vemra_syntax/directives.def"
#undef DIRECTIVE
    ;
static_assert(DIRECTIVE_TYPES == 22);

// The directive a whole token text names (backtick included, case-sensitive).
std::optional<DirectiveType> lookup(std::string_view token_text);
// The variant name ("Define"), the form dumps print.
std::string_view name(DirectiveType t);
// The token text that names it ("`define").
std::string_view text(DirectiveType t);

// One formal argument of a function-like macro.
struct Formal {
  // The tokens after "=", trimmed; present but empty for "=" with nothing
  // after it.
  std::optional<TokenSpan> default_;
  TokenId name;

  friend bool operator==(const Formal&, const Formal&) = default;
};

// A define with a name.
struct Define {
  // Absent for an object-like macro; present (maybe empty) for a
  // function-like one.
  std::optional<std::vector<Formal>> formals;
  TokenId name;
  TokenSpan line;  // the whole directive: the same tokens as its range
  TokenSpan body;  // trimmed

  friend bool operator==(const Define&, const Define&) = default;
};

// The one name of undef, ifdef, ifndef and elsif.
struct Name {
  TokenId name;
  friend bool operator==(const Name&, const Name&) = default;
};

// Include operands.
struct Literal {  // a quoted name: one STRING_LITERAL token
  TokenId token;
  friend bool operator==(const Literal&, const Literal&) = default;
};
struct Angled {  // the tokens between "<" and ">", trimmed
  TokenSpan tokens;
  friend bool operator==(const Angled&, const Angled&) = default;
};
struct Macro {  // tokens whose expansion gives the name
  TokenSpan tokens;
  friend bool operator==(const Macro&, const Macro&) = default;
};
using IncludeName = std::variant<Literal, Angled, Macro>;

struct Bare {
  friend bool operator==(const Bare&, const Bare&) = default;
};
// The rest of the line, trimmed (maybe empty).
struct Text {
  TokenSpan text;
  friend bool operator==(const Text&, const Text&) = default;
};
// A required operand is absent or unusable.
struct Missing {
  friend bool operator==(const Missing&, const Missing&) = default;
};

using Operands = std::variant<Define, Name, IncludeName, Bare, Text, Missing>;

struct Directive {
  Operands operands;
  // From the directive's own token to the end of what it reads; scans and
  // expansions go on after it.
  TokenSpan range;
  DirectiveType kind;

  bool missing() const { return std::holds_alternative<Missing>(operands); }
  friend bool operator==(const Directive&, const Directive&) = default;
};

// How the lines of a text end for the directives in it.
enum class Breaks : uint8_t {
  // As written: a line continuation goes on to the next line.
  Written,
  // A macro body, whose lines its define joined with line continuations:
  // each continuation ends a directive's line, as the line break it stands
  // for does once the body is expanded.
  Joined,
};

// Reads the directive of kind `kind` whose TICK_IDENT token is at `at`.
// A directive ends with its line, but for a define whose formal list is
// still open there: it goes on to the line of the ")" that closes the list
// before `limit` (the end of the range the caller works in). In a body
// (Breaks::Joined) every directive ends with its line of the body.
Directive parse(DirectiveType kind, const Input& input, uint32_t at, uint32_t limit = UINT32_MAX,
                Breaks lines = Breaks::Written);

// The index of the token that ends the line holding `start`: the first EOF,
// WHITESPACE holding a line feed, or WHITESPACE followed only by EOF; the
// token count when none does. Line continuations and comments never end it.
uint32_t end_of_line(const Input& input, uint32_t start);

// Whether the token at `t` is the one end_of_line stops at: EOF, WHITESPACE
// holding a line feed, or WHITESPACE followed only by EOF.
bool ends_line(const Input& input, uint32_t t);

// [first, end) without filler at either end; a range of filler alone is the
// empty range at `first`.
std::pair<uint32_t, uint32_t> trim(std::span<const Token> tokens, uint32_t first, uint32_t end);

// The first problem of a line directive's operands (a line number, a quoted
// file name and a level 0, 1 or 2), or none.
std::optional<std::string_view> line_problem(const Input& input, TokenSpan operands);

}  // namespace vemra_preproc::directive
