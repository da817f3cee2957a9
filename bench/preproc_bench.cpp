#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "vemra_preproc/conditional.hpp"
#include "vemra_preproc/scan.hpp"
#include "vemra_preproc/session.hpp"

namespace {

using vemra_preproc::session::Session;

// The shared corpus: a few directives and usages per module.
const std::string& corpus() {
  static const std::string t = vemra_bench::corpus(32u << 20);
  return t;
}

// A text dense in preprocessor constructs: function-like defines with
// defaults, nested usages with bracketed arguments, regions and includes.
const std::string& dense() {
  static const std::string t = [] {
    std::string out;
    out.reserve((32u << 20) + 4096);
    for (int m = 0; out.size() < (32u << 20); ++m) {
      out += fmt::format(
          "`ifndef DENSE_{0}\n`define DENSE_{0}\n"
          "`define ADD_{0}(a, b = ({0}, 1)) ((a) + (b))\n"
          "`define REG_{0}(name, w) logic [w-1:0] name; \\\n  always_ff @(posedge clk) name <= "
          "'0;\n"
          "`include \"dense_{0}.svh\"\n"
          "module dense_{0};\n"
          "  `REG_{0}(r_{0}, `ADD_{0}(4, 4))\n"
          "  assign y = `ADD_{0}(x[3:0], {{a, b}}) + `ADD_{0}('{{1, 2}}, );\n"
          "`ifdef FAST\n  initial $display(\"fast %0d\", `__LINE__);\n`elsif SLOW\n"
          "  `timescale 1ns / 1ps // note\n`else\n  wire w = `DENSE_{0};\n`endif\n"
          "endmodule\n`undef ADD_{0}\n`endif\n\n",
          m);
    }
    return out;
  }();
  return t;
}

// A text cut into files of about 64 KiB, as a design of many files is.
std::vector<std::string> cut(const std::string& t) {
  std::vector<std::string> out;
  for (size_t at = 0; at < t.size();) {
    size_t end = t.find("\n\n", std::min(t.size(), at + (64u << 10)));
    end = end == std::string::npos ? t.size() : end + 2;
    out.push_back(t.substr(at, end - at));
    at = end;
  }
  return out;
}

// Files lexed once in sessions of their own, as the front end opens them.
struct Opened {
  std::vector<std::unique_ptr<Session>> sessions;
  std::vector<vemra_preproc::tokens::SourceId> ids;
  size_t bytes = 0;

  explicit Opened(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
      sessions.push_back(std::make_unique<Session>());
      ids.push_back(sessions.back()->add("bench.sv", f));
      bytes += f.size();
    }
  }
  vemra_preproc::tokens::Input input(size_t k) const { return sessions[k]->input(ids[k]); }
};

const Opened& corpus_files() {
  static const Opened o(cut(corpus()));
  return o;
}
const Opened& dense_files() {
  static const Opened o(cut(dense()));
  return o;
}

void scan_files(benchmark::State& state, const Opened& files) {
  size_t items = 0;
  for (auto _ : state) {
    items = 0;
    for (size_t k = 0; k < files.ids.size(); ++k) {
      auto scan = vemra_preproc::scan_seeded(files.input(k), {});
      items += scan.items.size();
      benchmark::DoNotOptimize(scan.items.data());
    }
  }
  state.counters["items"] = static_cast<double>(items);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
}

void BM_ScanCorpusFiles(benchmark::State& state) { scan_files(state, corpus_files()); }
BENCHMARK(BM_ScanCorpusFiles)->Unit(benchmark::kMillisecond);

void BM_ScanDenseFiles(benchmark::State& state) { scan_files(state, dense_files()); }
BENCHMARK(BM_ScanDenseFiles)->Unit(benchmark::kMillisecond);

// One 32 MiB text: one large item list and a table of every module's macros.
void BM_ScanDenseOneText(benchmark::State& state) {
  Session s;
  auto id = s.add("bench.sv", dense());
  auto in = s.input(id);
  for (auto _ : state) {
    auto scan = vemra_preproc::scan_seeded(in, {});
    benchmark::DoNotOptimize(scan.items.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dense().size()));
}
BENCHMARK(BM_ScanDenseOneText)->Unit(benchmark::kMillisecond);

// What a command pays for a file as written: a session that lexes it, then
// the scan.
void BM_AddAndScanDenseFiles(benchmark::State& state) {
  static const std::vector<std::string> files = cut(dense());
  for (auto _ : state) {
    for (const std::string& f : files) {
      Session s;
      auto id = s.add("bench.sv", f);
      auto scan = vemra_preproc::scan_seeded(s.input(id), {});
      benchmark::DoNotOptimize(scan.items.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dense().size()));
}
BENCHMARK(BM_AddAndScanDenseFiles)->Unit(benchmark::kMillisecond);

void BM_AllRegionsDenseFiles(benchmark::State& state) {
  const Opened& files = dense_files();
  for (auto _ : state) {
    for (size_t k = 0; k < files.ids.size(); ++k) {
      auto in = files.input(k);
      auto regions = vemra_preproc::conditional::all_regions(in, in.span(0, in.count()));
      benchmark::DoNotOptimize(regions.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
}
BENCHMARK(BM_AllRegionsDenseFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
