#include <benchmark/benchmark.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_pipeline/file.hpp"
#include "vemra_preproc/expand.hpp"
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

// A package header of typedefs and parameters that every file includes, as
// register packages are in real designs: most of what a file expands to.
const std::string& package_header() {
  static const std::string h = [] {
    std::string out = "`ifndef BENCH_REGS_SVH\n`define BENCH_REGS_SVH\npackage bench_regs;\n";
    for (int r = 0; r < 300; ++r)
      out += fmt::format(
          "  localparam int unsigned REG_{0}_OFFSET = 32'h{1:x};\n"
          "  typedef struct packed {{\n    logic [{2}:0] data;\n    logic valid;\n  }} reg_{0}_t;\n",
          r, 4 * r, r % 31);
    return out + "endpackage\n`endif\n";
  }();
  return h;
}

class HeaderReader final : public vemra_text::files::Reader {
 public:
  vemra_text::files::Read<std::string> read(const std::string& path) const override {
    if (path == "bench_regs.svh") return package_header();
    return vemra_text::files::ReadFailure{ENOENT, {}};
  }
};

// What `parse --expand` does per file: a session, the expansion, the tree
// of the expanded tokens and the check that its text is the expansion
// written back. Every file includes the package header first.
void BM_ParseExpanded(benchmark::State& state) {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (const std::string& f : files()) out.push_back("`include \"bench_regs.svh\"\n" + f);
    return out;
  }();
  const vemra_preproc::build::Build build;
  size_t bytes = 0, tokens = 0;
  for (auto _ : state) {
    bytes = tokens = 0;
    for (const std::string& f : texts) {
      vemra_pipeline::file::File file =
          vemra_pipeline::file::of_text("bench.sv", f, build, std::make_unique<HeaderReader>());
      vemra_pipeline::file::Parsed parsed =
          file.parse(vemra_pipeline::file::Form::Expanded, vemra_pipeline::file::Check::RoundTrip);
      if (!parsed.diagnostics.empty()) state.SkipWithError("the design has diagnostics");
      if (!file.round_trips(parsed)) state.SkipWithError("a tree's text is not its expansion");
      bytes += f.size();
      tokens += parsed.tokens;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["expanded_tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_ParseExpanded)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
