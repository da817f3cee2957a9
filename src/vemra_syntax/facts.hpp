// Small facts of SystemVerilog syntax that several stages test: the kinds of
// a few token classes, a node's outer significant tokens, the key a name is
// compared by, and the pragma lines that open and close a protected
// envelope. Each lives here once, so the preprocessor, the parser, the
// formatter, lowering, the linter and the file index cannot drift apart.
// Nothing here allocates.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_syntax::facts {

using kind::KindSet;
using K = SyntaxKind;

// The tokens that name something: a plain or an escaped identifier.
inline constexpr KindSet NAME_TOKENS{K::IDENT, K::ESCAPED_IDENT};
constexpr bool is_name(SyntaxKind k) { return NAME_TOKENS.has(k); }

// The tokens a name reference (NAME_REF) may stand for: names, system names,
// and the keywords that read as primaries (`this`, `null`, `$`, type keywords
// used as casts and the like).
inline constexpr KindSet REFERENCE_TOKENS{
    K::IDENT,       K::ESCAPED_IDENT, K::SYSTEM_IDENT, K::THIS_KW,    K::SUPER_KW, K::NEW_KW,  K::NULL_KW,
    K::DOLLAR,      K::DEFAULT_KW,    K::VOID_KW,      K::BIT_KW,     K::LOGIC_KW, K::REG_KW,  K::BYTE_KW,
    K::SHORTINT_KW, K::INT_KW,        K::LONGINT_KW,   K::INTEGER_KW, K::TIME_KW,  K::REAL_KW, K::SHORTREAL_KW,
    K::REALTIME_KW, K::STRING_KW,     K::SIGNED_KW,    K::UNSIGNED_KW};

// The operators of a prefix (unary) expression.
inline constexpr KindSet UNARY_OPERATORS{K::PLUS,        K::MINUS,     K::BANG,       K::TILDE, K::AMP,
                                         K::TILDE_AMP,   K::PIPE,      K::TILDE_PIPE, K::CARET, K::TILDE_CARET,
                                         K::CARET_TILDE, K::PLUS_PLUS, K::MINUS_MINUS};
constexpr bool is_unary_operator(SyntaxKind k) { return UNARY_OPERATORS.has(k); }

// "=" and the compound assignment operators: what may assign inside an
// expression.
inline constexpr KindSet ASSIGNMENT_OPERATORS{K::EQ,          K::PLUS_EQ,  K::MINUS_EQ,   K::STAR_EQ,  K::SLASH_EQ,
                                              K::PERCENT_EQ,  K::AMP_EQ,   K::PIPE_EQ,    K::CARET_EQ, K::LT_LT_EQ,
                                              K::LT_LT_LT_EQ, K::GT_GT_EQ, K::GT_GT_GT_EQ};
constexpr bool is_assignment_operator(SyntaxKind k) { return ASSIGNMENT_OPERATORS.has(k); }

// The operators an assignment statement may take: the above and the
// non-blocking "<=".
inline constexpr KindSet STATEMENT_ASSIGNMENT_OPERATORS = ASSIGNMENT_OPERATORS | KindSet(K::LT_EQ);
constexpr bool is_statement_assignment_operator(SyntaxKind k) { return STATEMENT_ASSIGNMENT_OPERATORS.has(k); }

// The net-type keywords, which make a declaration a net declaration.
inline constexpr KindSet NET_TYPES{K::INTERCONNECT_KW, K::SUPPLY0_KW, K::SUPPLY1_KW, K::TRI_KW,    K::TRI0_KW,
                                   K::TRI1_KW,         K::TRIAND_KW,  K::TRIOR_KW,   K::TRIREG_KW, K::UWIRE_KW,
                                   K::WAND_KW,         K::WIRE_KW,    K::WOR_KW};
constexpr bool is_net_type(SyntaxKind k) { return NET_TYPES.has(k); }

// The declarations with a body of items that may stand at the top of a
// file, one row each: the node, the keyword that ends it, and the narrowest
// category it belongs to. The categories nest, each taking those before it:
//   DESIGN_ELEMENTS  a module, interface or program: what an instance
//                    names, with ports and parameters of its own;
//   DESIGN_UNITS     and a package: what a design is made of, each a
//                    definition of the design;
//   DESIGN_UNITS_AND_CLASSES  and a class: every row, each a named scope of
//                    its own items.
enum class Unit : uint8_t { DesignElement, DesignUnit, Class };

struct UnitRow {
  SyntaxKind node;
  SyntaxKind end;
  Unit category;
};

inline constexpr UnitRow UNITS[] = {
    {K::MODULE_DECL, K::ENDMODULE_KW, Unit::DesignElement},
    {K::INTERFACE_DECL, K::ENDINTERFACE_KW, Unit::DesignElement},
    {K::PROGRAM_DECL, K::ENDPROGRAM_KW, Unit::DesignElement},
    {K::PACKAGE_DECL, K::ENDPACKAGE_KW, Unit::DesignUnit},
    {K::CLASS_DECL, K::ENDCLASS_KW, Unit::Class},
};

// The row of a unit's node kind; null for any other kind.
constexpr const UnitRow* unit(SyntaxKind node) {
  for (const UnitRow& u : UNITS)
    if (u.node == node) return &u;
  return nullptr;
}

constexpr KindSet units_up_to(Unit widest) {
  KindSet s;
  for (const UnitRow& u : UNITS)
    if (u.category <= widest) s.add(u.node);
  return s;
}
inline constexpr KindSet DESIGN_ELEMENTS = units_up_to(Unit::DesignElement);
inline constexpr KindSet DESIGN_UNITS = units_up_to(Unit::DesignUnit);
inline constexpr KindSet DESIGN_UNITS_AND_CLASSES = units_up_to(Unit::Class);

// The infix operators of an expression, one row each: the operator, its
// binding powers (higher binds tighter; a right power below the left makes
// it right-associative) and the node it makes. The parser reads the powers;
// BINARY_OPERATORS, those that make a BIN_EXPR, are the operators a binary
// expression holds.
struct InfixRow {
  SyntaxKind op;
  uint8_t left;
  uint8_t right;
  SyntaxKind node;
};

inline constexpr InfixRow INFIX_OPERATORS[] = {
    {K::MINUS_GT, 3, 2, K::BIN_EXPR},
    {K::LT_MINUS_GT, 3, 2, K::BIN_EXPR},
    {K::QUESTION, 5, 4, K::TERNARY_EXPR},
    {K::AMP_AMP_AMP, 5, 6, K::BIN_EXPR},
    {K::PIPE_PIPE, 6, 7, K::BIN_EXPR},
    {K::AMP_AMP, 8, 9, K::BIN_EXPR},
    {K::MATCHES_KW, 9, 10, K::BIN_EXPR},
    {K::PIPE, 10, 11, K::BIN_EXPR},
    {K::CARET, 12, 13, K::BIN_EXPR},
    {K::CARET_TILDE, 12, 13, K::BIN_EXPR},
    {K::TILDE_CARET, 12, 13, K::BIN_EXPR},
    {K::AMP, 14, 15, K::BIN_EXPR},
    {K::EQ_EQ, 16, 17, K::BIN_EXPR},
    {K::EQ_EQ_EQ, 16, 17, K::BIN_EXPR},
    {K::EQ_EQ_QUESTION, 16, 17, K::BIN_EXPR},
    {K::BANG_EQ, 16, 17, K::BIN_EXPR},
    {K::BANG_EQ_EQ, 16, 17, K::BIN_EXPR},
    {K::BANG_EQ_QUESTION, 16, 17, K::BIN_EXPR},
    {K::LT, 18, 19, K::BIN_EXPR},
    {K::LT_EQ, 18, 19, K::BIN_EXPR},
    {K::GT, 18, 19, K::BIN_EXPR},
    {K::GT_EQ, 18, 19, K::BIN_EXPR},
    {K::INSIDE_KW, 18, 19, K::INSIDE_EXPR},
    {K::DIST_KW, 18, 19, K::DIST_EXPR},
    {K::LT_LT, 20, 21, K::BIN_EXPR},
    {K::LT_LT_LT, 20, 21, K::BIN_EXPR},
    {K::GT_GT, 20, 21, K::BIN_EXPR},
    {K::GT_GT_GT, 20, 21, K::BIN_EXPR},
    {K::PLUS, 22, 23, K::BIN_EXPR},
    {K::MINUS, 22, 23, K::BIN_EXPR},
    {K::STAR, 24, 25, K::BIN_EXPR},
    {K::SLASH, 24, 25, K::BIN_EXPR},
    {K::PERCENT, 24, 25, K::BIN_EXPR},
    {K::STAR_STAR, 27, 26, K::BIN_EXPR},
};

inline constexpr KindSet BINARY_OPERATORS = [] {
  KindSet s;
  for (const InfixRow& r : INFIX_OPERATORS)
    if (r.node == K::BIN_EXPR) s.add(r.op);
  return s;
}();

// The first and the last token inside the node, at any depth, that is not
// trivia; none when the node holds only trivia.
// Whether `node` is an item of the file: a child of the root, or of a
// branch of a conditional region that is one.
bool at_file_level(const tree::SyntaxNode& node);

std::optional<tree::SyntaxToken> first_significant(const tree::SyntaxNode& node);
std::optional<tree::SyntaxToken> last_significant(const tree::SyntaxNode& node);
// The same of an element: a token is its own first.
inline std::optional<tree::SyntaxToken> first_significant(const tree::SyntaxElement& e) {
  return e.is_token() ? e.as_token() : first_significant(*e.as_node());
}

// The text a name is stored and compared by: the token's text, or for an
// escaped identifier (a text that begins with a backslash) the text without
// the backslash and without the white space that ends it, any character
// Unicode counts as white space. So \abc and abc are one name.
std::string_view name_key(std::string_view token_text);

// Whether a backtick name met on a later line of a define's formal list,
// while the list is still open, leaves the list unclosed: any directive but
// the built-ins `__FILE__ and `__LINE__, whose values a default may hold. A
// list left open by mistake then takes no more than its define's own line.
// The lexer and the directive reader decide it alike.
bool ends_formal_list(std::string_view tick_text);

// Protected envelopes. An envelope opens at a "`pragma" token whose next
// words on its line are "protect" and "begin_protected", and closes at one
// whose next words are "protect" and "end_protected". Only white space
// without a line feed may stand between the words: a comment or a line end
// breaks them, and the line is then an ordinary pragma.
inline constexpr std::string_view PRAGMA = "`pragma";
inline constexpr std::string_view BEGIN_PROTECTED = "begin_protected";
inline constexpr std::string_view END_PROTECTED = "end_protected";

// One token handed to `protects`.
struct Word {
  SyntaxKind kind;
  std::string_view text;
};

// Whether the tokens that follow a "`pragma" token read "protect" and then
// `keyword` on its line. `next()` gives those tokens in order, as
// std::optional<Word>, and nothing past the last.
template <class Next>
bool protects(Next&& next, std::string_view keyword) {
  // The next token past white space on the pragma's line, if any.
  auto word = [&]() -> std::optional<std::string_view> {
    while (std::optional<Word> w = next()) {
      if (w->kind != K::WHITESPACE) return w->text;
      if (w->text.find('\n') != std::string_view::npos) return std::nullopt;
    }
    return std::nullopt;
  };
  std::optional<std::string_view> w = word();
  if (!w || *w != "protect") return false;
  w = word();
  return w && *w == keyword;
}

// Whether the tree holds the opening line of a protected envelope. Tokens
// are matched by text, so the test holds on a tree of a file as written and
// on one of its expansion, where the envelope is kept as trivia.
bool encrypted(const tree::SyntaxNode& root);

}  // namespace vemra_syntax::facts
