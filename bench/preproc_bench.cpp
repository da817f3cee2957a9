/*
 * Times the preprocessor's stages over generated SystemVerilog: the directive scan, the
 * conditional-region search, and macro expansion with and without rendering back to text. The
 * source texts come from function-local statics built on first use: the shared corpus, a
 * construct-dense text, and 64 design files that include two headers served from memory by
 * MemoryReader. Opened lexes each file once into its own Session, so the scan benchmarks time only
 * scanning. BM_AddAndScanDenseFiles and the expansion benchmarks build a fresh Session per file
 * inside the timed loop and so pay for lexing too.
 */
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "vemra_preproc/conditional.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_preproc/scan.hpp"
#include "vemra_preproc/session.hpp"

namespace {

using vemra_preproc::session::Session;

// The shared corpus: a few directives and usages per module.
const std::string& corpus() {
  // 32u << 20 is 33,554,432 bytes, the size asked of the corpus generator; the static builds the
  // text once for every benchmark of this file.
  static const std::string t = vemra_bench::corpus(32u << 20);
  return t;
}

// A text dense in preprocessor constructs: function-like defines with
// defaults, nested usages with bracketed arguments, regions and includes.
const std::string& dense() {
  static const std::string t = [] {
    std::string out;
    // Reserves 32 MiB plus 4096 bytes. The loop stops only after the size reaches 32 MiB, so the
    // final block overshoots, and it fits without the buffer growing as long as that block is
    // under 4096 bytes.
    out.reserve((32u << 20) + 4096);
    for (int m = 0; out.size() < (32u << 20); ++m) {
      // Every placeholder is {0}, the block number, so each block has its own guard, macros and
      // module. Doubled braces print single ones, giving the concatenation {a, b} and the pattern
      // '{1, 2}. The empty second argument to ADD takes its default, REG's body continues over a
      // backslash-newline, and each block ends by undefining ADD and closing its guard.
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

using vemra_bench::cut;

// Files lexed once in sessions of their own, as the front end opens them.
struct Opened {
  // Held through unique_ptr so each Session keeps a fixed address while the vector grows;
  // sessions[k] and ids[k] describe the same file.
  std::vector<std::unique_ptr<Session>> sessions;
  std::vector<vemra_preproc::tokens::SourceId> ids;
  // Sum of the file sizes, the byte count reported per iteration.
  size_t bytes = 0;

  explicit Opened(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
      sessions.push_back(std::make_unique<Session>());
      ids.push_back(sessions.back()->add("bench.sv", f));
      bytes += f.size();
    }
  }
  // No bounds check: k must be below ids.size().
  vemra_preproc::tokens::Input input(size_t k) const { return sessions[k]->input(ids[k]); }
};

// Built on the first call, which comes before the timed loop starts, and shared by every later run
// of the benchmarks that use it.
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
    // Reset each iteration so the items counter reports one pass over all files, not a total over
    // iterations.
    items = 0;
    for (size_t k = 0; k < files.ids.size(); ++k) {
      // A fresh scan of input that is already lexed; the second argument is value-initialized with
      // {}.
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
  // The one session is lexed outside the loop, so only the scan of its whole token stream is
  // timed.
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
  // Unlike BM_ScanDenseFiles, this creates the session inside the loop for each file, so the gap
  // between the two is the cost of lexing.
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
      // The span from token 0 to in.count() covers every token of the file, so every conditional
      // region is collected.
      auto regions = vemra_preproc::conditional::all_regions(in, in.span(0, in.count()));
      benchmark::DoNotOptimize(regions.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
}
BENCHMARK(BM_AllRegionsDenseFiles)->Unit(benchmark::kMillisecond);

// ---- Expansion of a macro-heavy design ----------------------------------
//
// Headers in the style of a verification library (registration, field and
// reporting macros with stringification, pasting, defaults and built-ins,
// guarded and included from several places) and design files of classes
// using them, each file about 64 KiB, served from memory.

const char* const BENCH_MACROS = R"(`ifndef BENCH_MACROS_SVH
`define BENCH_MACROS_SVH
`define BENCH_COPY 1
`define BENCH_PRINT 2
`define BENCH_COMPARE 4
`define BENCH_ALL_ON (`BENCH_COPY | `BENCH_PRINT | `BENCH_COMPARE)
`define BENCH_INFO 0
`define BENCH_ERROR 2
`define bench_object_utils(T) \
  typedef bench_object_registry #(T, `"T`") type_id; \
  static function type_id get_type(); return type_id::get(); endfunction \
  virtual function string get_type_name(); return `"T`"; endfunction \
  virtual function bench_object create(string name = ""); T tmp = new(name); return tmp; endfunction
`define bench_field_int(ARG, FLAG = `BENCH_ALL_ON) \
  begin \
    if ((what__ & `BENCH_COPY) && (FLAG & `BENCH_COPY)) ARG = rhs__.ARG; \
    else if ((what__ & `BENCH_PRINT) && (FLAG & `BENCH_PRINT)) \
      printer__.print_int(`"ARG`", ARG, $bits(ARG)); \
    else if (what__ & `BENCH_COMPARE) comparer__.compare(`"ARG`", ARG, rhs__.ARG); \
  end
`define bench_report(SEV, ID, MSG, VERB) \
  begin \
    if (bench_report_enabled(VERB, SEV, ID)) \
      bench_report_emit(SEV, ID, MSG, VERB, `__FILE__, `__LINE__); \
  end
`define bench_info(ID, MSG, VERB) `bench_report(`BENCH_INFO, ID, MSG, VERB)
`define bench_error(ID, MSG) `bench_report(`BENCH_ERROR, ID, MSG, 0)
`define bench_do_with(ITEM, CONSTRAINTS) \
  begin \
    start_item(ITEM); \
    if (!ITEM.randomize() with CONSTRAINTS) `bench_error("RNDFLD", {"cannot randomize ", `"ITEM`"}) \
    finish_item(ITEM); \
  end
`define bench_getter(T, NAME) function T get_``NAME(); return m_``NAME; endfunction
`define bench_analysis_imp_decl(SFX) \
  class bench_analysis_imp``SFX #(type T = int, type IMP = int) extends bench_port_base #(T); \
    function void write(T t); m_imp.write``SFX(t); endfunction \
  endclass
`endif
)";

// Includes bench_macros.svh again after the design file has already included it; the `ifndef guard
// at the top of BENCH_MACROS makes that second inclusion define nothing new.
const char* const BENCH_PKG = R"(`ifndef BENCH_PKG_SVH
`define BENCH_PKG_SVH
`include "bench_macros.svh"
typedef class bench_object;
`timescale 1ns / 1ps
`endif
)";

// Fills a static vector of 64 files on the first call. Each file starts with both includes and
// grows one class block at a time until it holds at least 64 KiB (65,536 bytes), so it overshoots
// by up to one block.
const std::string& design_file(int f) {
  static std::vector<std::string> files;
  if (files.empty()) {
    for (int k = 0; k < 64; ++k) {
      std::string out = "`include \"bench_macros.svh\"\n`include \"bench_pkg.svh\"\n";
      for (int c = 0; out.size() < (64u << 10); ++c) {
        // {0} is the file k and {1} the class c, so the _f{0}_{1} suffix keeps pasted names such
        // as bench_analysis_imp_f3_26 distinct across the design. {1:x} prints c in hex, so c = 26
        // gives data < 'h1a, and doubled braces print the constraint block's own braces.
        out += fmt::format(
            "`bench_analysis_imp_decl(_f{0}_{1})\n"
            "class item_{0}_{1} extends bench_sequence_item;\n"
            "  rand bit [7:0] addr;\n  rand bit [31:0] data;\n  int unsigned id;\n"
            "  `bench_object_utils(item_{0}_{1})\n"
            "  `bench_getter(int unsigned, id)\n"
            "  function void do_field(int what__, item_{0}_{1} rhs__);\n"
            "    `bench_field_int(addr)\n"
            "    `bench_field_int(data, `BENCH_COPY)\n"
            "    `bench_field_int(id, `BENCH_PRINT | `BENCH_COMPARE)\n"
            "  endfunction\n"
            "  task body();\n"
            "    `bench_do_with(req, {{ addr == {1}; data < 'h{1:x}; }})\n"
            "    `bench_info(\"ITEM\", $sformatf(\"item %0d done\", {1}), 200)\n"
            "  endtask\n"
            "endclass\n\n",
            k, c);
      }
      files.push_back(std::move(out));
    }
  }
  // Any f maps onto a file by modulo; for example, f = 65 gives file 1. expand_design asks for 0
  // to 63.
  return files[static_cast<size_t>(f) % files.size()];
}

class MemoryReader final : public vemra_text::files::Reader {
 public:
  // Builds a fresh std::string from the constant on each read; any other path reports ENOENT.
  vemra_text::files::Read<std::string> read(const std::string& path) const override {
    if (path == "bench_macros.svh") return std::string(BENCH_MACROS);
    if (path == "bench_pkg.svh") return std::string(BENCH_PKG);
    return vemra_text::files::ReadFailure{ENOENT, {}};
  }
};

// What a command pays per file: a session, the expansion, and (with
// `render`) the expanded text. Reports bytes of expanded text per second.
void expand_design(benchmark::State& state, bool render) {
  size_t out_bytes = 0, in_bytes = 0, tokens = 0;
  for (auto _ : state) {
    // Reset each iteration, so the counters and the byte rate reflect a single pass over the 64
    // files.
    out_bytes = in_bytes = tokens = 0;
    for (int f = 0; f < 64; ++f) {
      Session s;
      // Installed before add and the expansion, so the two header includes are read from memory.
      s.reader = std::make_unique<MemoryReader>();
      const std::string& text = design_file(f);
      in_bytes += text.size();
      auto id = s.add("design.sv", text);
      // Passes the session's origins, tokens, include settings, reader and macro table, from a new
      // Session for each file.
      auto x = vemra_preproc::expand::file(s.origins, s.tokens, s.build.includes, *s.reader, id, s.macros);
      if (!x.diagnostics.empty()) state.SkipWithError("the design has diagnostics");
      tokens += x.tokens.size();
      if (render) {
        std::string out = vemra_preproc::expand::render(s.origins, x.tokens);
        out_bytes += out.size();
        benchmark::DoNotOptimize(out.data());
      } else {
        // Without rendering, output bytes are the sum of the tokens' own span lengths, so the byte
        // rates of the two variants count different things.
        for (const auto& t : x.tokens) out_bytes += t.span.len();
        benchmark::DoNotOptimize(x.tokens.data());
      }
    }
  }
  state.counters["input_MB"] = static_cast<double>(in_bytes) / 1e6;
  state.counters["output_MB"] = static_cast<double>(out_bytes) / 1e6;
  state.counters["tokens"] = static_cast<double>(tokens);
  // The rate is of output bytes, not input bytes; input bytes are reported apart as input_MB.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out_bytes));
}

void BM_ExpandDesign(benchmark::State& state) { expand_design(state, false); }
BENCHMARK(BM_ExpandDesign)->Unit(benchmark::kMillisecond);

void BM_ExpandAndRenderDesign(benchmark::State& state) { expand_design(state, true); }
BENCHMARK(BM_ExpandAndRenderDesign)->Unit(benchmark::kMillisecond);

// The generated corpus as one file per 64 KiB (few usages, many regions).
void BM_ExpandCorpusFiles(benchmark::State& state) {
  static const std::vector<std::string> files = cut(corpus());
  size_t out_bytes = 0;
  for (auto _ : state) {
    out_bytes = 0;
    for (const std::string& f : files) {
      Session s;
      auto id = s.add("bench.sv", f);
      // Uses the session's own reader, not MemoryReader, so the corpus is expanded without the
      // in-memory headers.
      auto x = vemra_preproc::expand::file(s.origins, s.tokens, s.build.includes, *s.reader, id, s.macros);
      for (const auto& t : x.tokens) out_bytes += t.span.len();
      benchmark::DoNotOptimize(x.tokens.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out_bytes));
}
BENCHMARK(BM_ExpandCorpusFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
