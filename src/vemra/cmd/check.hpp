// `check`: every file read as preprocessed and lowered, all of them joined
// into one design, and each file's design findings (instances their
// definitions do not take, packages and package members that do not exist)
// written after every file's own diagnostics, in file order. No design
// findings are written when a file cannot be read. An error fails the run.
#pragma once

#include <string>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra_pipeline/design.hpp"
#include "vemra_preproc/build.hpp"

namespace vemra::cmd::check {

Status run(const Check& check, Ctx ctx);

using Designed = vemra_pipeline::design::Designed<vemra_pipeline::design::Check>;

// One file, file `index` of the run: read, expanded, parsed and lowered
// (vemra_pipeline::design::read); its expansion and parse diagnostics
// rendered into the sink. Fails with the path's read error.
Result<Designed> lowered(Sink& sink, const std::string& path, size_t index, const vemra_preproc::build::Build& build);

}  // namespace vemra::cmd::check
