// The one notation in which tests write and show syntax trees:
//   (SOURCE_FILE (MODULE_DECL module m ;))
// "(KIND" opens a node and ")" closes it; every other word is a token. A
// printed tree shows its tokens by their text; a tree written for `read`
// names each token by its kind: "KIND" is a token with the kind's fixed text
// (or its name in lower case when it has none), "KIND=text" one with that
// text, in which "_" stands for a blank, and \n, \r, \t, \_, \(, \) and
// \\ for a line feed, a carriage return, a tab, an underscore, the
// parentheses and a backslash.
//   (SOURCE_FILE (MODULE_DECL MODULE_KW WHITESPACE=_ IDENT=m SEMICOLON))
#pragma once

#include <string>
#include <string_view>

#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_test::notation {

using vemra_syntax::SyntaxKind;
using vemra_syntax::tree::SyntaxNode;

// The kind of that name; a test failure and LEX_ERROR for no kind.
SyntaxKind kind_named(std::string_view name);

// The tree a layout in the kinds form describes.
vemra_syntax::tree::Tree read(std::string_view layout);

enum class Tokens {
  Grammar,   // the texts of the tokens that are not trivia
  Lossless,  // the texts of every token, white space as "_"
  Kinds,     // the form `read` takes back
};

// A node and everything below it.
std::string print(const SyntaxNode& node, Tokens tokens = Tokens::Grammar);

}  // namespace vemra_test::notation
