#!/usr/bin/env bash
# Writes a generated design: packages that import the one before, a shared
# header of macros, and modules that import a package, use its types,
# functions and parameters, and instantiate two others each (a binary tree
# under `top`). Deterministic for a given count.
#
# Usage: bench/gen_design.sh DIR [FILES]
#   DIR    where to write the design (created; must not exist yet)
#   FILES  how many source files (default: 5000)
# Writes DIR/list.f: +incdir+ for the header, then every file, shuffled.
set -euo pipefail

dir=${1:?usage: gen_design.sh DIR [FILES]}
files=${2:-5000}
[ ! -e "$dir" ] || { echo "gen_design.sh: $dir exists already" >&2; exit 1; }
mkdir -p "$dir"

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
    printf("`include \"defs.svh\"\npackage pkg_%d;\n", p) > path;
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
