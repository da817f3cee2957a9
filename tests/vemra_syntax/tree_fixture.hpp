// Builds SyntaxKind trees from a short notation: "(KIND" opens a node, ")"
// closes it, "KIND" is a token whose text is the kind's fixed text (or its
// name in lower case when it has none) and "KIND=text" a token with that text.
//   (SOURCE_FILE (MODULE_DECL MODULE_KW WHITESPACE=_ IDENT=m SEMICOLON))
// In a token text, an underscore stands for a blank and \n for a line feed.
#pragma once

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_syntax_test {

using vemra_syntax::SyntaxKind;

inline SyntaxKind kind_named(const std::string& name) {
  for (uint16_t v = 0; v < vemra_syntax::kind::raw(SyntaxKind::LAST); ++v)
    if (vemra_syntax::kind::name(SyntaxKind{v}) == name) return SyntaxKind{v};
  ADD_FAILURE() << "no kind " << name;
  return SyntaxKind::LEX_ERROR;
}

inline vemra_syntax::tree::Tree build(const std::string& layout) {
  vemra_syntax::tree::Builder b;
  std::string spaced;
  for (char c : layout) {
    if (c == '(' || c == ')')
      spaced += std::string(" ") + c + " ";
    else
      spaced += c;
  }
  std::istringstream in(spaced);
  std::string word;
  bool opening = false;
  while (in >> word) {
    if (word == "(") {
      opening = true;
    } else if (word == ")") {
      b.finish_node();
    } else if (opening) {
      b.start_node(kind_named(word));
      opening = false;
    } else {
      size_t eq = word.find('=');
      SyntaxKind k = kind_named(word.substr(0, eq));
      std::string text;
      if (eq != std::string::npos) {
        text = word.substr(eq + 1);
        std::replace(text.begin(), text.end(), '_', ' ');
        for (size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
      } else {
        text = std::string(vemra_syntax::kind::text(k));
        if (text.empty())
          for (char c : word) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      b.token(k, text);
    }
  }
  return b.finish();
}

}  // namespace vemra_syntax_test
