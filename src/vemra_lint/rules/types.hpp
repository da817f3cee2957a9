// What the type rules share with the name rules: which declaration an entry
// of a parameter list belongs to.
#pragma once

#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::types {

// The PARAM_DECL whose keyword and type a PARAM_DECL takes. An entry of a
// parameter port list written with neither keyword nor type continues the
// entry before it: `B` in `#(parameter int A = 1, B = 2)` is an `int`, and
// `U` in `#(parameter type T = int, U = bit)` a type parameter. Any other
// declaration is its own.
rule::SyntaxNode declaration_of(const rule::SyntaxNode& param);

}  // namespace vemra_lint::rules::types
