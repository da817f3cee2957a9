// Procedural rules: `always @*`, the kind of assignment each process makes,
// and what `disable` names.
#include <string_view>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "vemra_lint/rules/generate.hpp"
#include "vemra_lint/rules/support.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_lint::rules::procedural {

namespace {

using enum vemra_syntax::kind::SyntaxKind;

// One write: the operator, and the expression written to if there is one.
struct Write {
  SyntaxToken op;
  std::optional<SyntaxNode> target;
};

// The keyword of a process. It is nearly always the process's first token,
// which is found without reading the children one by one.
std::optional<SyntaxToken> keyword_of(const SyntaxNode& process) {
  static constexpr vemra_syntax::kind::KindSet KEYWORDS{ALWAYS_KW,       ALWAYS_COMB_KW, ALWAYS_FF_KW,
                                                        ALWAYS_LATCH_KW, INITIAL_KW,     FINAL_KW};
  for (auto t = process.first_token(); t && t->parent() == process; t = t->next_token()) {
    if (vemra_syntax::kind::is_trivia(t->kind())) continue;
    if (KEYWORDS.has(t->kind())) return t;
    break;
  }
  return ast::ProceduralBlock::cast(process)->keyword();
}

// The processes opened by the keyword, in preorder.
template <typename F>
void blocks(Cx& cx, SyntaxKind keyword, F&& each) {
  for (const SyntaxNode& n : cx.nodes(PROCEDURAL_BLOCK)) {
    auto kw = keyword_of(n);
    if (kw && kw->kind() == keyword) each(n);
  }
}

std::optional<SyntaxNode> first_expr(const SyntaxNode& n) {
  auto e = ast::support::child<ast::Expr>(n);
  if (!e) return std::nullopt;
  return e->syntax();
}

std::optional<Write> step_of(const std::optional<SyntaxToken>& op, const SyntaxNode& operand_of) {
  if (!op || (op->kind() != PLUS_PLUS && op->kind() != MINUS_MINUS)) return std::nullopt;
  return Write{*op, first_expr(operand_of)};
}

// The write an expression statement makes: an assignment, `++` or `--`.
std::optional<Write> write_of(const SyntaxNode& stmt) {
  if (auto assignment = ast::support::child<ast::Assignment>(stmt)) {
    const SyntaxNode& a = assignment->syntax();
    auto op = ast::support::token(a, vemra_syntax::facts::STATEMENT_ASSIGNMENT_OPERATORS);
    if (!op) return std::nullopt;
    return Write{*op, first_expr(a)};
  }
  auto e = first_expr(stmt);
  if (!e) return std::nullopt;
  if (e->kind() == UNARY_EXPR) return step_of(ast::support::token(*e, vemra_syntax::facts::UNARY_OPERATORS), *e);
  if (e->kind() == POSTFIX_EXPR) return step_of(ast::support::token(*e, {PLUS_PLUS, MINUS_MINUS}), *e);
  return std::nullopt;
}

// The writes of the expression statements inside the node, in preorder.
template <typename F>
void writes(const SyntaxNode& node, F&& each) {
  node.each_node([&](const SyntaxNode& n) {
    if (n.kind() == EXPR_STMT)
      if (auto w = write_of(n)) each(*w);
  });
}

// The name a NAME_REF refers by.
std::optional<SyntaxToken> reference_name(const SyntaxNode& ref) {
  return ast::support::token(ref, vemra_syntax::facts::REFERENCE_TOKENS);
}

using Names = std::unordered_set<std::string_view>;

// Every name declared anywhere inside the node.
Names declared(const SyntaxNode& node) {
  Names names;
  node.each_node([&](const SyntaxNode& n) {
    if (n.kind() == DECLARATOR)
      if (auto name = ast::Declarator::cast(n)->name()) names.insert(name->text());
  });
  return names;
}

// Whether writing to the expression writes only to names of the set: a
// name, a member or element of one, or a concatenation of such.
bool local(const SyntaxNode& target, const Names& names) {
  std::vector<SyntaxNode> todo{target};
  while (!todo.empty()) {
    SyntaxNode n = todo.back();
    todo.pop_back();
    switch (n.kind()) {
      case NAME_REF: {
        auto name = reference_name(n);
        if (!name || !names.contains(name->text())) return false;
        break;
      }
      case FIELD_EXPR:
      case INDEX_EXPR: {
        auto base = first_expr(n);
        if (!base) return false;
        todo.push_back(*base);
        break;
      }
      case CONCAT_EXPR:
        for (const auto& item : ast::AstChildren<ast::Expr>(n)) todo.push_back(item.syntax());
        break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

void always_comb(Cx& cx) {
  blocks(cx, ALWAYS_KW, [&](const SyntaxNode& process) {
    auto body = ast::support::child<ast::Item>(process);
    if (!body) return;
    auto control = body->syntax().first_child();
    if (!control || control->kind() != EVENT_CONTROL) return;
    std::vector<SyntaxKind> kinds;
    for (const auto& e : control->preorder_with_tokens()) {
      if (!e.enter()) continue;
      if (auto t = e.item.as_token(); t && !vemra_syntax::kind::is_trivia(t->kind())) {
        kinds.push_back(t->kind());
        if (kinds.size() > 4) return;
      }
    }
    const bool star = kinds == std::vector{AT, STAR} || kinds == std::vector{AT, L_PAREN, STAR, R_PAREN};
    if (!star) return;
    auto keyword = ast::ProceduralBlock::cast(process)->keyword();
    cx.report(cx.finding("`always @*` instead of `always_comb`", keyword->range())
                  .pointing("write `always_comb`, without the `@*`"));
  });
}

void always_comb_blocking(Cx& cx) {
  blocks(cx, ALWAYS_COMB_KW, [&](const SyntaxNode& process) {
    writes(process, [&](const Write& w) {
      if (w.op.kind() != LT_EQ) return;
      cx.report(cx.finding("non-blocking assignment in `always_comb`", w.op.range())
                    .pointing("use `=`")
                    .note("a read later in the block sees the old value, not this one"));
    });
  });
}

void always_ff_non_blocking(Cx& cx) {
  blocks(cx, ALWAYS_FF_KW, [&](const SyntaxNode& process) {
    // The names are gathered at the first blocking write, which most
    // processes never make.
    std::optional<Names> names;
    writes(process, [&](const Write& w) {
      if (w.op.kind() == LT_EQ) return;
      if (!names) names = declared(process);
      if (w.target && local(*w.target, *names)) return;
      cx.report(cx.finding("blocking assignment in `always_ff`", w.op.range())
                    .pointing("use `<=`")
                    .note("another process reading this variable sees the old or the new value, depending on the "
                          "order the two run in"));
    });
  });
}

void disable_statement(Cx& cx) {
  for (const SyntaxNode& stmt : cx.nodes(DISABLE_STMT)) {
    auto target = first_expr(stmt);
    if (!target || target->kind() != NAME_REF) continue;
    if (ast::support::token(stmt, {FORK_KW})) continue;
    auto name = reference_name(*target);
    if (!name || name->kind() != IDENT) continue;
    bool found = false;
    for (auto up = stmt.parent(); up && !found; up = up->parent()) {
      if (up->kind() != BLOCK || !begin_of(*up)) continue;
      auto label = generate::label(*up);
      if (!label || label->text() != name->text()) continue;
      found = true;
      // The whole body: the process's statement, labelled or not.
      auto holder = up->parent();
      if (holder && holder->kind() == LABELED_STMT) holder = holder->parent();
      if (holder && holder->kind() == PROCEDURAL_BLOCK)
        cx.report(
            cx.finding(fmt::format("`disable {}` names a process's whole body", cut(name->text())), Cx::range(stmt))
                .note("label a `begin` block inside the process, and disable that"));
    }
    if (!found)
      cx.report(
          cx.finding(fmt::format("`disable {}` names no `begin` block around it", cut(name->text())), Cx::range(stmt))
              .pointing("to stop what a `fork` started, use `disable fork`"));
  }
}

}  // namespace vemra_lint::rules::procedural
