// Formatting formatted text changes nothing: else `fmt --check` would list
// the files `fmt -w` has just written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus.hpp"
#include "golden.hpp"
#include "parsed.hpp"

TEST(Idempotence, EveryGoldenCaseFormatsTheSameTwice) {
  for (std::span<const golden::Case> table : golden::tables()) {
    for (const golden::Case& c : table) {
      const std::string once = fixture::formatted(c.in, c.options);
      EXPECT_EQ(fixture::formatted(once, c.options), once) << c.name;
    }
  }
}

// The settings the layout checker runs the real designs at.
TEST(Idempotence, EveryGoldenCaseFormatsTheSameTwiceAtEachSetting) {
  const vemra_fmt::Options settings[] = {{100, 2, 12}, {80, 2, 12}, {40, 2, 12}, {120, 4, 12}};
  for (const vemra_fmt::Options& options : settings) {
    for (std::span<const golden::Case> table : golden::tables()) {
      for (const golden::Case& c : table) {
        const std::string once = fixture::formatted(c.in, options);
        EXPECT_EQ(fixture::formatted(once, options), once) << c.name << " at width " << options.width;
      }
    }
  }
}

TEST(Idempotence, GeneratedDesignFormatsTheSameTwice) {
  for (const std::string& file : vemra_bench::cut(vemra_bench::corpus(192 << 10))) {
    const std::string once = fixture::formatted(file);
    ASSERT_FALSE(once.starts_with("refused")) << once;
    ASSERT_EQ(fixture::formatted(once), once);
  }
}

// With an indentation step far wider than the author's, items kept as
// written where their layout would pass the width, and the items inside
// them, settle in one pass.
TEST(Idempotence, WideIndentationFormatsTheSameTwice) {
  const vemra_fmt::Options options{100, 64, 12};
  std::vector<std::string> files = {
      "module m;\n  for (genvar i = 0; i < Cfg.NoSlvPorts; i++) begin : gen_slv_port_demux\n"
      "    full_req_t  decerr_req;\n    full_resp_t decerr_resp;\n  end\nendmodule\n",
      "module m;\n  for (genvar i = 0; i < 2; i++) begin : g\n    logic        b_fifo_full,  b_fifo_empty;\n"
      "    logic      /*w_fifo_pop*/ b_fifo_pop;\n  end\nendmodule\n",
      "module spill_register #(\n  parameter type T      = logic,\n"
      "  parameter bit  Bypass = 1'b0     // make this spill register transparent\n) ();\nendmodule\n",
  };
  for (std::string& f : vemra_bench::cut(vemra_bench::corpus(64 << 10))) files.push_back(std::move(f));
  for (const std::string& file : files) {
    const std::string once = fixture::formatted(file, options);
    ASSERT_FALSE(once.starts_with("refused")) << once;
    EXPECT_EQ(fixture::formatted(once, options), once) << file;
  }
}
