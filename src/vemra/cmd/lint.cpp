#include "vemra/cmd/lint.hpp"

#include <fmt/format.h>

#include "vemra/render.hpp"
#include "vemra/session.hpp"
#include "vemra/sources.hpp"
#include "vemra_lint/lib.hpp"
#include "vemra_sema/design.hpp"
#include "vemra_sema/lower.hpp"

namespace vemra::cmd::lint {

namespace {

using vemra_lint::config::Level;
using vemra_lint::rule::CheckKind;
using vemra_lint::rule::RULES;
using vemra_text::diagnostic::Diagnostic;

struct Linted {};

Result<vemra_parse::tree::SyntaxTree> written(const std::string& path) {
  auto read = vemra_parse::tree::SyntaxTree::read(path);
  if (!read.ok()) return Error::io(path, error::IoError::read(read.error()));
  return std::move(read.value());
}

// The plain path's work on one file.
Result<Linted> one(Sink& sink, const std::string& path, const config::LintConfig& config) {
  auto tree = written(path);
  if (!tree.ok()) return std::move(tree.error());
  auto errors = render::diagnostics(io::Writer(sink.diagnostics), tree.value().session.origins,
                                    linted(tree.value(), config));
  if (!errors.ok()) return std::move(errors.error());
  sink.errors += errors.value();
  return Linted{};
}

// The design path's first pass over one file: the syntax findings rendered
// and held back, the file expanded and lowered, its waivers kept. Nothing
// goes to the sink; what expansion and the expanded parse find is not this
// command's to report.
Result<Read> first(const std::string& path, const config::LintConfig& config,
                   const vemra_preproc::build::Build& build) {
  auto tree = written(path);
  if (!tree.ok()) return std::move(tree.error());
  Lowered kept{path, {}, {}, nullptr, 0};
  auto errors = render::diagnostics(io::Writer(kept.rendered), tree.value().session.origins,
                                    linted(tree.value(), config));
  if (!errors.ok()) return std::move(errors.error());
  kept.errors = errors.value();

  auto opened = session::open(path, build);
  if (!opened.ok()) return std::move(opened.error());
  vemra_sema::hir::Hir hir = vemra_sema::lower::lower(opened.value().parse(session::Form::Expanded).tree);

  std::vector<Diagnostic> reported;  // the syntax pass has reported them
  kept.waivers = vemra_lint::waiver::Waivers::read(tree.value(), reported);
  kept.origins = std::make_unique<vemra_text::origins::Origins>(std::move(opened.value().session.origins));
  return Read{std::move(hir), std::move(kept)};
}

Status design_path(const std::vector<std::string>& files, const config::LintConfig& config,
                   const vemra_preproc::build::Build& build, Ctx ctx) {
  cli::RunArgs quiet = ctx.run;
  quiet.quiet = true;
  auto outcome = each<Read>(ctx.out, files, quiet, "",
                            [&](Sink&, const std::string& path) { return first(path, config, build); });
  if (!outcome.ok()) return std::move(outcome.error());
  Outcome<Read>& read = outcome.value();
  if (read.failed != 0) return read.finish();

  const size_t n = read.done.size();
  std::vector<vemra_sema::hir::Hir> hirs;
  std::vector<Lowered> kept;
  hirs.reserve(n);
  kept.reserve(n);
  for (Read& r : read.done) {
    hirs.push_back(std::move(r.hir));
    kept.push_back(std::move(r.lowered));
  }
  read.done.clear();
  const vemra_sema::design::Design design(std::move(hirs));
  const vemra_lint::Linter linter(design);

  // The design and the linter are only read from here on; every file is
  // checked at once on the process's default pool, whatever --jobs says,
  // and its design findings are rendered after its syntax findings there.
  std::vector<Result<uint64_t>> errors(n, uint64_t{0});
  if (Status s = on_default_pool(n, [&](size_t i) {
        const auto findings = linter.lint(vemra_sema::design::FileId{static_cast<uint32_t>(i)}, *kept[i].origins,
                                          kept[i].waivers, config.for_file(kept[i].path));
        errors[i] = render::diagnostics(io::Writer(kept[i].rendered), *kept[i].origins, findings);
      });
      !s.ok())
    return s;

  if (Status s = ctx.out.flush(); !s.ok()) return s;
  uint64_t with_errors = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!errors[i].ok()) return std::move(errors[i].error());
    if (!kept[i].rendered.empty())
      if (Status s = io::write_stderr(kept[i].rendered); !s.ok()) return s;
    with_errors += kept[i].errors + errors[i].value() != 0;
  }
  if (with_errors == 0) return {};
  if (n == 1) return Error::silent();
  return Error::message(::fmt::format("{} of {} file(s) have errors", with_errors, n));
}

}  // namespace

std::string listing() {
  std::string out;
  for (const auto& r : RULES) {
    auto group = vemra_lint::rule::name(r.group);
    ::fmt::format_to(std::back_inserter(out), "{:<37}  {:<11}  {:<5}  {}\n", r.name, group,
                   vemra_lint::config::to_string(config::default_level(r.group)), r.description);
  }
  return out;
}

std::vector<Diagnostic> linted(const vemra_parse::tree::SyntaxTree& tree, const config::LintConfig& config) {
  std::vector<Diagnostic> all = tree.parsed.diagnostics;
  for (auto& d : vemra_lint::lint(tree, config.for_file(tree.path()))) all.push_back(std::move(d));
  return all;
}

Status run(const Lint& lint, Ctx ctx) {
  if (lint.list) return ctx.out.write(listing());

  auto loaded = config::LintConfig::load(lint.config, lint.levels);
  if (!loaded.ok()) return std::move(loaded.error());
  const config::LintConfig& config = loaded.value();
  auto resolved = sources::resolve(lint.sources, lint.build);
  if (!resolved.ok()) return std::move(resolved.error());
  const std::vector<std::string>& files = resolved.value().files;

  // One file that enables a design rule takes the whole run through the
  // design.
  for (const std::string& path : files) {
    const vemra_lint::config::Config levels = config.for_file(path);
    for (size_t i = 0; i < levels.levels.size() && i < RULES.size(); ++i)
      if (RULES[i].check.kind == CheckKind::Design && levels.levels[i] != Level::Allow)
        return design_path(files, config, resolved.value().build(), ctx);
  }

  cli::RunArgs quiet = ctx.run;
  quiet.quiet = true;
  auto outcome = each<Linted>(ctx.out, files, quiet, "",
                              [&](Sink& sink, const std::string& path) { return one(sink, path, config); });
  if (!outcome.ok()) return std::move(outcome.error());
  return outcome.value().finish();
}

}  // namespace vemra::cmd::lint
