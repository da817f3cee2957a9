/*
 * Turns the kinds form into a tree through the syntax Builder and prints any node back in one of
 * three token styles. read scans words: '(' marks the next word as a node kind, ')' finishes the
 * open node, and other words become tokens. print walks enter and exit events. In the Kinds style
 * it writes only texts that differ from default_text, escaped by encode, which decode reverses, so
 * reading that output rebuilds the same tokens.
 */
#include "support/tree_notation.hpp"

#include <gtest/gtest.h>

#include <cctype>

namespace vemra_test::notation {

namespace kind = vemra_syntax::kind;

namespace {

// A token's text unless the layout gives one: the kind's fixed text, or its
// name in lower case.
std::string default_text(SyntaxKind k) {
  std::string text(kind::text(k));
  if (text.empty())
    for (char c : kind::name(k)) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Undoes encode: '_' gives a blank, and a backslash takes the next byte literally except n, t and
// r; a backslash at the very end is kept as it is.
std::string decode(std::string_view written) {
  std::string out;
  for (size_t i = 0; i < written.size(); ++i) {
    char c = written[i];
    if (c == '_') {
      out += ' ';
    } else if (c == '\\' && i + 1 < written.size()) {
      char e = written[++i];
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    } else {
      out += c;
    }
  }
  return out;
}

std::string encode(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case ' ': out += '_'; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      // Escaped so that read's word splitting and decode give them back; for example a_(b becomes
      // a\_\(b.
      case '_':
      case '(':
      case ')':
      case '\\':
        out += '\\';
        out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

SyntaxKind kind_named(std::string_view name) {
  // Linear scan over every kind below LAST.
  for (uint16_t v = 0; v < kind::raw(SyntaxKind::LAST); ++v)
    if (kind::name(SyntaxKind{v}) == name) return SyntaxKind{v};
  ADD_FAILURE() << "no kind " << name;
  return SyntaxKind::LEX_ERROR;
}

vemra_syntax::tree::Tree read(std::string_view layout) {
  vemra_syntax::tree::Builder b;
  bool opening = false;
  for (size_t i = 0; i < layout.size();) {
    char c = layout[i];
    if (blank(c)) {
      ++i;
    } else if (c == '(') {
      opening = true;
      ++i;
    } else if (c == ')') {
      b.finish_node();
      ++i;
    } else {
      size_t start = i;
      while (i < layout.size() && !blank(layout[i]) && layout[i] != '(' && layout[i] != ')')
        i += layout[i] == '\\' && i + 1 < layout.size() ? 2 : 1;
      std::string_view word = layout.substr(start, i - start);
      if (opening) {
        b.start_node(kind_named(word));
        opening = false;
        continue;
      }
      // Split at the first '=', so the text may hold more of them; LEX_ERROR= yields an empty text
      // rather than the default.
      size_t eq = word.find('=');
      SyntaxKind k = kind_named(word.substr(0, eq));
      b.token(k, eq == std::string_view::npos ? default_text(k) : decode(word.substr(eq + 1)));
    }
  }
  return b.finish();
}

std::string print(const SyntaxNode& node, Tokens tokens) {
  std::string out;
  for (const auto& ev : node.preorder_with_tokens()) {
    if (auto n = ev.item.as_node()) {
      if (!ev.enter()) {
        out += ')';
        continue;
      }
      // Only the first node goes without a separating blank.
      if (!out.empty()) out += ' ';
      out += '(';
      out += kind::name(n->kind());
      continue;
    }
    if (!ev.enter()) continue;
    auto t = *ev.item.as_token();
    SyntaxKind k = t.kind();
    switch (tokens) {
      case Tokens::Grammar:
        if (kind::is_trivia(k)) continue;
        out += ' ';
        out += t.text();
        break;
      case Tokens::Lossless:
        out += ' ';
        out += k == SyntaxKind::WHITESPACE ? std::string_view("_") : t.text();
        break;
      case Tokens::Kinds:
        out += ' ';
        out += kind::name(k);
        // An omitted text is restored by read through default_text.
        if (t.text() != default_text(k)) {
          out += '=';
          out += encode(t.text());
        }
        break;
    }
  }
  return out;
}

}  // namespace vemra_test::notation
