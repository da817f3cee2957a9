#!/usr/bin/env bash
# Throughput of `vemra lex` over a generated tree of SystemVerilog files, on
# one worker and on eight: files/s and MB/s, best of three runs each, with
# --quiet (reading and lexing only) and with the token dump (to /dev/null).
#
# Usage: bench/lex_tree.sh [VEMRA] [FILES]
#   VEMRA  the executable (default: build/src/vemra/vemra)
#   FILES  how many files to generate, at least 2000 (default: 4000)
set -euo pipefail

vemra=${1:-build/src/vemra/vemra}
files=${2:-4000}
[ -x "$vemra" ] || { echo "lex_tree.sh: no executable at $vemra (build first)" >&2; exit 1; }
(( files >= 2000 )) || { echo "lex_tree.sh: use at least 2000 files" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# 100 files per directory, each a handful of modules of varied size, with
# comments, numbers, strings, macros and directives.
awk -v n="$files" -v dir="$dir" 'BEGIN {
  srand(7);
  for (f = 0; f < n; f++) {
    sub_dir = sprintf("%s/rtl/d%03d", dir, int(f / 100));
    if (f % 100 == 0) system("mkdir -p " sub_dir);
    path = sprintf("%s/f%05d.sv", sub_dir, f);
    print path > (dir "/all.f");
    modules = 1 + int(rand() * 4);
    for (m = 0; m < modules; m++) {
      printf("`ifndef G_%d_%d\n`define G_%d_%d\n/* Module %d of file %d,\n   a generated block. */\n", f, m, f, m, m, f) > path;
      printf("module blk_%d_%d #(parameter int W = %d) (input logic clk, input logic rst_n,\n", f, m, 8 + int(rand() * 56)) > path;
      printf("  input logic [W-1:0] d, output logic [W-1:0] q);\n") > path;
      items = 4 + int(rand() * 24);
      for (i = 0; i < items; i++) {
        r = int(rand() * 5);
        if (r == 0) printf("  logic [%d:0] s_%d; // signal %d\n", int(rand() * 64), i, i) > path;
        else if (r == 1) printf("  assign s_%d = d ^ 16%ch%04X + (s_%d << 2);\n", i, 39, int(rand() * 65536), i) > path;
        else if (r == 2) printf("  always_ff @(posedge clk or negedge rst_n)\n    if (!rst_n) q <= %c0;\n    else q <= d + 8%cd%d;\n", 39, 39, int(rand() * 256)) > path;
        else if (r == 3) printf("  initial $display(\"blk %d item %d: %%0d\", %d);\n", m, i, int(rand() * 1000)) > path;
        else printf("  sub #(.W(W)) u_%d (.clk(clk), .d(d[%d]), .q(/* open */));\n", i, int(rand() * 8)) > path;
      }
      printf("endmodule : blk_%d_%d\n`endif\n\n", f, m) > path;
    }
    close(path);
  }
}'

bytes=$(cat "$dir"/rtl/*/*.sv | wc -c)
echo "tree: $files files, $bytes bytes ($(nproc) cores)"

run() {  # jobs [-q] -> best wall time in nanoseconds
  local best=0 t0 t1 d
  for _ in 1 2 3; do
    t0=$(date +%s%N)
    "$vemra" $2 -j "$1" lex -f "$dir/all.f" >/dev/null
    t1=$(date +%s%N)
    d=$((t1 - t0))
    if ((best == 0 || d < best)); then best=$d; fi
  done
  echo "$best"
}

for mode in -q ""; do
  for jobs in 1 8; do
    ns=$(run "$jobs" "$mode")
    awk -v j="$jobs" -v ns="$ns" -v n="$files" -v b="$bytes" -v m="${mode:-dump}" 'BEGIN {
      s = ns / 1e9;
      printf("%-4s -j %d: %7.3f s, %8.0f files/s, %6.1f MB/s\n", m, j, s, n / s, b / 1e6 / s);
    }'
  done
done
