// `check`: every file read as preprocessed and lowered, all of them joined
// into one design, and each file's design findings (instances their
// definitions do not take, packages and package members that do not exist)
// written after every file's own diagnostics, in file order. No design
// findings are written when a file cannot be read. An error fails the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra_preproc/build.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_text/origins.hpp"

namespace vemra::cmd::check {

// One file after the first pass: what the design pass needs of it. Both
// parts are held by pointer, so the list of thousands of results stays a
// few words per file while it grows, and the model's room is given back as
// soon as the design has taken it.
struct Lowered {
  std::unique_ptr<vemra_sema::hir::Hir> hir;
  // The findings are rendered against it.
  std::unique_ptr<vemra_text::origins::Origins> origins;
  uint64_t errors = 0;  // errors among the file's own diagnostics
};

Status run(const Check& check, Ctx ctx);

// One file: opened, expanded, parsed and lowered; its expansion and parse
// diagnostics rendered into the sink. Fails with the path's read error.
Result<Lowered> lowered(Sink& sink, const std::string& path, const vemra_preproc::build::Build& build);

}  // namespace vemra::cmd::check
