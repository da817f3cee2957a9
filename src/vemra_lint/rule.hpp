// The linter: named rules in groups, one table of both (rules.def, expanded
// here), the lint levels of a file (config.hpp), waivers written in the
// source (waiver.hpp), the syntax-rule pass (syntax_pass.hpp) and the
// design-rule pass (linter.hpp). The rules live in rules/, one module per
// topic. Nothing here prints or fails on its input: findings are
// diagnostics whose code is the rule's name.
//
// The rule table and what a syntax rule is handed. RULES is the registry:
// one row per rule, expanded from rules.def, pointing at a free function in
// the rule's topic module under rules/. Nothing registers itself; a row
// whose function is missing fails to link.
//
// A syntax rule is `void rule(Cx&)`, called once per file when the file's
// level for it is not allow. It reads the file's tree as written through the
// context: the nodes and tokens of the kinds its row lists, in preorder
// (gathered for all rules at once: one pass over the tree's nodes and, when
// some rule lists token kinds, one over its tokens), and anything it reaches
// from them through the tree's cursors. It reports each finding with
// Cx::report and keeps nothing between calls. A design rule is
// `void rule(DesignCx&)`; its context (linter.hpp) belongs to the design-rule pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_lint/config.hpp"
#include "vemra_parse/tree.hpp"
#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/tree.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra_lint::rule {

using vemra_syntax::SyntaxKind;
using vemra_syntax::tree::SyntaxNode;
using vemra_syntax::tree::SyntaxToken;
using vemra_syntax::tree::TextRange;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::diagnostic::Severity;

enum class Group : uint8_t {
#define GROUP(group, name, level) group,
#include "vemra_lint/rules.def"
};

// What a group is, beside its enumerator.
struct GroupRow {
  std::string_view name;        // "correctness", "suspicious", ...
  config::Level default_level;  // where its rules start before any configuration
};

inline constexpr std::array GROUPS = {
#define GROUP(group, name, level) GroupRow{name, config::Level::level},
#include "vemra_lint/rules.def"
};
inline constexpr size_t GROUP_COUNT = GROUPS.size();

constexpr std::string_view name(Group g) { return GROUPS[static_cast<size_t>(g)].name; }
constexpr config::Level default_level(Group g) { return GROUPS[static_cast<size_t>(g)].default_level; }
// The group of exactly that name (bytes and length), if any.
constexpr std::optional<Group> group_named(std::string_view name) {
  for (size_t i = 0; i < GROUPS.size(); ++i)
    if (GROUPS[i].name == name) return static_cast<Group>(i);
  return std::nullopt;
}

struct Cx;
struct DesignCx;
class Gathered;

enum class CheckKind : uint8_t { Syntax, Design };

// Which pass runs a rule, with its check function (the other one is null).
struct Check {
  CheckKind kind;
  void (*syntax)(Cx&) = nullptr;
  void (*design)(DesignCx&) = nullptr;
};

struct Rule {
  Check check;
  std::string_view name;         // the code of its findings; its key in levels and waivers
  std::string_view description;  // the line `lint --list` shows
  Group group;
  std::span<const SyntaxKind> visits;  // the kinds a syntax rule looks at
};

// The context type a row's check kind names (Syntax: Cx, Design: DesignCx).
using SyntaxCx = Cx;

}  // namespace vemra_lint::rule

// Every check function, declared from the table.
namespace vemra_lint::rules {
#define RULE(family, function, name, group, check, description, ...) \
  namespace family {                                                 \
  void function(rule::check##Cx&);                                   \
  }
#include "vemra_lint/rules.def"
}  // namespace vemra_lint::rules

namespace vemra_lint::rule {

namespace detail {
using enum vemra_syntax::kind::SyntaxKind;
// One list of visited kinds per row. LAST leads each list, so that an empty
// list is still an array; the span leaves it out.
#define RULE(family, function, name, group, check, description, ...) \
  inline constexpr SyntaxKind visits_##function[] = {LAST __VA_OPT__(, ) __VA_ARGS__};
#include "vemra_lint/rules.def"

constexpr Check check_of(void (*f)(Cx&)) { return {CheckKind::Syntax, f, nullptr}; }
constexpr Check check_of(void (*f)(DesignCx&)) { return {CheckKind::Design, nullptr, f}; }
}  // namespace detail

inline constexpr std::array RULES = {
#define RULE(family, function, name, group, check, description, ...)                \
  Rule{detail::check_of(&rules::family::function), name, description, Group::group, \
       std::span<const SyntaxKind>(detail::visits_##function).subspan(1)},
#include "vemra_lint/rules.def"
};

inline constexpr size_t RULE_COUNT = RULES.size();

// The rule of exactly that name, if any.
constexpr std::optional<size_t> rule_named(std::string_view name) {
  for (size_t i = 0; i < RULES.size(); ++i)
    if (RULES[i].name == name) return i;
  return std::nullopt;
}

// The index of the rule that code names: a name the table lacks (a rule
// renamed or dropped) fails the build where it is written.
consteval size_t index_of(std::string_view name) {
  if (std::optional<size_t> i = rule_named(name)) return *i;
  throw "no rule of this name in rules.def";
}

// The context of one call of one syntax rule.
struct Cx {
  const vemra_parse::tree::SyntaxTree& tree;
  const Rule& rule;
  std::vector<Diagnostic>& out;  // this rule's findings, empty when it starts
  Severity severity;             // warning at level warn, error at deny
  const Gathered& gathered;      // what the one walk of this file gathered

  // The nodes (or tokens) of kind k in the file, in preorder. k must stand in
  // the rule's row; any other kind is a fatal internal error.
  std::span<const SyntaxNode> nodes(SyntaxKind k) const;
  std::span<const SyntaxToken> tokens(SyntaxKind k) const;

  SyntaxNode root() const { return tree.parsed.root(); }
  vemra_text::span::SourceId source() const { return tree.source; }

  // From the start of the node's first token that is not trivia to the end
  // of its last; the node's own range when it holds none.
  static TextRange range(const SyntaxNode& node);
  // A finding of this rule at `at`, with its code and severity; add the
  // pointing text and any notes, then report it.
  Diagnostic finding(std::string message, TextRange at) const;
  void report(Diagnostic d) { out.push_back(std::move(d)); }
};

// What the one walk of a file gathers: the nodes and tokens of the wanted
// kinds, in preorder, one list per kind.
class Gathered {
 public:
  // Walks `root` once; token kinds cost a walk over every token, so they
  // are only walked when some wanted kind is a token kind.
  Gathered(const SyntaxNode& root, std::span<const SyntaxKind> wanted);

  bool wants(SyntaxKind k) const { return slot_[vemra_syntax::kind::raw(k)] != NONE; }
  // Empty when the kind was not wanted.
  std::span<const SyntaxNode> nodes(SyntaxKind k) const;
  std::span<const SyntaxToken> tokens(SyntaxKind k) const;

 private:
  static constexpr uint16_t NONE = 0xFFFF;
  std::array<uint16_t, vemra_syntax::kind::raw(SyntaxKind::LAST)> slot_;
  std::vector<std::vector<SyntaxNode>> nodes_;
  std::vector<std::vector<SyntaxToken>> tokens_;
};

}  // namespace vemra_lint::rule
