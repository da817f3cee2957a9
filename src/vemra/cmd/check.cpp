/*
 * Runs the `check` command. Each file is opened, preprocessed and lowered on the pass's workers,
 * with its own diagnostics rendered into that file's sink. Every lowered result is kept for the
 * rest of the run. The results then go to the design pass, which joins them and writes its
 * findings.
 */
#include "vemra/cmd/check.hpp"

#include "vemra/render.hpp"
#include "vemra/sources.hpp"

namespace vemra::cmd::check {

Result<Designed> lowered(Sink& sink, const std::string& path, size_t index, const vemra_preproc::build::Build& build) {
  auto opened = open(path, build);
  if (!opened.ok()) return std::move(opened.error());
  uint64_t errors = 0;
  // The file's index in the run becomes its design FileId; the callback renders the file's own
  // diagnostics and records how many were errors.
  Designed d = vemra_pipeline::design::read(
      opened.value(), vemra_pipeline::design::FileId{static_cast<uint32_t>(index)}, vemra_pipeline::design::Check{},
      [&](const vemra_text::origins::Origins& origins, std::vector<vemra_text::diagnostic::Diagnostic>&& own) {
        errors = render::diagnostics(sink.diagnostics, origins, own);
      });
  // The count goes both to the sink, so the pass counts this file as having errors, and onto the
  // result.
  sink.errors += errors;
  d.errors = errors;
  return d;
}

Status run(const Check& check, Ctx ctx) {
  // The sources resolved.
  auto opened = inputs(ctx, check.sources, check.build, {.output = false});
  if (!opened.ok()) return std::move(opened.error());
  const Inputs& in = opened.value();

  // Every file read, its own diagnostics written; its outline is kept for
  // the design.
  auto outcome = in.each_kept<Designed>(
      ctx.out, [&](Sink& sink, const std::string& path, size_t i) { return lowered(sink, path, i, in.build); });
  if (!outcome.ok()) return std::move(outcome.error());
  // One unreadable file ends the run with its summary before the design pass.
  if (outcome.value().failed != 0) return outcome.value().finish();

  // The design pass.
  return design_pass(ctx.out, outcome.value().done, vemra_pipeline::design::Check{}, in);
}

}  // namespace vemra::cmd::check
