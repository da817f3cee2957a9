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
  std::string path;            // the path the file was added with
  std::vector<Entry> entries;  // fixed once made: the lookup below indexes their ranges

  Waivers() = default;
  Waivers(std::string path, std::vector<Entry> entries);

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

 private:
  // The entries by start, the widest first among equal starts, so a finding
  // is looked up by its position: the entries that can hold it are the last
  // one starting at or before it and the chain of entries still open there
  // (`up_`), as deep as the constructs nest, however many a file has.
  std::vector<uint32_t> by_start_;
  std::vector<uint32_t> up_;  // per position in `by_start_`: the one below it, or NONE
  static constexpr uint32_t NONE = UINT32_MAX;

  bool held(size_t rule, TextRange at, uint32_t from) const;
};

}  // namespace vemra_lint::waiver
