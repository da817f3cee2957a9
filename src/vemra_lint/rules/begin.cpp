// Begin rules: bodies of conditionals, loops and processes written without
// `begin`.
#include <fmt/format.h>

#include "vemra_lint/rules/support.hpp"

namespace vemra_lint::rules::begin {

namespace {

std::optional<SyntaxNode> node_of(const std::optional<ast::Item>& item) {
  if (!item) return std::nullopt;
  return item->syntax();
}

// Reports the keyword unless the body is a begin block. Text the grammar
// did not cover and macro usages are not looked behind.
void check(Cx& cx, const std::optional<SyntaxToken>& keyword, const std::optional<SyntaxNode>& body) {
  if (!keyword || !body) return;
  // A labelled block is still a block: `lbl : begin ... end`.
  std::optional<SyntaxNode> stmt = body;
  if (stmt->kind() == SyntaxKind::LABELED_STMT) stmt = node_of(ast::LabeledStmt::cast(*stmt)->body());
  if (!stmt) return;
  SyntaxKind k = stmt->kind();
  if (k == SyntaxKind::VERBATIM || k == SyntaxKind::MACRO_CALL) return;
  if (k == SyntaxKind::BLOCK && begin_of(*stmt)) return;
  cx.report(cx.finding(fmt::format("`{}` without `begin`", keyword->text()), keyword->range())
                .pointing("add `begin` and `end`"));
}

// The `if` and `foreach` of a constraint hold constraints, which take no
// `begin`.
bool in_constraint(const SyntaxNode& n) { return inside(n, SyntaxKind::CONSTRAINT_BLOCK); }

// A loop's keyword and its body, the first item after its header.
template <typename Loop>
void loops(Cx& cx, SyntaxKind keyword) {
  for (const SyntaxNode& n : cx.nodes(Loop::KIND))
    if (!in_constraint(n)) check(cx, ast::support::token(n, {keyword}), node_of(Loop::cast(n)->body()));
}

}  // namespace

void explicit_begin(Cx& cx) {
  for (const SyntaxNode& n : cx.nodes(SyntaxKind::IF_STMT)) {
    if (in_constraint(n)) continue;
    auto stmt = *ast::IfStmt::cast(n);
    check(cx, ast::support::token(n, {SyntaxKind::IF_KW}), node_of(stmt.then_branch()));
    // `else if` is the inner `if`'s to answer for.
    auto other = node_of(stmt.else_branch());
    if (other && other->kind() == SyntaxKind::IF_STMT) other.reset();
    check(cx, stmt.else_kw(), other);
  }
  for (const SyntaxNode& n : cx.nodes(SyntaxKind::PROCEDURAL_BLOCK)) {
    auto process = *ast::ProceduralBlock::cast(n);
    // A process's body stands behind its timing control.
    auto body = node_of(process.body());
    if (body && body->kind() == SyntaxKind::TIMING_STMT) body = node_of(ast::TimingStmt::cast(*body)->body());
    check(cx, process.keyword(), body);
  }
  loops<ast::ForStmt>(cx, SyntaxKind::FOR_KW);
  loops<ast::ForeachStmt>(cx, SyntaxKind::FOREACH_KW);
  loops<ast::WhileStmt>(cx, SyntaxKind::WHILE_KW);
  loops<ast::ForeverStmt>(cx, SyntaxKind::FOREVER_KW);
}

}  // namespace vemra_lint::rules::begin
