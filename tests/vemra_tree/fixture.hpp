// A small language and a bracket notation for building test trees:
//   [R [S 'a' ' ' ';'] [E] 'b']
// is a node R holding a node S (tokens "a", " ", ";"), an empty node E and
// the token "b". Node kinds are single capital letters; a token's kind is
// WS for blanks, WORD for letters and digits, PUNCT otherwise.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "vemra_tree/tree.hpp"

namespace vemra_tree_test {

enum class K : uint16_t { WS, WORD, PUNCT, NODE_A = 100 };

// Node kind of a capital letter.
constexpr K node_kind(char c) { return static_cast<K>(static_cast<uint16_t>(K::NODE_A) + (c - 'A')); }

struct Lang {
  using Kind = K;
  static K kind_from_raw(uint16_t raw) { return static_cast<K>(raw); }
  static uint16_t kind_to_raw(K k) { return static_cast<uint16_t>(k); }
};

using Tree = vemra_tree::Tree<Lang>;
using Node = vemra_tree::Node<Lang>;
using Token = vemra_tree::Token<Lang>;
using Element = vemra_tree::Element<Lang>;

inline K token_kind(std::string_view text) {
  if (!text.empty() && std::isspace(static_cast<unsigned char>(text[0]))) return K::WS;
  if (!text.empty() && std::isalnum(static_cast<unsigned char>(text[0]))) return K::WORD;
  return K::PUNCT;
}

inline Tree build(std::string_view layout) {
  vemra_tree::Builder<Lang> b;
  for (size_t i = 0; i < layout.size();) {
    char c = layout[i];
    if (c == '[') {
      b.start_node(node_kind(layout[i + 1]));
      i += 2;
    } else if (c == ']') {
      b.finish_node();
      ++i;
    } else if (c == '\'') {
      size_t end = layout.find('\'', i + 1);
      std::string_view text = layout.substr(i + 1, end - i - 1);
      b.token(token_kind(text), text);
      i = end + 1;
    } else {
      ++i;
    }
  }
  return b.finish();
}

// A node's kind letter, or a token's text in quotes.
inline std::string show(const Element& e) {
  if (auto t = e.as_token()) return "'" + std::string(t->text()) + "'";
  return std::string(1, static_cast<char>('A' + (static_cast<uint16_t>(e.kind()) - 100)));
}

}  // namespace vemra_tree_test
