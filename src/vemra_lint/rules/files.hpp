// What the file rules share: the stem a file's contents are named after, and
// the lifetime check of functions and tasks.
#pragma once

#include <string>
#include <string_view>

#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::files {

// The file name of the path up to its first ".", its bytes read as UTF-8
// with U+FFFD for those that are not; empty when the path names no file
// ("", "/", ".", "a/..").
std::string stem(std::string_view path);

// Reports every subroutine of the kind (FUNCTION_DECL or TASK_DECL) outside
// a class whose keyword is not followed by `automatic` or `static`; `word`
// names it in the message.
void explicit_lifetime(rule::Cx& cx, vemra_syntax::SyntaxKind kind, std::string_view word);

}  // namespace vemra_lint::rules::files
