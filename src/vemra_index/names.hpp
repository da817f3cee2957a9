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
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra_index/summary.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_index::names {

using summary::DeclarationKind;
using summary::ReferenceKind;
using vemra_syntax::tree::SyntaxNode;
using vemra_syntax::tree::SyntaxToken;

// The role a name plays: declared, repeated after a definition's end
// keyword, or used. Two roles serve renaming alone and are never indexed: a
// mention is a use the file index does not count (a forward class typedef,
// a name given to a system function, the head of a hierarchical name); an
// unsure name may use a definition, but the scan cannot tell (where text
// kept verbatim in the definition holding it may declare it).
struct Role {
  enum class Tag : uint8_t { Declaration = 0, EndLabel = 1, Reference = 2, Mention = 3, Unsure = 4 };

  Tag tag = Tag::Declaration;
  DeclarationKind declaration = DeclarationKind::Module;  // Declaration, EndLabel
  ReferenceKind reference = ReferenceKind::Instance;      // Reference

  static constexpr Role declared(DeclarationKind k) { return {Tag::Declaration, k, ReferenceKind::Instance}; }
  static constexpr Role end_label(DeclarationKind k) { return {Tag::EndLabel, k, ReferenceKind::Instance}; }
  static constexpr Role used(ReferenceKind k) { return {Tag::Reference, DeclarationKind::Module, k}; }
  static constexpr Role mentioned() { return {Tag::Mention, DeclarationKind::Module, ReferenceKind::Instance}; }
  static constexpr Role unsure() { return {Tag::Unsure, DeclarationKind::Module, ReferenceKind::Instance}; }

  friend bool operator==(const Role&, const Role&) = default;
};

// One name: its token (IDENT or ESCAPED_IDENT, in place in the tree) and role.
struct Name {
  SyntaxToken token;
  Role role;
};

// Every name the tree under `root` declares, repeats, uses or may use,
// sorted stably by token start: names on one token keep the order found,
// declarations and end labels before references.
//
// A cast's type, a type parameter's value or a name given to `type(...)`
// is a Type reference, and the head of a hierarchical name or a name given
// to a system function a mention, only when the definition that holds it
// declares nothing of that name: a local name hides a definition's.
std::vector<Name> names(const SyntaxNode& root);

// Maps a name's key (vemra_syntax::facts::name_key) to its new text, or to nothing to keep it.
using Rename = std::function<std::optional<std::string>(std::string_view)>;

// The tree's text with every name `names` finds passed through `rename` and
// the mapped ones replaced in place; an escaped identifier keeps its
// backslash and trailing blank around the new name. Unsure names are left
// as written (their callers warn of them); all other bytes are copied
// unchanged, but for the stretches in `cut` (offsets in the tree's text,
// ascending, apart), which are left out with the names in them.
std::string renamed(const SyntaxNode& root, const Rename& rename,
                    std::span<const std::pair<uint32_t, uint32_t>> cut = {});

}  // namespace vemra_index::names
