// `lint`: every file checked against the rules its levels enable, findings
// written to standard error as diagnostics (an error among them fails the
// run); with --list, the rule table instead.
//
// The syntax rules run on each file's tree as written. The design rules need
// the whole design, whose pass is not built yet: a run in which some file
// enables one says so on standard error and lints with the syntax rules.
#pragma once

#include <string>
#include <vector>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra/config.hpp"
#include "vemra_parse/tree.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra::cmd::lint {

Status run(const Lint& lint, Ctx ctx);

// The rule table as --list prints it: one line per rule, in table order.
std::string listing();

// One file's diagnostics: its parse diagnostics, then the syntax rules'
// findings at the file's levels.
std::vector<vemra_text::diagnostic::Diagnostic> linted(const vemra_parse::tree::SyntaxTree& tree,
                                                       const config::LintConfig& config);

}  // namespace vemra::cmd::lint
