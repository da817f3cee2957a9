#include "vemra/cmd/check.hpp"

#include "vemra/render.hpp"
#include "vemra/sources.hpp"
#include "vemra_sema/check.hpp"

namespace vemra::cmd::check {

using vemra_text::diagnostic::Diagnostic;

Result<Designed> lowered(Sink& sink, const std::string& path, const vemra_preproc::build::Build& build) {
  auto opened = open(path, build);
  if (!opened.ok()) return std::move(opened.error());
  File& file = opened.value();
  vemra_pipeline::file::Parsed parsed = file.parse(Form::Expanded);

  std::vector<Diagnostic> own = std::move(file.diagnostics);
  own.insert(own.end(), parsed.tree.diagnostics.begin(), parsed.tree.diagnostics.end());
  auto errors = render::diagnostics(io::Writer(sink.diagnostics), file.session.origins, own);
  if (!errors.ok()) return std::move(errors.error());
  sink.errors += errors.value();
  if (expansion_stopped(own)) return left_out(path, errors.value());
  Designed d{vemra_pipeline::design::lower(file, parsed.tree), nullptr, {}, errors.value()};
  // What the file decides alone is decided here, so the design need only
  // hold its outline.
  d.prepared = std::make_unique<vemra_sema::check::Prepared>(vemra_sema::check::prepare(*d.lowered.hir, *d.lowered.scopes));
  vemra_sema::check::outline(*d.lowered.hir, *d.lowered.scopes, *d.prepared);
  return d;
}

Status run(const Check& check, Ctx ctx) {
  auto opened = inputs(ctx, check.sources, check.build, {.output = false});
  if (!opened.ok()) return std::move(opened.error());
  const Inputs& in = opened.value();

  // Every file's outline is kept for the design pass.
  auto outcome = in.each_kept<Designed>(ctx.out,
                                        [&](Sink& sink, const std::string& path) { return lowered(sink, path, in.build); });
  if (!outcome.ok()) return std::move(outcome.error());
  Outcome<Designed>& files = outcome.value();
  if (files.failed != 0) return files.finish();

  std::vector<Designed>& done = files.done;
  return design_pass(
      ctx.out, done,
      [&done](const vemra_pipeline::design::Design& design) -> Findings {
        return [&design, &done](vemra_pipeline::design::FileId id) {
          std::unique_ptr<vemra_sema::check::Prepared> p = std::move(done[static_cast<uint32_t>(id)].prepared);
          return vemra_sema::check::finish(design, id, std::move(*p));
        };
      },
      in.run.jobs, *in.workers);
}

}  // namespace vemra::cmd::check
