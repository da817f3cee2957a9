// The definition-name scan: the names of design elements a tree declares,
// repeats as end labels or uses, each on its token with the role it plays;
// and renaming those names in the tree's text.
//
// The scan is syntactic and tolerant: text the parser kept verbatim is still
// searched, by keyword and by shape, so a file the grammar does not fully
// cover still yields its declarations and instantiations. Definitions nested
// inside other definitions are no declarations of the file; every branch of
// every conditional region counts. The scan never fails and reports nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_index/summary.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_index::names {

using summary::DeclarationKind;
using summary::ReferenceKind;
using vemra_syntax::tree::SyntaxNode;
using vemra_syntax::tree::SyntaxToken;

// The role a name plays: declared, repeated after a definition's end
// keyword, or used.
struct Role {
  enum class Tag : uint8_t { Declaration = 0, EndLabel = 1, Reference = 2 };

  Tag tag = Tag::Declaration;
  DeclarationKind declaration = DeclarationKind::Module;  // Declaration, EndLabel
  ReferenceKind reference = ReferenceKind::Instance;      // Reference

  static Role declared(DeclarationKind k) { return {Tag::Declaration, k, ReferenceKind::Instance}; }
  static Role end_label(DeclarationKind k) { return {Tag::EndLabel, k, ReferenceKind::Instance}; }
  static Role used(ReferenceKind k) { return {Tag::Reference, DeclarationKind::Module, k}; }

  friend bool operator==(const Role&, const Role&) = default;
};

// One name: its token (IDENT or ESCAPED_IDENT, in place in the tree) and role.
struct Name {
  SyntaxToken token;
  Role role;
};

// Every name the tree under `root` declares, repeats or uses, sorted stably
// by token start: names on one token keep the order found, declarations and
// end labels before references.
std::vector<Name> names(const SyntaxNode& root);

// Maps a name's key (vemra_syntax::facts::name_key) to its new text, or to nothing to keep it.
using Rename = std::function<std::optional<std::string>(std::string_view)>;

// The tree's text with every name `names` finds passed through `rename` and
// the mapped ones replaced in place; an escaped identifier keeps its
// backslash and trailing blank around the new name. All other bytes are
// copied unchanged.
std::string renamed(const SyntaxNode& root, const Rename& rename);

}  // namespace vemra_index::names
