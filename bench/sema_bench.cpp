#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_sema/check.hpp"
#include "vemra_sema/design.hpp"
#include "vemra_sema/lower.hpp"

namespace {

// The corpus cut into files of about 64 KiB, each expanded and parsed once,
// as `check` reads them before it lowers them.
struct Parsed {
  std::vector<std::unique_ptr<vemra_preproc::session::Session>> sessions;
  std::vector<vemra_parse::Parsed> trees;
  size_t bytes = 0;
};

const Parsed& parsed() {
  static const Parsed p = [] {
    Parsed out;
    for (const std::string& f : vemra_bench::cut(vemra_bench::corpus(16u << 20))) {
      auto s = std::make_unique<vemra_preproc::session::Session>();
      auto id = s->add("bench.sv", f);
      auto x = vemra_preproc::expand::file(s->origins, s->tokens, s->build.includes, *s->reader, id, s->macros);
      out.trees.push_back(vemra_parse::parse_expanded(s->origins, x.tokens));
      out.sessions.push_back(std::move(s));
      out.bytes += f.size();
    }
    return out;
  }();
  return p;
}

std::vector<vemra_sema::hir::Hir> lowered() {
  std::vector<vemra_sema::hir::Hir> out;
  for (const auto& t : parsed().trees) out.push_back(vemra_sema::lower::lower(t));
  return out;
}

// Lowering every file's tree into its model.
void BM_Lower(benchmark::State& state) {
  const Parsed& p = parsed();
  size_t model = 0;
  for (auto _ : state) {
    model = 0;
    for (const auto& t : p.trees) {
      vemra_sema::hir::Hir h = vemra_sema::lower::lower(t);
      model += h.memory_bytes();
      benchmark::DoNotOptimize(h.exprs.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * parsed().bytes));
  state.counters["model_bytes_per_input_byte"] = static_cast<double>(model) / static_cast<double>(parsed().bytes);
}
BENCHMARK(BM_Lower)->Unit(benchmark::kMillisecond);

// Joining the files into a design, and checking each file of it.
void BM_DesignAndCheck(benchmark::State& state) {
  const std::vector<vemra_sema::hir::Hir> files = lowered();
  size_t findings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<vemra_sema::hir::Hir> copy = files;
    state.ResumeTiming();
    const vemra_sema::design::Design design(std::move(copy));
    findings = 0;
    for (uint32_t f = 0; f < files.size(); ++f)
      findings += vemra_sema::check::check(design, vemra_sema::design::FileId{f}).size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * parsed().bytes));
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_DesignAndCheck)->Unit(benchmark::kMillisecond);

}  // namespace

// Checking a lattice of packages: 18 layers of 4, each package importing
// every name of the four below it and exporting all it imports, and a
// module that imports the top layer and reads a name of every layer. Every
// package is reached along many paths; the work should grow with the
// packages, not with the paths.
void BM_ImportLattice(benchmark::State& state) {
  constexpr int LAYERS = 18, WIDE = 4;
  std::string src;
  for (int i = 1; i <= LAYERS; ++i) {
    for (int k = 0; k < WIDE; ++k) {
      src += "package q" + std::to_string(i) + "_" + std::to_string(k) + ";";
      if (i > 1)
        for (int j = 0; j < WIDE; ++j) src += " import q" + std::to_string(i - 1) + "_" + std::to_string(j) + "::*;";
      src += " export *::*; int v" + std::to_string(i) + "; endpackage\n";
    }
  }
  src += "module top;";
  for (int k = 0; k < WIDE; ++k) src += " import q" + std::to_string(LAYERS) + "_" + std::to_string(k) + "::*;";
  src += " int s = 0";
  for (int i = 1; i <= LAYERS; ++i) src += " + v" + std::to_string(i);
  src += "; endmodule\n";

  vemra_preproc::session::Session s;
  auto id = s.add("lattice.sv", src);
  auto x = vemra_preproc::expand::file(s.origins, s.tokens, s.build.includes, *s.reader, id, s.macros);
  const vemra_parse::Parsed tree = vemra_parse::parse_expanded(s.origins, x.tokens);
  std::vector<vemra_sema::hir::Hir> files;
  files.push_back(vemra_sema::lower::lower(tree));
  const vemra_sema::design::Design design(std::move(files));
  size_t findings = 0;
  for (auto _ : state) findings = vemra_sema::check::check(design, vemra_sema::design::FileId{0}).size();
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_ImportLattice)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
