#include "vemra/cmd/check.hpp"

#include "vemra/render.hpp"
#include "vemra/session.hpp"
#include "vemra/sources.hpp"
#include "vemra_sema/check.hpp"
#include "vemra_sema/design.hpp"
#include "vemra_sema/lower.hpp"

namespace vemra::cmd::check {

using vemra_text::diagnostic::Diagnostic;

Result<Lowered> lowered(Sink& sink, const std::string& path, const vemra_preproc::build::Build& build) {
  auto opened = session::open(path, build);
  if (!opened.ok()) return std::move(opened.error());
  session::Opened& file = opened.value();
  session::Parsed parsed = file.parse(session::Form::Expanded);

  std::vector<Diagnostic> own = std::move(file.diagnostics);
  own.insert(own.end(), parsed.tree.diagnostics.begin(), parsed.tree.diagnostics.end());
  io::Writer out(sink.diagnostics);
  auto errors = render::diagnostics(out, file.session.origins, own);
  if (!errors.ok()) return std::move(errors.error());
  sink.errors += errors.value();

  file.session.origins.shrink();
  Lowered result{std::make_unique<vemra_sema::hir::Hir>(vemra_sema::lower::lower(parsed.tree)),
                 std::make_unique<vemra_text::origins::Origins>(std::move(file.session.origins)), errors.value()};
  return result;
}

Status run(const Check& check, Ctx ctx) {
  auto resolved = sources::resolve(check.sources, check.build);
  if (!resolved.ok()) return std::move(resolved.error());
  const vemra_preproc::build::Build build = resolved.value().build();
  cli::RunArgs quiet = ctx.run;
  quiet.quiet = true;

  auto outcome = each<Lowered>(ctx.out, resolved.value().files, quiet, "",
                               [&](Sink& sink, const std::string& path) { return lowered(sink, path, build); });
  if (!outcome.ok()) return std::move(outcome.error());
  Outcome<Lowered>& files = outcome.value();
  if (files.failed != 0) return files.finish();

  const size_t n = files.done.size();
  std::vector<vemra_sema::hir::Hir> hirs;
  hirs.reserve(n);
  for (Lowered& f : files.done) {
    hirs.push_back(std::move(*f.hir));
    f.hir.reset();
  }
  const vemra_sema::design::Design design(std::move(hirs));

  // The design is only read from here on; every file is checked at once on
  // the process's default pool, whatever --jobs says.
  std::vector<std::vector<Diagnostic>> findings(n);
  if (Status s = on_default_pool(n, [&](size_t i) {
        findings[i] = vemra_sema::check::check(design, vemra_sema::design::FileId{static_cast<uint32_t>(i)});
      });
      !s.ok())
    return s;

  if (Status s = ctx.out.flush(); !s.ok()) return s;
  uint64_t with_errors = 0;
  for (size_t i = 0; i < n; ++i) {
    std::string text;
    io::Writer out(text);
    auto errors = render::diagnostics(out, *files.done[i].origins, findings[i]);
    if (!errors.ok()) return std::move(errors.error());
    if (!text.empty())
      if (Status s = io::write_stderr(text); !s.ok()) return s;
    with_errors += files.done[i].errors != 0 || errors.value() != 0;
  }
  if (with_errors == 0) return {};
  if (n == 1) return Error::silent();
  return Error::message(::fmt::format("{} of {} file(s) have errors", with_errors, n));
}

}  // namespace vemra::cmd::check
