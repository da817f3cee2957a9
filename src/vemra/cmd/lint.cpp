#include "vemra/cmd/lint.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vemra/render.hpp"
#include "vemra/sources.hpp"
#include "vemra_lint/linter.hpp"
#include "vemra_lint/syntax_pass.hpp"

namespace vemra::cmd::lint {

namespace {

using vemra_lint::config::Config;
using vemra_lint::config::Level;
using vemra_lint::rule::CheckKind;
using vemra_lint::rule::RULES;
using vemra_text::diagnostic::Diagnostic;

struct Linted {};

// The plain path's work on one file.
Result<Linted> one(Sink& sink, const std::string& path, const Config& levels) {
  auto opened = open(path, {});
  if (!opened.ok()) return std::move(opened.error());
  File& file = opened.value();
  auto errors = render::diagnostics(io::Writer(sink.diagnostics), file.session.origins,
                                    linted(file, file.parse(Form::Written), levels));
  if (!errors.ok()) return std::move(errors.error());
  sink.errors += errors.value();
  return Linted{};
}

using Designed = vemra_pipeline::design::Designed<vemra_pipeline::design::Lint>;

// The design path's first pass over one file, read once: the syntax
// findings rendered and held back with the waivers the syntax pass read,
// then the same text read for the design. Nothing goes to the sink; what
// expansion and the expanded parse find is not this command's to report.
Result<Designed> first(const std::string& path, size_t index, const Config& levels,
                       const vemra_preproc::build::Build& build, const vemra_pipeline::design::Lint& pass) {
  auto opened = open(path, build);
  if (!opened.ok()) return std::move(opened.error());
  File& file = opened.value();
  std::string held;
  uint64_t errors = 0;
  vemra_lint::waiver::Waivers waivers;
  {
    // Read on its own, whatever the build defines; the findings of the
    // expansion below are not reported, so they must not join these.
    errors = render::diagnostics(held, file.session.origins, linted(file, file.parse(Form::Written), levels, &waivers));
  }
  Designed d = vemra_pipeline::design::read(file, vemra_pipeline::design::FileId{static_cast<uint32_t>(index)}, pass);
  d.held.insert(0, held);
  d.errors = errors;
  d.prepared->waivers = std::move(waivers);
  return d;
}

Status design_path(const Inputs& in, const std::vector<Config>& levels, Ctx ctx) {
  const vemra_pipeline::design::Lint pass{levels};
  // Every file read, its syntax findings held; its outline is kept for the
  // design.
  auto outcome = in.each_kept<Designed>(
      ctx.out, [&](Sink&, const std::string& path, size_t i) { return first(path, i, levels[i], in.build, pass); });
  if (!outcome.ok()) return std::move(outcome.error());
  if (outcome.value().failed != 0) return outcome.value().finish();

  // The design pass.
  return design_pass(ctx.out, outcome.value().done, pass, in);
}

}  // namespace

std::string listing() {
  // Each column as wide as its widest entry, so a longer name added to the
  // table widens its column instead of shifting the ones after it.
  size_t name = 0, group = 0, level = 0;
  for (const auto& r : RULES) name = std::max(name, r.name.size());
  for (const auto& g : vemra_lint::rule::GROUPS) group = std::max(group, g.name.size());
  for (Level l : {Level::Allow, Level::Warn, Level::Deny})
    level = std::max(level, vemra_lint::config::to_string(l).size());
  std::string out;
  for (const auto& r : RULES)
    ::fmt::format_to(std::back_inserter(out), "{:<{}}  {:<{}}  {:<{}}  {}\n", r.name, name,
                     vemra_lint::rule::name(r.group), group,
                     vemra_lint::config::to_string(vemra_lint::rule::default_level(r.group)), level, r.description);
  return out;
}

std::vector<Diagnostic> linted(const File& file, vemra_pipeline::file::Parsed&& written, const Config& levels,
                               vemra_lint::waiver::Waivers* waivers) {
  std::vector<Diagnostic> all = std::move(written.diagnostics);
  for (auto& d : vemra_lint::lint(file.syntax(written.tree), levels, waivers)) all.push_back(std::move(d));
  return all;
}

Status run(const Lint& lint, Ctx ctx) {
  if (lint.list) return ctx.out.write(listing());

  auto loaded = config::LintConfig::load(lint.config, lint.levels);
  if (!loaded.ok()) return std::move(loaded.error());
  const config::LintConfig& config = loaded.value();
  auto opened = inputs(ctx, lint.sources, lint.build, {.output = false});
  if (!opened.ok()) return std::move(opened.error());
  const Inputs& in = opened.value();
  const std::vector<std::string>& files = in.resolved.files;

  // Each file's levels, worked out once. One file that enables a design
  // rule takes the whole run through the design.
  std::vector<Config> levels;
  levels.reserve(files.size());
  bool design = false;
  for (const std::string& path : files) {
    levels.push_back(config.for_file(path));
    design = design || levels.back().any(CheckKind::Design);
  }
  if (design) return design_path(in, levels, ctx);

  auto outcome = in.each<Linted>(
      ctx.out, [&](Sink& sink, const std::string& path, size_t i) { return one(sink, path, levels[i]); });
  if (!outcome.ok()) return std::move(outcome.error());
  return outcome.value().finish();
}

}  // namespace vemra::cmd::lint
