// Formatting is stable wherever comments stand: every golden input and a
// set of real-looking files, with comments injected at token boundaries,
// format without a refusal (so their tokens are kept), and formatting the
// result again changes nothing. The injections are drawn from a fixed seed,
// so a failure names a case that reproduces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "golden.hpp"
#include "parsed.hpp"
#include "vemra_syntax/lexer.hpp"

namespace {

using vemra_syntax::SyntaxKind;

// Files of the kinds users format: a module with ports, parameters and
// instances, a state machine, a UVM class with macros, a package, and blocks
// lined up by hand with columns far apart.
const char* const REAL[] = {
    "module fifo #(\n  parameter int Depth = 8,\n  parameter int Width = 32\n) (\n  input  logic clk_i,\n"
    "  input  logic rst_ni,\n  input  logic [Width-1:0] data_i,\n  output logic [Width-1:0] data_o\n);\n"
    "  logic [$clog2(Depth)-1:0] wptr, rptr;\n  logic [Width-1:0] mem [Depth];\n"
    "  always_ff @(posedge clk_i or negedge rst_ni) begin\n    if (!rst_ni) begin\n      wptr <= '0;\n"
    "      rptr <= '0;\n    end else if (push) begin\n      mem[wptr] <= data_i;\n      wptr <= wptr + 1;\n"
    "    end\n  end\n  assign data_o = mem[rptr];\n  counter #(.W(4)) u_cnt (.clk(clk_i), .q(cnt));\n"
    "endmodule : fifo\n",
    "module fsm (input logic clk, input logic rst, output logic done);\n"
    "  typedef enum logic [1:0] {Idle, Busy = 2'd1, Done} state_e;\n  state_e state_q, state_d;\n"
    "  always_comb begin\n    state_d = state_q;\n    unique case (state_q)\n      Idle: if (start) state_d = Busy;\n"
    "      Busy: begin\n        for (int i = 0; i < 4; i++) acc += i;\n        state_d = Done;\n      end\n"
    "      default: state_d = Idle;\n    endcase\n  end\n  assert property (@(posedge clk) start |-> ##1 busy)\n"
    "    else $error(\"no busy\");\n  always_ff @(posedge clk) state_q <= rst ? Idle : state_d;\nendmodule\n",
    "class my_driver extends uvm_driver #(my_item);\n  `uvm_component_utils(my_driver)\n"
    "  function new(string name, uvm_component parent);\n    super.new(name, parent);\n  endfunction\n"
    "  task run_phase(uvm_phase phase);\n    forever begin\n      seq_item_port.get_next_item(req);\n"
    "      if (req.kind == WRITE) `uvm_info(\"DRV\", \"write\", UVM_LOW);\n      fork\n        drive(req);\n"
    "      join_none;\n      seq_item_port.item_done();\n    end\n  endtask\nendclass\n",
    "package cfg_pkg;\n  localparam int unsigned XLEN = 64;\n  typedef struct packed {\n    logic valid;\n"
    "    logic [XLEN-1:0] addr;\n  } req_t;\n  function automatic int f(int a, int b);\n    return a + b;\n"
    "  endfunction\nendpackage\n`define ASSERT(c) \\\n  assert (c) else $fatal(1)\n",
    "module lsu (\n  input  logic                    clk_i,\n  input  logic [CVA6Cfg.PLEN-1:0] paddr_i,\n"
    "  AXI_BUS.Master                  axi,\n  output logic                    valid_o\n);\n"
    "  logic                    fetch_valid;  // valid\n  logic [CVA6Cfg.PLEN-1:0] fetch_paddr;  // address\n"
    "  logic                    fetch_ex;\n  assign valid_o = fetch_valid;\nendmodule\n",
};

// A fixed-seed generator that gives the same draws on every platform.
struct Draw {
  uint64_t state;
  uint64_t next() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

// The text with `count` comments put in at token starts drawn from `draw`:
// block, line and multi-line block comments in turn.
std::string injected(const std::string& text, Draw& draw, int count) {
  std::vector<uint32_t> starts;
  for (const auto& t : vemra_syntax::lexer::Lexer(text).tokenize())
    if (t.kind != SyntaxKind::WHITESPACE) starts.push_back(t.start);
  std::vector<uint32_t> at;
  for (int i = 0; i < count; ++i) at.push_back(starts[draw.below(starts.size())]);
  std::sort(at.begin(), at.end());
  std::string out;
  size_t from = 0;
  for (size_t i = 0; i < at.size(); ++i) {
    out.append(text, from, at[i] - from);
    static const char* const COMMENTS[] = {"/* c */ ", "// c\n", "/* c\n     d */ "};
    out += COMMENTS[i % 3];
    from = at[i];
  }
  out.append(text, from, std::string::npos);
  return out;
}

// Formats `text` twice; a failure names `what` and the text.
void expect_stable(const std::string& text, const std::string& what) {
  const std::string once = fixture::formatted(text);
  ASSERT_FALSE(once.starts_with("refused")) << what << ": " << once << "\n" << text;
  EXPECT_EQ(fixture::formatted(once), once) << what << "\n" << text;
}

std::vector<std::string> inputs() {
  std::vector<std::string> out;
  for (std::span<const golden::Case> table : {golden::declarations(), golden::instances(), golden::expressions(),
                                              golden::statements(), golden::preprocessor()})
    for (const golden::Case& c : table)
      if (c.options.width == vemra_fmt::Options{}.width) out.emplace_back(c.in);
  for (const char* r : REAL) out.emplace_back(r);
  for (std::string& f : vemra_bench::cut(vemra_bench::corpus(24 << 10))) out.push_back(std::move(f));
  return out;
}

}  // namespace

TEST(Property, CommentsInjectedAnywhereFormatStably) {
  Draw draw{29};
  const std::vector<std::string> files = inputs();
  for (size_t f = 0; f < files.size(); ++f) {
    expect_stable(files[f], "input " + std::to_string(f));
    for (int round = 0; round < 24; ++round)
      expect_stable(injected(files[f], draw, (1 + round % 3) * (1 + static_cast<int>(files[f].size() / 4096))),
                    "input " + std::to_string(f) + ", round " + std::to_string(round));
  }
}
