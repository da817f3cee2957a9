// The layout rules and the whole formatter over files parsed beforehand:
// the generated corpus cut into files, single expressions of growing
// length (operator chains, conditional chains, calls, concatenations),
// whose time per operand must not grow with their length, lists lined up
// by hand whose time per row must not grow with theirs, and statements
// nested on one line and comments pushed past the width, whose time must
// grow with their number alone.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "vemra_fmt/format.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"

namespace {

// One file read as written and parsed.
struct Parsed {
  vemra_preproc::session::Session session;
  vemra_text::span::SourceId id;
  vemra_parse::Parsed tree;

  explicit Parsed(const std::string& text)
      : id(session.add("bench.sv", text)), tree(vemra_parse::parse(session, id, {})) {}
  std::string_view text() const { return session.origins.text(id); }
};

const std::vector<std::unique_ptr<Parsed>>& corpus() {
  static const std::vector<std::unique_ptr<Parsed>> files = [] {
    std::vector<std::unique_ptr<Parsed>> v;
    for (const std::string& f : vemra_bench::cut(vemra_bench::corpus(8u << 20)))
      v.push_back(std::make_unique<Parsed>(f));
    return v;
  }();
  return files;
}

size_t bytes(const std::vector<std::unique_ptr<Parsed>>& files) {
  size_t n = 0;
  for (const auto& f : files) n += f->text().size();
  return n;
}

// The documents of the layout rules, comment table included; not printed.
void BM_LayOut(benchmark::State& state) {
  const auto& files = corpus();
  for (auto _ : state)
    for (const auto& f : files) {
      vemra_fmt::doc::Doc d = vemra_fmt::rules::write(f->tree.root(), f->text());
      benchmark::DoNotOptimize(&d);
    }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes(files)));
}
BENCHMARK(BM_LayOut)->Unit(benchmark::kMillisecond);

// Layout, printing, alignment and the transparency check.
void BM_Format(benchmark::State& state) {
  const auto& files = corpus();
  for (auto _ : state)
    for (const auto& f : files) {
      vemra_fmt::Formatted out = vemra_fmt::format(f->tree.root(), f->text(), {});
      benchmark::DoNotOptimize(&out);
    }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes(files)));
}
BENCHMARK(BM_Format)->Unit(benchmark::kMillisecond);

// A module whose one continuous assignment has `n` operands joined by
// `join`, between `open` and `close`.
std::string expression(size_t n, std::string_view open, std::string_view join, std::string_view close) {
  std::string s = fmt::format("module m;\n  assign y = {}", open);
  for (size_t i = 0; i < n; ++i) s += fmt::format("{}operand_{}", i ? join : "", i);
  return s + fmt::format("{};\nendmodule\n", close);
}

void format_one(benchmark::State& state, const std::string& text) {
  const Parsed p(text);
  for (auto _ : state) {
    vemra_fmt::Formatted out = vemra_fmt::format(p.tree.root(), p.text(), {});
    benchmark::DoNotOptimize(&out);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_LongChain(benchmark::State& state) {
  format_one(state, expression(static_cast<size_t>(state.range(0)), "", " + ", ""));
}
BENCHMARK(BM_LongChain)->RangeMultiplier(8)->Range(1 << 9, 1 << 15)->Complexity(benchmark::oN);

void BM_LongConditional(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::string s = "module m;\n  assign y = ";
  for (size_t i = 0; i < n; ++i) s += fmt::format("sel_{} ? operand_{} : ", i, i);
  s += "fallback;\nendmodule\n";
  format_one(state, s);
}
// Up to the parser's nesting limit: deeper conditionals no longer nest to
// the right.
BENCHMARK(BM_LongConditional)->RangeMultiplier(2)->Range(1 << 5, 1 << 8)->Complexity(benchmark::oN);

void BM_LongCall(benchmark::State& state) {
  format_one(state, expression(static_cast<size_t>(state.range(0)), "f(", ", ", ")"));
}
BENCHMARK(BM_LongCall)->RangeMultiplier(8)->Range(1 << 9, 1 << 15)->Complexity(benchmark::oN);

void BM_LongConcatenation(benchmark::State& state) {
  format_one(state, expression(static_cast<size_t>(state.range(0)), "{", ", ", "}"));
}
BENCHMARK(BM_LongConcatenation)->RangeMultiplier(8)->Range(1 << 9, 1 << 15)->Complexity(benchmark::oN);

// One line of `n` constructs kept as written, each measured where it starts
// on that line: the time per construct must not grow with the line.
void BM_LongLineAsWritten(benchmark::State& state) {
  std::string s = "module m;\n ";
  for (int64_t i = 0; i < state.range(0); ++i) s += " assert property (@(posedge clk) a |-> b);";
  format_one(state, s + "\nendmodule\n");
}
BENCHMARK(BM_LongLineAsWritten)->RangeMultiplier(8)->Range(1 << 9, 1 << 15)->Complexity(benchmark::oN);

// One line of `n` declarations, each a row of one table that asks whether
// its line was past the width as written: the time per declaration must not
// grow with the line.
void BM_LongLineOfItems(benchmark::State& state) {
  std::string s = "module m;\n ";
  for (int64_t i = 0; i < state.range(0); ++i) s += fmt::format(" wire w{};", i);
  format_one(state, s + "\nendmodule\n");
}
BENCHMARK(BM_LongLineOfItems)->RangeMultiplier(8)->Range(1 << 9, 1 << 15)->Complexity(benchmark::oN);

// A stack of `n` attribute instances before one declaration, on one line.
void BM_AttributeStack(benchmark::State& state) {
  std::string s = "module m;\n ";
  for (int64_t i = 0; i < state.range(0); ++i) s += fmt::format(" (* a{} *)", i);
  format_one(state, s + " wire w;\nendmodule\n");
}
BENCHMARK(BM_AttributeStack)->RangeMultiplier(8)->Range(1 << 9, 1 << 15)->Complexity(benchmark::oN);

// Lists of `n` rows whose author lined them up by hand, read for their runs
// and laid out (not printed): the time per row must not grow with the list.
// The main columns of the declarations stand at a few dozen columns, most
// of them shared by several rows and some by none.
void lay_out_one(benchmark::State& state, const std::string& text) {
  const Parsed p(text);
  for (auto _ : state) {
    vemra_fmt::doc::Doc d = vemra_fmt::rules::write(p.tree.root(), p.text());
    benchmark::DoNotOptimize(&d);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_LinedUpPorts(benchmark::State& state) {
  std::string s = "module m (\n";
  for (int64_t i = 0; i < state.range(0); ++i)
    s += fmt::format("  input  logic [7:0]  port_{}{}  // port {}\n", i, i + 1 < state.range(0) ? "," : "", i);
  lay_out_one(state, s + ");\nendmodule\n");
}
BENCHMARK(BM_LinedUpPorts)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

void BM_LinedUpCase(benchmark::State& state) {
  std::string s = "module m;\n  always_comb\n    case (s)\n";
  for (int64_t i = 0; i < state.range(0); ++i) s += fmt::format("      {:<8}: x = {};\n", i, i);
  lay_out_one(state, s + "    endcase\nendmodule\n");
}
BENCHMARK(BM_LinedUpCase)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

void BM_LinedUpDeclarations(benchmark::State& state) {
  std::string s = "module m;\n";
  for (int64_t i = 0; i < state.range(0); ++i)
    s += fmt::format("  logic{:{}}sig_{} = {};\n", "", 2 + i % 37 + (i % 101 == 0 ? 40 + i % 997 : 0), i, i);
  lay_out_one(state, s + "endmodule\n");
}
BENCHMARK(BM_LinedUpDeclarations)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

// Statements nested without `begin`, all on one line: `if (a) ` `n` times.
// Each nests in the one before, so a layout that measured every one
// against all those around it would grow faster than the file.
void BM_NestedStatements(benchmark::State& state) {
  std::string s = "module m; initial ";
  for (int64_t i = 0; i < state.range(0); ++i) s += "if (a) ";
  format_one(state, s + "x = 1; endmodule\n");
}
BENCHMARK(BM_NestedStatements)->RangeMultiplier(2)->Range(1 << 4, 1 << 8)->Complexity(benchmark::oN);

// `n` pairs of a comment line near the width at column 0 and a declaration:
// indentation pushes each comment past the width.
void BM_CommentsPastTheWidth(benchmark::State& state) {
  std::string s = "module m;\n";
  for (int64_t i = 0; i < state.range(0); ++i) s += fmt::format("// {:x<96}\nwire w{};\n", "", i);
  format_one(state, s + "endmodule\n");
}
BENCHMARK(BM_CommentsPastTheWidth)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
