/*
 * Parses each file, as written or expanded, prints its tree and diagnostics, checks that the
 * tree's text is the input, and sums sizes and timings. `one` measures loading, expansion and
 * parsing for a file, and `run` adds up the files that succeeded and measures wall time around all
 * of them.
 */
#include "vemra/cmd/parse.hpp"

#include <fmt/format.h>

#include "vemra/render.hpp"
#include "vemra/sources.hpp"
#include "vemra_parse/parse.hpp"

namespace vemra::cmd::parse {

namespace {

using Clock = std::chrono::steady_clock;

// A negative difference is clamped to zero, so no reported duration is ever negative.
Duration since(Clock::time_point start) {
  auto d = Clock::now() - start;
  return d < Clock::duration::zero() ? Duration{} : std::chrono::duration_cast<Duration>(d);
}

double seconds(Duration d) { return static_cast<double>(d.count()) / 1e9; }

}  // namespace

// The output has two decimals from one second up, one decimal from a millisecond up, and whole
// microseconds below that: 0.0125s gives "12.5ms", and 0.00083s gives "830µs".
std::string duration_text(Duration d) {
  double s = seconds(d);
  if (s >= 1.0) return ::fmt::format("{:.2f}s", s);
  if (s >= 0.001) return ::fmt::format("{:.1f}ms", s * 1e3);
  return ::fmt::format("{:.0f}\u00b5s", s * 1e6);
}

Result<Stats> one(Sink& sink, const std::string& path, const vemra_preproc::build::Build& build, bool expand,
                  bool quiet) {
  Stats stats;
  auto t0 = Clock::now();
  auto opened = open(path, build);
  if (!opened.ok()) return std::move(opened.error());
  File& file = opened.value();
  // Load time covers only opening the file, before any parse.
  stats.load_time = since(t0);
  stats.bytes = file.session.origins.text(file.source).size();

  // As written, the file's directives are read with what the build defines.
  using vemra_pipeline::file::Check, vemra_pipeline::file::Seed, vemra_pipeline::file::Unparsed;
  vemra_pipeline::file::Parsed parsed =
      file.parse(expand ? Form::Expanded : Form::Written, Check::RoundTrip, Seed::Build, Unparsed::Warned);
  stats.tokens = parsed.tokens;
  stats.expand_time = parsed.expand_time;
  // The text to compare with is part of what parsing makes ready.
  auto t1 = Clock::now();
  const bool round_trips = file.round_trips(parsed);
  // The comparison's own time is added to the parse time, not reported apart.
  stats.parse_time = parsed.parse_time + since(t1);
  parsed.pieces = {};

  const vemra_parse::Node root = parsed.tree.root();
  if (!quiet) {
    if (Status s = render::tree(sink.out, root, 0); !s.ok()) return std::move(s.error());
  }
  // Diagnostics are rendered before the round-trip verdict, so a failing file still shows them.
  sink.errors += render::diagnostics(sink.diagnostics, file.session.origins, parsed.diagnostics);

  if (!round_trips) return Error::message("the tree's text is not the input");
  // Nodes and leaves are counted only for a file whose tree round-trips.
  auto [nodes, leaves] = render::count(root);
  stats.nodes = nodes;
  stats.leaves = leaves;
  return stats;
}

Status run(const Parse& parse, Ctx ctx) {
  auto opened = inputs(ctx, parse.sources, parse.build);
  if (!opened.ok()) return std::move(opened.error());
  const Inputs& in = opened.value();
  const bool quiet = ctx.run.quiet;

  auto start = Clock::now();
  auto outcome = in.each<Stats>(
      ctx.out, [&](Sink& sink, const std::string& path) { return one(sink, path, in.build, parse.expand, quiet); });
  if (!outcome.ok()) return std::move(outcome.error());
  // Wall time spans the work on all files together, while the per-file load, expand and parse
  // times are summed separately below.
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
    ::fmt::format_to(std::back_inserter(text), "{}, {} bytes, {} tokens, {} nodes, {} leaves, round-trips: true\n",
                     o.files(), sum.bytes, sum.tokens, sum.nodes, sum.leaves);
    // This gives millions of tokens per second: 5,000,000 tokens in 0.5s gives 10.0. A zero
    // duration gives 0.0 instead of dividing by zero.
    auto rate = [](uint64_t tokens, Duration d) {
      double s = seconds(d);
      return s > 0 ? static_cast<double>(tokens) / s / 1e6 : 0.0;
    };
    // When the summed expansion time is zero, the timing line names only load and parse.
    std::string expand_part =
        sum.expand_time.count() != 0 ? ::fmt::format("expand {}, ", duration_text(sum.expand_time)) : "";
    ::fmt::format_to(std::back_inserter(text),
                     "load {}, {}parse {}, {} wall ({:.1f} Mtok/s parsing, {:.1f} Mtok/s overall)\n",
                     duration_text(sum.load_time), expand_part, duration_text(sum.parse_time), duration_text(wall),
                     rate(sum.tokens, sum.parse_time), rate(sum.tokens, wall));
    if (Status s = ctx.out.write(text); !s.ok()) return s;
  }
  return o.finish();
}

}  // namespace vemra::cmd::parse
