#!/usr/bin/env bash
# Time of `vemra files --top top --order` over a generated design, against
# `vemra parse --expand` of the same files (the work `files` cannot avoid:
# reading, expanding and parsing every file), best of three runs each, on
# all cores and on one.
#
# The design: packages, a shared header, and modules that import a package
# and instantiate two others each (a binary tree under `top`), listed in a
# shuffled order so that ordering has work to do.
#
# Usage: bench/files_tree.sh [VEMRA] [FILES]
#   VEMRA  the executable (default: build/src/vemra/vemra)
#   FILES  how many files to generate, at least 1000 (default: 5000)
set -euo pipefail

vemra=${1:-build/src/vemra/vemra}
files=${2:-5000}
[ -x "$vemra" ] || { echo "files_tree.sh: no executable at $vemra (build first)" >&2; exit 1; }
(( files >= 1000 )) || { echo "files_tree.sh: use at least 1000 files" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

awk -v n="$files" -v dir="$dir" 'BEGIN {
  srand(11);
  packages = int(n / 100);
  modules = n - packages - 1;
  system("mkdir -p " dir "/inc " dir "/pkg " dir "/rtl");
  header = dir "/inc/defs.svh";
  printf("`ifndef DEFS_SVH\n`define DEFS_SVH\n`define WIDTH 32\n`define REG(q, d) always_ff @(posedge clk) q <= d\n`endif\n") > header;
  close(header);
  for (p = 0; p < packages; p++) {
    path = sprintf("%s/pkg/pkg_%d.sv", dir, p);
    print path > (dir "/list.tmp");
    printf("package pkg_%d;\n", p) > path;
    if (p > 0) printf("  import pkg_%d::*;\n", p - 1) > path;
    printf("  typedef logic [`WIDTH-1:0] word_%d_t;\n  localparam int DEPTH_%d = %d;\n", p, p, 4 + p % 13) > path;
    printf("  function automatic word_%d_t mix_%d(word_%d_t a);\n    return a ^ (a >> %d);\n  endfunction\nendpackage\n", p, p, p, 1 + p % 7) > path;
    close(path);
  }
  for (m = 0; m < modules; m++) {
    path = sprintf("%s/rtl/mod_%d.sv", dir, m);
    print path > (dir "/list.tmp");
    p = m % packages;
    printf("`include \"defs.svh\"\n// Module %d, a generated block.\n", m) > path;
    printf("module mod_%d\n  import pkg_%d::*;\n#(parameter int W = `WIDTH) (input logic clk, input word_%d_t d, output word_%d_t q);\n", m, p, p, p) > path;
    printf("  word_%d_t r0, r1;\n  `REG(r0, mix_%d(d));\n", p, p) > path;
    for (c = 2 * m + 1; c <= 2 * m + 2; c++)
      if (c < modules) printf("  mod_%d #(.W(W)) u_%d (.clk(clk), .d(r0), .q(r1));\n", c, c) > path;
    items = 2 + int(rand() * 10);
    for (i = 0; i < items; i++)
      printf("  logic [%d:0] s_%d;\n  assign s_%d = r0[%d:0] + pkg_%d::DEPTH_%d;\n", i, i, i, i, p, p) > path;
    printf("  assign q = r1;\nendmodule : mod_%d\n", m) > path;
    close(path);
  }
  path = dir "/rtl/top.sv";
  print path > (dir "/list.tmp");
  printf("module top (input logic clk);\n  pkg_0::word_0_t d, q;\n  mod_0 u_root (.clk(clk), .d(d), .q(q));\nendmodule\n") > path;
  close(path);
}'
{ echo "+incdir+$dir/inc"; shuf --random-source=<(yes) "$dir/list.tmp"; } > "$dir/list.f"

bytes=$(cat "$dir"/pkg/*.sv "$dir"/rtl/*.sv | wc -c)
echo "design: $files files, $bytes bytes ($(nproc) cores)"

# The best of three runs: "wall cpu" in seconds (cpu = user + system), the
# run with the least CPU time. CPU time is the steadier figure on a busy
# machine.
best() {
  local b= w=
  for _ in 1 2 3; do
    local t
    t=$( { TIMEFORMAT='%R %U %S'; time "$@" > /dev/null 2>&1; } 2>&1 )
    read -r real user sys <<< "$t"
    local cpu
    cpu=$(echo "$user + $sys" | bc)
    if [ -z "$b" ] || (( $(echo "$cpu < $b" | bc) )); then b=$cpu; w=$real; fi
  done
  echo "$w $b"
}

for jobs in 0 1; do
  label=$([ "$jobs" = 0 ] && echo "all cores" || echo "one job")
  read -r pw pc <<< "$(best "$vemra" -q -j "$jobs" parse --expand -f "$dir/list.f")"
  read -r fw fc <<< "$(best "$vemra" -j "$jobs" files --top top --order -f "$dir/list.f")"
  kept=$("$vemra" -j "$jobs" files --top top --order --emit files -f "$dir/list.f" 2>/dev/null | wc -l)
  printf "%-9s  parse --expand %6.3fs wall %6.3fs cpu   files --top --order %6.3fs wall %6.3fs cpu (%d kept)   cpu ratio %.2f\n" \
    "$label" "$pw" "$pc" "$fw" "$fc" "$kept" "$(echo "$fc / $pc" | bc -l)"
done
