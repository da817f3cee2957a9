#include "vemra/cmd/lint.hpp"

#include <fmt/format.h>

#include "vemra/render.hpp"
#include "vemra/sources.hpp"
#include "vemra_lint/lib.hpp"

namespace vemra::cmd::lint {

namespace {

using vemra_lint::config::Level;
using vemra_lint::rule::CheckKind;
using vemra_lint::rule::RULES;

struct Linted {};

// The plain path's work on one file.
Result<Linted> one(Sink& sink, const std::string& path, const config::LintConfig& config) {
  auto read = vemra_parse::tree::SyntaxTree::read(path);
  if (!read.ok()) return Error::io(path, error::IoError::read(read.error()));
  const vemra_parse::tree::SyntaxTree& tree = read.value();
  auto errors = render::diagnostics(io::Writer(sink.diagnostics), tree.session.origins, linted(tree, config));
  if (!errors.ok()) return std::move(errors.error());
  sink.errors += errors.value();
  return Linted{};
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

std::vector<vemra_text::diagnostic::Diagnostic> linted(const vemra_parse::tree::SyntaxTree& tree,
                                                       const config::LintConfig& config) {
  std::vector<vemra_text::diagnostic::Diagnostic> all = tree.parsed.diagnostics;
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

  // The design rules any file enables, which this run cannot check.
  std::vector<bool> design(RULES.size(), false);
  for (const std::string& path : files) {
    vemra_lint::config::Config levels = config.for_file(path);
    for (size_t i = 0; i < levels.levels.size() && i < RULES.size(); ++i)
      if (RULES[i].check.kind == CheckKind::Design && levels.levels[i] != Level::Allow) design[i] = true;
  }

  cli::RunArgs run = ctx.run;
  run.quiet = true;
  auto outcome = each<Linted>(ctx.out, files, run, "",
                              [&](Sink& sink, const std::string& path) { return one(sink, path, config); });
  if (!outcome.ok()) return std::move(outcome.error());

  std::vector<std::string_view> unchecked;
  for (size_t i = 0; i < RULES.size(); ++i)
    if (design[i]) unchecked.push_back(RULES[i].name);
  if (!unchecked.empty()) {
    if (Status s = ctx.out.flush(); !s.ok()) return s;
    Status s = io::write_stderr(
        ::fmt::format("vemra: the design rules are not built yet, so {} went unchecked\n", ::fmt::join(unchecked, ", ")));
    if (!s.ok()) return s;
  }
  return outcome.value().finish();
}

}  // namespace vemra::cmd::lint
