// Generate rules: generate blocks without a label or with a label of another
// style, and begin blocks standing directly in a module or a generate region.
#include "vemra_lint/rules/generate.hpp"

#include <fmt/format.h>

#include "vemra_lint/rules/support.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_lint::rules::generate {

namespace {

bool forms_scope(SyntaxKind k) {
  if (vemra_syntax::facts::DESIGN_UNITS_AND_CLASSES.has(k)) return true;
  switch (k) {
    case SyntaxKind::PROCEDURAL_BLOCK:
    case SyntaxKind::FUNCTION_DECL:
    case SyntaxKind::TASK_DECL:
    case SyntaxKind::CLOCKING_DECL:
    case SyntaxKind::PROPERTY_DECL:
    case SyntaxKind::SEQUENCE_DECL:
    case SyntaxKind::CONCURRENT_ASSERTION:
    case SyntaxKind::COVERGROUP_DECL:
    case SyntaxKind::CONSTRAINT_DECL:
    case SyntaxKind::IMMEDIATE_ASSERTION: return true;
    default: return false;
  }
}

// `ifdef regions and statement labels stand between a construct and what it
// holds without changing where it stands.
bool transparent(SyntaxKind k) {
  return k == SyntaxKind::CONDITIONAL_REGION || k == SyntaxKind::CONDITIONAL_BRANCH || k == SyntaxKind::LABELED_STMT;
}

// The nearest strict ancestor that is not transparent.
std::optional<SyntaxNode> parent(const SyntaxNode& node) {
  for (auto p = node.parent(); p; p = p->parent())
    if (!transparent(p->kind())) return p;
  return std::nullopt;
}

struct GenerateBlock {
  SyntaxNode block;
  SyntaxToken begin;
};

// The begin blocks of generate `if`, `case` and `for` constructs of design
// elements, nested ones and those inside generate regions included.
template <typename F>
void generate_blocks(Cx& cx, F&& each) {
  for (const SyntaxNode& block : cx.nodes(SyntaxKind::BLOCK)) {
    auto up = parent(block);
    if (!up || (up->kind() != SyntaxKind::IF_STMT && up->kind() != SyntaxKind::CASE_ITEM &&
                up->kind() != SyntaxKind::FOR_STMT))
      continue;
    auto in = scope(block);
    if (!in || !vemra_syntax::facts::DESIGN_ELEMENTS.has(in->kind())) continue;
    if (auto begin = begin_of(block)) each(GenerateBlock{block, *begin});
  }
}

// Begin blocks whose parent, seen through `ifdef regions and labels, is of
// the kind.
void begin_blocks_in(Cx& cx, SyntaxKind container, std::string_view message) {
  for (const SyntaxNode& block : cx.nodes(SyntaxKind::BLOCK)) {
    auto up = parent(block);
    if (!up || up->kind() != container) continue;
    if (auto begin = begin_of(block))
      cx.report(cx.finding(std::string(message), begin->range()).pointing("drop the `begin` and `end`"));
  }
}

}  // namespace

std::optional<SyntaxToken> label(const SyntaxNode& block) {
  Tokens tokens(block);
  auto t = tokens.next();
  while (t && t->kind() != SyntaxKind::BEGIN_KW) t = tokens.next();
  if (t) {
    auto colon = tokens.next();
    if (colon && colon->kind() == SyntaxKind::COLON) {
      auto name = tokens.next();
      if (name && name->kind() == SyntaxKind::IDENT) return name;
    }
  }
  auto up = block.parent();
  if (up && up->kind() == SyntaxKind::LABELED_STMT) return ast::support::token(*up, {SyntaxKind::IDENT});
  return std::nullopt;
}

std::optional<SyntaxNode> scope(const SyntaxNode& node) {
  for (auto p = node.parent(); p; p = p->parent())
    if (forms_scope(p->kind())) return p;
  return std::nullopt;
}

void generate_label(Cx& cx) {
  generate_blocks(cx, [&](const GenerateBlock& g) {
    if (!label(g.block))
      cx.report(
          cx.finding("a generate block without a label", g.begin.range()).pointing("name it: `begin : gen_name`"));
  });
}

void generate_label_prefix(Cx& cx) {
  generate_blocks(cx, [&](const GenerateBlock& g) {
    auto name = label(g.block);
    if (!name) return;
    std::string_view text = name->text();
    if (text.starts_with("gen_") || text.starts_with("g_")) return;
    cx.report(
        cx.finding(fmt::format("generate block `{}` does not start with `gen_` or `g_`", cut(text)), name->range()));
  });
}

void module_begin_block(Cx& cx) {
  begin_blocks_in(cx, SyntaxKind::MODULE_DECL, "a `begin` block directly in a module");
}

void v2001_generate_begin(Cx& cx) {
  begin_blocks_in(cx, SyntaxKind::GENERATE_REGION, "a `begin` block directly inside `generate`");
}

}  // namespace vemra_lint::rules::generate
