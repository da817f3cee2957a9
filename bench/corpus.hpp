// A generated SystemVerilog corpus for the benchmarks: varied modules with
// comments, numbers, strings, macros and directives. Deterministic.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace vemra_bench {

inline std::string corpus(size_t bytes) {
  std::string out;
  out.reserve(bytes + 4096);
  uint64_t seed = 0x2545F4914F6CDD1Dull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  for (int m = 0; out.size() < bytes; ++m) {
    out += fmt::format(
        "`ifndef GUARD_{0}\n`define GUARD_{0}\n`define WIDTH_{0} {1}\n"
        "/* Module {0}: a block of generated logic,\n   with a block comment. */\n"
        "module block_{0} #(parameter int W = `WIDTH_{0}, parameter real R = {2}.5e-3)\n"
        "  (input logic clk, input logic rst_n, input logic [W-1:0] data_i,\n"
        "   output logic [W-1:0] data_o);\n",
        m, 8 + next() % 56, next() % 100);
    int items = 4 + static_cast<int>(next() % 12);
    for (int i = 0; i < items; ++i) {
      switch (next() % 6) {
        case 0: out += fmt::format("  logic [{}:0] sig_{}; // a signal\n", next() % 64, i); break;
        case 1:
          out += fmt::format("  assign sig_{0} = data_i ^ {1}'h{2:X} + (sig_{0} << 2);\n", i, 16, next() % 65536);
          break;
        case 2:
          out += fmt::format(
              "  always_ff @(posedge clk or negedge rst_n) begin\n"
              "    if (!rst_n) data_o <= '0;\n    else data_o <= data_i + {}'d{};\n  end\n",
              8, next() % 256);
          break;
        case 3: out += fmt::format("  initial $display(\"block {} item {}: %0d\", {});\n", m, i, next() % 1000); break;
        case 4:
          out += fmt::format("  localparam time T_{} = {}ns; localparam bit [3:0] M = 4'b{:04b};\n", i, next() % 100,
                             next() % 16);
          break;
        default:
          out += fmt::format("  sub_{0} #(.W(W)) u_sub_{0} (.clk(clk), .d(data_i[{1}]), .q(/* open */));\n", i,
                             next() % 8);
          break;
      }
    }
    out += fmt::format("endmodule : block_{}\n`endif\n\n", m);
  }
  return out;
}

// A text cut into files of about 64 KiB at blank lines, as a design of many
// files is.
inline std::vector<std::string> cut(const std::string& t) {
  std::vector<std::string> out;
  for (size_t at = 0; at < t.size();) {
    size_t end = t.find("\n\n", std::min(t.size(), at + (64u << 10)));
    end = end == std::string::npos ? t.size() : end + 2;
    out.push_back(t.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace vemra_bench
