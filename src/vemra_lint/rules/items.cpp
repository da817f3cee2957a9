// Item rules: a second module in a file, `generate` regions, genvars
// declared apart from their loop, negative literal bounds, and parameters
// declared where a stricter style does not put them.
#include <utility>

#include <fmt/format.h>

#include "vemra_lint/rules/support.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_lint::rules::items {

using enum vemra_syntax::kind::SyntaxKind;

// Modules nested in another module are skipped; the first top-level module in tree order passes,
// and each later one that has a name is reported at that name.
void one_module_per_file(Cx& cx) {
  bool first = true;
  for (const SyntaxNode& n : cx.nodes(MODULE_DECL)) {
    if (inside(n, MODULE_DECL)) continue;
    // std::exchange returns true only for the first top-level module and clears the flag, so every
    // later one falls through to the report.
    if (std::exchange(first, false)) continue;
    if (auto name = ast::ModuleDecl::cast(n)->name())
      cx.report(cx.finding(fmt::format("module `{}` is not the file's first", cut(name->text())), name->range())
                    .pointing("move it to a file of its own"));
  }
}

void legacy_generate_region(Cx& cx) {
  for (const SyntaxNode& n : cx.nodes(GENERATE_REGION))
    if (auto keyword = ast::support::token(n, {GENERATE_KW}))
      cx.report(cx.finding("a `generate` region", keyword->range())
                    .pointing("the loops and conditionals inside need no `generate`"));
}

// Only a bound written as a minus applied directly to a literal counts: in `[-1:0]` the first
// bound is reported, while `[-W:0]` is not, since its operand is not a literal.
void forbid_negative_array_dim(Cx& cx) {
  for (const SyntaxNode& dim : cx.nodes(DIMENSION)) {
    for (const SyntaxNode& bound : dim.children()) {
      if (bound.kind() != UNARY_EXPR) continue;
      auto operand = ast::support::child<ast::Expr>(bound);
      auto op = ast::support::token(bound, vemra_syntax::facts::UNARY_OPERATORS);
      if (operand && operand->syntax().kind() == LITERAL_EXPR && op && op->kind() == MINUS)
        cx.report(cx.finding("a negative bound in a dimension", Cx::range(bound)));
    }
  }
}

void legacy_genvar_declaration(Cx& cx) {
  for (const SyntaxNode& n : cx.nodes(VAR_DECL)) {
    // Only declarations written with the `genvar` keyword are checked; other variable declarations
    // are passed.
    auto keyword = ast::support::token(n, {GENVAR_KW});
    if (!keyword) continue;
    // A genvar of a loop header stands in the header's parentheses.
    auto up = n.parent();
    if (up && up->kind() == PAREN_EXPR) continue;
    cx.report(cx.finding("a `genvar` declared apart from its loop", keyword->range())
                  .pointing("declare it in the loop: `for (genvar i = 0; ...)`"));
  }
}

// A `parameter` passes only as a direct child of a parameter port list; a `localparam` passes only
// with some ancestor that is a design unit or class.
void proper_parameter_declaration(Cx& cx) {
  for (const SyntaxNode& n : cx.nodes(PARAM_DECL)) {
    auto up = n.parent();
    const bool listed = up && up->kind() == PARAM_PORT_LIST;
    if (auto keyword = ast::support::token(n, {PARAMETER_KW}); keyword && !listed) {
      cx.report(cx.finding("`parameter` outside a parameter list", keyword->range())
                    .pointing("make it a `localparam`, or move it to the parameter list"));
      // A reported `parameter` is not checked again as a `localparam`.
      continue;
    }
    auto keyword = ast::support::token(n, {LOCALPARAM_KW});
    if (!keyword) continue;
    bool contained = false;
    // The walk stops at the first design unit or class, so a `localparam` with none above it, such
    // as one at the top of the file, is reported.
    for (auto p = n.parent(); p && !contained; p = p->parent()) {
      SyntaxKind k = p->kind();
      contained = vemra_syntax::facts::DESIGN_UNITS_AND_CLASSES.has(k);
    }
    if (!contained)
      cx.report(cx.finding("`localparam` outside a module, interface, program, class or package", keyword->range())
                    .pointing("move it into a package"));
  }
}

}  // namespace vemra_lint::rules::items
