#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "corpus.hpp"
#include "vemra_lint/syntax_pass.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_pipeline/file.hpp"

namespace {

// The corpus cut into files of about 64 KiB, each parsed as written once.
const std::vector<std::string>& files() {
  static const std::vector<std::string> f = vemra_bench::cut(vemra_bench::corpus(16u << 20));
  return f;
}

// A file read as the lint command reads it, and its tree as written.
struct Written {
  vemra_pipeline::file::File file;
  vemra_parse::Parsed parsed;
};

Written parsed(const std::string& text) {
  vemra_pipeline::file::File file = vemra_pipeline::file::of_text("bench.sv", text, {});
  vemra_parse::Parsed p = file.parse(vemra_pipeline::file::Form::Written).tree;
  return Written{std::move(file), std::move(p)};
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
  std::vector<Written> trees;
  for (const std::string& f : files()) trees.push_back(parsed(f));
  const vemra_lint::config::Config config{std::vector<vemra_lint::config::Level>(vemra_lint::rule::RULE_COUNT, level)};
  size_t findings = 0;
  for (auto _ : state) {
    findings = 0;
    for (const auto& t : trees) findings += vemra_lint::lint(t.file.syntax(t.parsed), config).size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus_bytes()));
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK_CAPTURE(BM_Lint, every_rule, vemra_lint::config::Level::Warn)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lint, no_rule, vemra_lint::config::Level::Allow)->Unit(benchmark::kMillisecond);

// One rule over a file that grows: its cost should grow as the file does.
void BM_Grown(benchmark::State& state, std::string_view rule, std::string (*text)(int64_t)) {
  const Written written = parsed(text(state.range(0)));
  const vemra_parse::tree::SyntaxTree tree = written.file.syntax(written.parsed);
  vemra_lint::config::Config config{
      std::vector<vemra_lint::config::Level>(vemra_lint::rule::RULE_COUNT, vemra_lint::config::Level::Allow)};
  (void)config.set(rule, vemra_lint::config::Level::Warn);
  for (auto _ : state) benchmark::DoNotOptimize(vemra_lint::lint(tree, config).size());
  state.SetComplexityN(state.range(0));
}

// Declarations each waiving the finding it has: every finding looks its
// waiver up.
std::string waived(int64_t n) {
  std::string s = "module t;\n";
  for (int64_t i = 0; i < n; ++i) s += "  (* vemra_allow = \"forbid-reg\" *) reg r" + std::to_string(i) + ";\n";
  return s + "endmodule\n";
}
// One `case` whose items stand in the branches of one `ifdef/`elsif chain,
// each branch with the same items.
std::string case_chain(int64_t n) {
  std::string s = "module t;\n  always_comb begin\n    case (s)\n";
  for (int64_t i = 0; i < n; ++i)
    s += (i == 0 ? "`ifdef A" : "`elsif A") + std::to_string(i) + "\n      1: x = 1;\n      2: x = 2;\n";
  return s + "`endif\n      default: x = 0;\n    endcase\n  end\nendmodule\n";
}
BENCHMARK_CAPTURE(BM_Grown, waived_declarations, "forbid-reg", waived)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grown, case_items_in_ifdef_chain, "duplicate-case-item", case_chain)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 15)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
