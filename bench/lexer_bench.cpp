#include <benchmark/benchmark.h>

#include <vector>

#include "corpus.hpp"
#include "vemra_syntax/lexer.hpp"

namespace {

const std::string& text() {
  static const std::string t = vemra_bench::corpus(32u << 20);
  return t;
}

// The corpus cut into files of about 64 KiB, as a design of many files is.
const std::vector<std::string>& files() {
  static const std::vector<std::string> f = vemra_bench::cut(text());
  return f;
}

void BM_LexOneLargeText(benchmark::State& state) {
  for (auto _ : state) {
    auto toks = vemra_syntax::lexer::Lexer(text()).tokenize();
    benchmark::DoNotOptimize(toks.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_LexOneLargeText)->Unit(benchmark::kMillisecond);

void BM_LexManyFiles(benchmark::State& state) {
  size_t bytes = 0;
  for (const std::string& f : files()) bytes += f.size();
  for (auto _ : state) {
    for (const std::string& f : files()) {
      auto toks = vemra_syntax::lexer::Lexer(f).tokenize();
      benchmark::DoNotOptimize(toks.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LexManyFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
