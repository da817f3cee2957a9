// `lint`: every file checked against the rules its levels enable, findings
// written to standard error as diagnostics (an error among them fails the
// run); with --list, the rule table instead.
//
// Each file is read once. The syntax rules run on its tree as written. When
// some file enables a design rule, every file is also expanded (with -I,
// --define and their filelist forms), parsed and lowered; once all are read, they are
// joined into one design and the design rules run on each file of it. Each
// file's syntax findings are then written with its design findings, file by
// file. On that path a file that cannot be read stops every finding from
// being written.
#pragma once

#include <string>
#include <vector>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra/config.hpp"
#include "vemra_lint/config.hpp"
#include "vemra_lint/linter.hpp"
#include "vemra_lint/waiver.hpp"
#include "vemra_pipeline/file.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra::cmd::lint {

Status run(const Lint& lint, Ctx ctx);

// The rule table as --list prints it: one line per rule, in table order.
std::string listing();

// One file's diagnostics, from its tree as written (`file.parse` of
// Form::Written): what reading and parsing it found (what `parse` and `fmt`
// report of the file as written, but for regions kept as written, which the
// syntax rules word their own way), then the syntax rules' findings at the
// file's levels. The file's waivers are moved to `waivers` when given.
std::vector<vemra_text::diagnostic::Diagnostic> linted(const File& file, vemra_pipeline::file::Parsed&& written,
                                                       const vemra_lint::config::Config& levels,
                                                       vemra_lint::waiver::Waivers* waivers = nullptr);

}  // namespace vemra::cmd::lint
