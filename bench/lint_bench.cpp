#include <benchmark/benchmark.h>

#include <vector>

#include "corpus.hpp"
#include "vemra_lint/lib.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_parse/tree.hpp"

namespace {

// The corpus cut into files of about 64 KiB, each parsed as written once.
const std::vector<std::string>& files() {
  static const std::vector<std::string> f = vemra_bench::cut(vemra_bench::corpus(16u << 20));
  return f;
}

vemra_parse::tree::SyntaxTree parsed(const std::string& text) {
  vemra_preproc::session::Session session;
  auto id = session.add("bench.sv", text);
  vemra_parse::Parsed p = vemra_parse::parse(session, id, {});
  return vemra_parse::tree::SyntaxTree{std::move(session), std::move(p), id};
}

size_t corpus_bytes() {
  size_t bytes = 0;
  for (const std::string& f : files()) bytes += f.size();
  return bytes;
}

// Parsing as written, the work the syntax-rule pass is measured against.
void BM_ParseAsWritten(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& f : files()) benchmark::DoNotOptimize(parsed(f).parsed.diagnostics.data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus_bytes()));
}
BENCHMARK(BM_ParseAsWritten)->Unit(benchmark::kMillisecond);

// The syntax-rule pass over the parsed trees with every rule at one level:
// at warn, the walk that gathers what the rules look at, the waivers, every
// rule and the sort; at allow, only the walk over the nodes and the waivers.
void BM_Lint(benchmark::State& state, vemra_lint::config::Level level) {
  std::vector<vemra_parse::tree::SyntaxTree> trees;
  for (const std::string& f : files()) trees.push_back(parsed(f));
  const vemra_lint::config::Config config{std::vector<vemra_lint::config::Level>(vemra_lint::rule::RULE_COUNT, level)};
  size_t findings = 0;
  for (auto _ : state) {
    findings = 0;
    for (const auto& t : trees) findings += vemra_lint::lint(t, config).size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus_bytes()));
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK_CAPTURE(BM_Lint, every_rule, vemra_lint::config::Level::Warn)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lint, no_rule, vemra_lint::config::Level::Allow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
