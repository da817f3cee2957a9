// The syntax-rule pass: each file's tree as written, checked against every
// syntax rule its levels enable, with the file's waivers read on the way.
// The design rules have a pass of their own (linter.hpp).
#pragma once

#include <vector>

#include "vemra_lint/config.hpp"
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
                                                     const config::Config& config, waiver::Waivers* waivers = nullptr);

}  // namespace vemra_lint
