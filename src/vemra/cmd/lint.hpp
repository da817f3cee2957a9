// `lint`: every file checked against the rules its levels enable, findings
// written to standard error as diagnostics (an error among them fails the
// run); with --list, the rule table instead.
//
// The syntax rules run on each file's tree as written. When some file
// enables a design rule, every file is also expanded (with -I, --define and
// their filelist forms), parsed and lowered; once all are read, they are
// joined into one design and the design rules run on each file of it. Each
// file's syntax findings are then written with its design findings, file by
// file. On that path a file that cannot be read stops every finding from
// being written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra/config.hpp"
#include "vemra_lint/waiver.hpp"
#include "vemra_parse/tree.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_text/diagnostic.hpp"
#include "vemra_text/origins.hpp"

namespace vemra::cmd::lint {

Status run(const Lint& lint, Ctx ctx);

// The rule table as --list prints it: one line per rule, in table order.
std::string listing();

// One file's diagnostics: its parse diagnostics, then the syntax rules'
// findings at the file's levels.
std::vector<vemra_text::diagnostic::Diagnostic> linted(const vemra_parse::tree::SyntaxTree& tree,
                                                       const config::LintConfig& config);

// What the design path keeps of one file between reading it and writing
// its findings.
struct Lowered {
  std::string path;      // as the file list gives it
  std::string rendered;  // the syntax pass's diagnostics, rendered
  vemra_lint::waiver::Waivers waivers;
  // Where the file was expanded; the design findings are rendered against
  // it. By pointer, so that a list of results grows by moving.
  std::unique_ptr<vemra_text::origins::Origins> origins;
  uint64_t errors = 0;  // errors among `rendered`
};

// One file on the design path: its lowered model with what it keeps.
struct Read {
  vemra_sema::hir::Hir hir;
  Lowered lowered;
};

}  // namespace vemra::cmd::lint
