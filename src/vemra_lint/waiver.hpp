// Waivers written in the source: an attribute `(* vemra_allow = "names" *)`
// on a construct silences the named rules, and every rule of the named
// groups, for findings that lie inside that construct. Reading a file's
// waivers also reports the malformed ones as "invalid-waiver" warnings.
// Once read, Waivers hold no tree cursors, so they outlive the tree.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vemra_lint/rule.hpp"
#include "vemra_parse/tree.hpp"
#include "vemra_text/diagnostic.hpp"
#include "vemra_text/origins.hpp"

namespace vemra_lint::waiver {

using rule::TextRange;
using vemra_syntax::tree::SyntaxNode;
using vemra_text::diagnostic::Diagnostic;

// The attribute's name.
inline constexpr std::string_view ATTRIBUTE = "vemra_allow";

struct Entry {
  TextRange range;                 // the whole construct, trivia included
  std::vector<std::string> names;  // as written, also names that name nothing
  uint64_t rules = 0;              // bit i: the names cover row i of the table
};

struct Name {
  std::string_view text;
  TextRange range;  // in the file
};

// The names of an attribute instance's value: one string literal split at commas
// and white space, empty pieces dropped. Nothing when the attribute has no value,
// the value is anything but a single string literal, or its text cannot be
// cut inside its quotes.
std::optional<std::vector<Name>> value(const SyntaxNode& attr_spec);

struct Waivers {
  std::string path;  // the path the file was added with
  std::vector<Entry> entries;

  // Every waiver of the tree, in the order of the constructs' attributes;
  // appends one warning per malformed waiver to `out`.
  static Waivers read(const vemra_parse::tree::SyntaxTree& tree, std::vector<Diagnostic>& out);
  // The same over the tree's ATTRIBUTE_SPEC nodes, gathered in preorder.
  static Waivers read(const vemra_parse::tree::SyntaxTree& tree, std::span<const SyntaxNode> specs,
                      std::vector<Diagnostic>& out);

  // The syntax pass's test: some entry's range holds `at` and names the rule
  // (by table index) or its group.
  bool waives(size_t rule, TextRange at) const;

  // The design pass's test for a finding at `span` in the file's origins
  // table: mapped to where it is reported, it must lie in this file, inside
  // an entry that names the rule or its group.
  bool cover_span(const rule::Rule& rule, const vemra_text::origins::Origins& origins,
                  vemra_text::span::Span span) const;
};

}  // namespace vemra_lint::waiver
