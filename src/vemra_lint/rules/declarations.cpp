// Declaration rules: variables of a module or interface given a value where
// they are declared.
#include <fmt/format.h>

#include "vemra_lint/rules/generate.hpp"
#include "vemra_lint/rules/support.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_lint::rules::declarations {

void variable_initializer(Cx& cx) {
  using enum vemra_syntax::kind::SyntaxKind;
  for (const SyntaxNode& n : cx.nodes(VAR_DECL)) {
    // Nets, interconnects and genvars take no initial value of this kind.
    if (ast::support::token(n, vemra_syntax::facts::NET_TYPES | vemra_syntax::kind::KindSet(GENVAR_KW))) continue;
    auto in = generate::scope(n);
    if (!in || (in->kind() != MODULE_DECL && in->kind() != INTERFACE_DECL)) continue;
    for (const auto& d : ast::VarDecl::cast(n)->declarators()) {
      auto name = d.name();
      if (!name || !d.value()) continue;
      cx.report(cx.finding(fmt::format("`{}` has an initial value, which synthesis ignores", cut(name->text())),
                           Cx::range(d.syntax()))
                    .pointing("make it a `localparam`, or drive it with `assign`"));
    }
  }
}

}  // namespace vemra_lint::rules::declarations
