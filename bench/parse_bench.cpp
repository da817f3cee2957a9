#include <benchmark/benchmark.h>

#include <vector>

#include "corpus.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"

namespace {

// The corpus cut into files of about 64 KiB, as a design of many files is.
const std::vector<std::string>& files() {
  static const std::vector<std::string> f = vemra_bench::cut(vemra_bench::corpus(16u << 20));
  return f;
}

// Lexing, the directive scan, the grammar and tree building of each file,
// as `parse` does them for a file as written.
void BM_ParseAsWritten(benchmark::State& state) {
  size_t bytes = 0, tree = 0;
  for (const std::string& f : files()) bytes += f.size();
  for (auto _ : state) {
    tree = 0;
    for (const std::string& f : files()) {
      vemra_preproc::session::Session session;
      auto id = session.add("bench.sv", f);
      vemra_parse::Parsed parsed = vemra_parse::parse(session, id, {});
      tree += parsed.tree.memory_bytes();
      benchmark::DoNotOptimize(parsed.diagnostics.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["tree_bytes_per_input_byte"] = static_cast<double>(tree) / static_cast<double>(bytes);
}
BENCHMARK(BM_ParseAsWritten)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
