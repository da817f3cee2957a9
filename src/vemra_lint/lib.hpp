// The linter: named rules in groups, one table of both (rules.def, read
// through rule.hpp), the lint levels of a file (config.hpp), waivers
// written in the source (waiver.hpp), the syntax-rule pass below and the
// design-rule pass (linter.hpp). The rules live in rules/, one module per
// topic.
// Nothing here prints or fails on its input: findings are diagnostics whose
// code is the rule's name.
#pragma once

#include <vector>

#include "vemra_lint/config.hpp"
#include "vemra_lint/linter.hpp"
#include "vemra_lint/rule.hpp"
#include "vemra_lint/waiver.hpp"
#include "vemra_parse/tree.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra_lint {

// Checks one file, read and parsed as written, against every syntax rule its
// config enables: the file's invalid-waiver warnings, then each rule's
// findings at the severity of its level with waived findings dropped, and,
// when some rule ran and text is kept as written (unparsed), one
// "not-checked" note at the first such region; all sorted stably by start
// offset, then code. The waivers it reads are moved to `waivers` when
// given, for the design pass. Called concurrently for different files;
// never fails.
std::vector<vemra_text::diagnostic::Diagnostic> lint(const vemra_parse::tree::SyntaxTree& tree,
                                                     const config::Config& config,
                                                     waiver::Waivers* waivers = nullptr);

}  // namespace vemra_lint
