#include "vemra/cmd/parse.hpp"

#include <fmt/format.h>

#include "vemra/render.hpp"
#include "vemra/session.hpp"
#include "vemra/sources.hpp"
#include "vemra_parse/parse.hpp"

namespace vemra::cmd::parse {

namespace {

using Clock = std::chrono::steady_clock;

Duration since(Clock::time_point start) {
  auto d = Clock::now() - start;
  return d < Clock::duration::zero() ? Duration{} : std::chrono::duration_cast<Duration>(d);
}

double seconds(Duration d) { return static_cast<double>(d.count()) / 1e9; }

}  // namespace

std::string duration_text(Duration d) {
  double s = seconds(d);
  if (s >= 1.0) return ::fmt::format("{:.2f}s", s);
  if (s >= 0.001) return ::fmt::format("{:.1f}ms", s * 1e3);
  return ::fmt::format("{:.0f}\u00b5s", s * 1e6);
}

Result<Stats> one(Sink& sink, const std::string& path, const vemra_preproc::build::Build& build,
                  bool expand, bool quiet) {
  Stats stats;
  auto t0 = Clock::now();
  auto opened = session::open(path, build);
  if (!opened.ok()) return std::move(opened.error());
  session::Opened& file = opened.value();
  stats.load_time = since(t0);
  stats.bytes = file.session.origins.text(file.source).size();


  // Definitions or include directories mean the file is expanded first,
  // also for the tree as written: its directives are then scanned against
  // the macros the expansion ends with.
  std::optional<vemra_preproc::expand::Expanded> expanded;
  if (expand || !build.includes.quoted.empty() || !build.defines.empty()) {
    auto t1 = Clock::now();
    expanded = file.expand();
    stats.expand_time = since(t1);
  }

  auto t2 = Clock::now();
  std::optional<vemra_parse::Parsed> tree;
  std::string rendered;
  if (expand) {
    tree = vemra_parse::parse_expanded(file.session.origins, expanded->tokens);
    rendered = vemra_preproc::expand::render(file.session.origins, expanded->tokens);
    stats.tokens = expanded->tokens.size();
  } else {
    vemra_preproc::macros::MacroTable seed;
    if (expanded) seed = std::move(expanded->macros);
    tree = vemra_parse::parse(file.session, file.source, std::move(seed));
    stats.tokens = file.session.input(file.source).count();
  }
  vemra_parse::Parsed& parsed = *tree;
  stats.parse_time = since(t2);

  if (!quiet) {
    if (Status s = render::tree(sink.out, parsed.root(), 0); !s.ok()) return std::move(s.error());
  }
  std::string diagnostics;
  io::Writer diag(diagnostics);
  auto batch = [&](const std::vector<vemra_text::diagnostic::Diagnostic>& list) -> Status {
    auto errors = render::diagnostics(diag, file.session.origins, list);
    if (!errors.ok()) return std::move(errors.error());
    sink.errors += errors.value();
    return {};
  };
  if (Status s = batch(file.diagnostics); !s.ok()) return std::move(s.error());
  std::vector<vemra_text::diagnostic::Diagnostic> all = parsed.diagnostics;
  for (auto& d : parsed.unparsed()) all.push_back(std::move(d));
  if (Status s = batch(all); !s.ok()) return std::move(s.error());
  sink.diagnostics += diagnostics;

  std::string_view input = expand ? std::string_view(rendered) : file.session.origins.text(file.source);
  if (parsed.root().text() != input) return Error::message("the tree's text is not the input");
  auto [nodes, leaves] = render::count(parsed.root());
  stats.nodes = nodes;
  stats.leaves = leaves;
  return stats;
}

Status run(const Parse& parse, Ctx ctx) {
  auto resolved = sources::resolve(parse.sources, parse.build);
  if (!resolved.ok()) return std::move(resolved.error());
  const vemra_preproc::build::Build build = resolved.value().build();
  const bool quiet = ctx.run.quiet;

  auto start = Clock::now();
  auto outcome = each<Stats>(ctx.out, resolved.value().files, ctx.run, "",
                             [&](Sink& sink, const std::string& path) {
                               return one(sink, path, build, parse.expand, quiet);
                             });
  if (!outcome.ok()) return std::move(outcome.error());
  Duration wall = since(start);
  const Outcome<Stats>& o = outcome.value();

  if (!o.done.empty()) {
    Stats sum;
    for (const Stats& s : o.done) {
      sum.bytes += s.bytes;
      sum.tokens += s.tokens;
      sum.nodes += s.nodes;
      sum.leaves += s.leaves;
      sum.load_time += s.load_time;
      sum.expand_time += s.expand_time;
      sum.parse_time += s.parse_time;
    }
    std::string text = quiet ? "" : "\n";
    ::fmt::format_to(std::back_inserter(text),
                   "{}, {} bytes, {} tokens, {} nodes, {} leaves, round-trips: true\n", o.files(),
                   sum.bytes, sum.tokens, sum.nodes, sum.leaves);
    auto rate = [](uint64_t tokens, Duration d) {
      double s = seconds(d);
      return s > 0 ? static_cast<double>(tokens) / s / 1e6 : 0.0;
    };
    std::string expand_part =
        sum.expand_time.count() != 0 ? ::fmt::format("expand {}, ", duration_text(sum.expand_time)) : "";
    ::fmt::format_to(std::back_inserter(text),
                   "load {}, {}parse {}, {} wall ({:.1f} Mtok/s parsing, {:.1f} Mtok/s overall)\n",
                   duration_text(sum.load_time), expand_part, duration_text(sum.parse_time),
                   duration_text(wall), rate(sum.tokens, sum.parse_time), rate(sum.tokens, wall));
    if (Status s = ctx.out.write(text); !s.ok()) return s;
  }
  return o.finish();
}

}  // namespace vemra::cmd::parse
