// The printer over generated documents of a million items, shaped like what
// the layout rules build: tables of declarations with trailing comments,
// assignments that break after the operator, calls whose arguments fill
// after the parenthesis or on indented lines, and blank lines between runs.
// Throughput is measured in bytes of output.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>
#include <vector>

#include "vemra_fmt/doc.hpp"

namespace {

using vemra_fmt::doc::Doc;

constexpr size_t ITEMS = 1'000'000;

// Texts the documents borrow, made once.
const std::vector<std::string>& names() {
  static const std::vector<std::string> n = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 997; ++i) v.push_back(fmt::format("{}_{}", i % 3 ? "data" : "a_longer_signal_name", i));
    return v;
  }();
  return n;
}

Doc name(size_t i) { return Doc::text(names()[i % names().size()]); }

// f(a, b, ...): on one line, filled after "(", or filled on indented lines.
Doc call(Doc callee, size_t args, size_t seed) {
  std::vector<Doc> items;
  for (size_t a = 0; a < args; ++a) {
    if (a) items.push_back(Doc::line());
    items.push_back(a + 1 < args ? Doc::cat(name(seed + a), Doc::text(",")) : name(seed + a));
  }
  Doc f = Doc::fill(std::move(items));
  Doc hanging = Doc::cat(Doc::text("("), Doc::hang(f.copy()), Doc::text(")"));
  Doc indented =
      Doc::cat(Doc::text("("), Doc::indent(Doc::cat(Doc::soft_line(), std::move(f))), Doc::soft_line(), Doc::text(")"));
  return Doc::group(Doc::cat(std::move(callee), Doc::prefer(std::move(hanging), std::move(indented))));
}

Doc item(size_t i) {
  switch (i % 4) {
    case 0:  // a declaration with a trailing comment
      return Doc::cat(Doc::text("logic [7:0]"), Doc::cell_mark(0), Doc::space(), name(i), Doc::text(";"),
                      Doc::cell_mark(vemra_fmt::doc::TRAILING), Doc::space(), Doc::text("// a comment"));
    case 1:  // an assignment that breaks after "=" when long
      return Doc::group(Doc::cat(
          Doc::text("assign"), Doc::space(), name(i), Doc::cell_mark(0), Doc::space(), Doc::text("="),
          Doc::indent(Doc::cat(Doc::line(), name(i + 1), Doc::space(), Doc::text("+"), Doc::line(), name(i + 2))),
          Doc::text(";")));
    case 2:  // a short call
      return Doc::cat(call(name(i), 3, i), Doc::text(";"));
    default:  // a call too long for one line
      return Doc::cat(call(name(i), 9, i), Doc::text(";"));
  }
}

// A module body of ITEMS items, runs of eight in one table.
Doc file() {
  std::vector<Doc> body;
  std::vector<Doc> run;
  for (size_t i = 0; i < ITEMS; ++i) {
    run.push_back(Doc::hard_line());
    run.push_back(item(i));
    if (run.size() == 16) {
      body.push_back(Doc::table(Doc::concat(std::move(run)), false));
      body.push_back(Doc::blank_line());
      run.clear();
    }
  }
  if (!run.empty()) body.push_back(Doc::table(Doc::concat(std::move(run)), false));
  return Doc::cat(Doc::text("module m;"), Doc::indent(Doc::concat(std::move(body))), Doc::hard_line(),
                  Doc::text("endmodule"));
}

void print(benchmark::State& state, const Doc& doc) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = vemra_fmt::doc::print(doc, {});
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_PrintFile(benchmark::State& state) {
  static const Doc doc = file();
  print(state, doc);
}
BENCHMARK(BM_PrintFile)->Unit(benchmark::kMillisecond);

// One call with a million arguments: its trial, its fill and every fits test
// inside it must stay linear in its size.
void BM_PrintHugeList(benchmark::State& state) {
  static const Doc doc = Doc::cat(call(Doc::text("f"), ITEMS, 0), Doc::text(";"));
  print(state, doc);
}
BENCHMARK(BM_PrintHugeList)->Unit(benchmark::kMillisecond);

// One call with a million arguments its author put one per line: the fits
// test of its group reads past each of their breaks, once.
void BM_PrintAuthorBrokenList(benchmark::State& state) {
  static const Doc doc = [] {
    std::vector<Doc> items;
    for (size_t a = 0; a < ITEMS; ++a) {
      if (a) items.push_back(Doc::line());
      Doc entry = Doc::token(names()[a % names().size()], 1);
      items.push_back(a + 1 < ITEMS ? Doc::cat(std::move(entry), Doc::text(",")) : std::move(entry));
    }
    return Doc::cat(Doc::group(Doc::cat(Doc::text("f("), Doc::indent(Doc::fill(std::move(items))), Doc::soft_line(),
                                        Doc::text(")"))),
                    Doc::text(";"));
  }();
  print(state, doc);
}
BENCHMARK(BM_PrintAuthorBrokenList)->Unit(benchmark::kMillisecond);

// A million items in one flat group that cannot fit.
void BM_PrintHugeGroup(benchmark::State& state) {
  static const Doc doc = [] {
    std::vector<Doc> v;
    for (size_t i = 0; i < ITEMS; ++i) {
      v.push_back(name(i));
      v.push_back(Doc::line());
    }
    return Doc::group(Doc::concat(std::move(v)));
  }();
  print(state, doc);
}
BENCHMARK(BM_PrintHugeGroup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
