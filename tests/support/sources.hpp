// Sources the tests of several folders build alike.
#pragma once

#include <string>

#include <fmt/format.h>

namespace vemra_test {

// Covergroups of 256 coverpoints each, named by pasting a digit at each of
// eight nested levels: 60 of them expand to some 700 KB, which real designs
// write too, so no size limit may stop them.
inline std::string pasted_coverpoints(int covergroups) {
  std::string src = "`define T0(B, BITS, W, I) B``_``I``_cp: coverpoint BITS[W 'b I];\n";
  for (int k = 1; k <= 8; ++k)
    src += fmt::format("`define T{0}(B, BITS, W, I) `T{1}(B, BITS, W, I``0) `T{1}(B, BITS, W, I``1)\n", k, k - 1);
  src += "module m (input logic [255:0] x, input logic clk);\n";
  for (int k = 1; k <= covergroups; ++k)
    src += fmt::format("  covergroup cg{} @(posedge clk); `T8(a, x, 8, 0) endgroup\n", k);
  return src + "endmodule\n";
}

}  // namespace vemra_test
