#!/usr/bin/env bash
# Writes a generated tree of SystemVerilog files shaped like a real design:
# directories of IP blocks, file sizes spread from about 100 bytes to 1 MB
# (most a few KiB, a few hundred KiB and more), and shared headers pulled in
# through `include: an assertion-macro header, a register-macro header and
# a typedef package most files use, plus a local header per IP directory.
# Deterministic for a given count.
#
# Usage: bench/gen_tree.sh DIR [FILES]
#   DIR    where to write the tree (created; must not exist yet)
#   FILES  how many source files (default: 4000)
# Writes DIR/files.f, a filelist of every source file, and DIR/all.f, the
# same with +incdir+ for the shared headers.
set -euo pipefail

dir=${1:?usage: gen_tree.sh DIR [FILES]}
files=${2:-4000}
[ ! -e "$dir" ] || { echo "gen_tree.sh: $dir exists already" >&2; exit 1; }
mkdir -p "$dir/include"

awk -v n="$files" -v dir="$dir" '
function rnd_int(lo, hi) { return lo + int(rand() * (hi - lo + 1)) }
function out(s) { printf("%s", s) > path; written += length(s) }

# The shared headers, each guarded.
function headers(   p, i) {
  p = dir "/include/assert.svh";
  print "`ifndef BENCH_ASSERT_SVH\n`define BENCH_ASSERT_SVH" > p;
  print "// Assertion macros shared by every block." > p;
  for (i = 0; i < 120; i++) {
    printf("`define ASSERT_%d(name, prop, clk = clk_i, rst = !rst_ni) \\\n", i) > p;
    printf("  name: assert property (@(posedge clk) disable iff (rst) (prop)) \\\n") > p;
    printf("    else $error(\"assertion %d failed: %%s\", `\"prop`\");\n", i) > p;
  }
  print "`define ASSERT(name, prop) `ASSERT_0(name, prop)" > p;
  print "`define ASSERT_KNOWN(name, sig) `ASSERT_1(name, !$isunknown(sig))" > p;
  print "`endif" > p;
  close(p);

  p = dir "/include/registers.svh";
  print "`ifndef BENCH_REGISTERS_SVH\n`define BENCH_REGISTERS_SVH" > p;
  print "// Flip-flop macros: a register with reset, enable and clear." > p;
  print "`define FF(q, d, rst_val, clk = clk_i, rst_n = rst_ni) \\" > p;
  print "  always_ff @(posedge (clk) or negedge (rst_n)) begin \\" > p;
  print "    if (!rst_n) begin \\\n      q <= (rst_val); \\\n    end else begin \\" > p;
  print "      q <= (d); \\\n    end \\\n  end" > p;
  print "`define FFL(q, d, load, rst_val, clk = clk_i, rst_n = rst_ni) \\" > p;
  print "  always_ff @(posedge (clk) or negedge (rst_n)) begin \\" > p;
  print "    if (!rst_n) q <= (rst_val); \\\n    else if (load) q <= (d); \\\n  end" > p;
  for (i = 0; i < 60; i++)
    printf("`define REG_FIELD_%d(name) logic [%d:0] name``_f%d;\n", i, i % 32, i) > p;
  print "`endif" > p;
  close(p);

  p = dir "/include/bench_pkg.svh";
  print "`ifndef BENCH_PKG_SVH\n`define BENCH_PKG_SVH" > p;
  print "package bench_pkg;" > p;
  for (i = 0; i < 400; i++) {
    printf("  localparam int unsigned REG_%d_OFFSET = 32%ch%X;\n", i, 39, i * 4) > p;
    printf("  typedef struct packed {\n    logic [%d:0] data;\n    logic valid;\n", i % 31 + 1) > p;
    printf("    logic [3:0] id;\n  } reg_%d_t;\n", i) > p;
  }
  print "endpackage\n`endif" > p;
  close(p);
}

function local_header(d, p, i) {
  p = sprintf("%s/ip/ip%03d/ip%03d_defs.svh", dir, d, d);
  printf("`ifndef IP%03d_DEFS\n`define IP%03d_DEFS\n", d, d) > p;
  for (i = 0; i < 30; i++) printf("`define IP%03d_W%d %d\n", d, i, 8 + i) > p;
  printf("`define IP%03d_SEL(x, i) x[(i) * 8 +: 8]\n`endif\n", d) > p;
  close(p);
}

# One module of about `budget` bytes.
function module_text(f, m, budget, asserts, regs, pkg, local_d,   start, i, r, w) {
  start = written;
  w = rnd_int(8, 64);
  out(sprintf("/* Block %d of file %d: generated logic\n   with a block comment. */\n", m, f));
  if (pkg) out("import bench_pkg::*;\n");
  out(sprintf("module blk_%d_%d #(\n  parameter int W = %d\n) (\n  input  logic clk_i,\n  input  logic rst_ni,\n", f, m, w));
  out("  input  logic [W-1:0] d_i,\n  output logic [W-1:0] q_o\n);\n");
  for (i = 0; written - start < budget; i++) {
    r = int(rand() * 9);
    if (r == 0) out(sprintf("  logic [%d:0] s_%d;  // signal %d\n", rnd_int(0, 63), i, i));
    else if (r == 1) out(sprintf("  assign s_%d = d_i ^ 16%ch%04X + (s_%d << 2);\n", i, 39, int(rand() * 65536), i));
    else if (r == 2) out(sprintf("  always_ff @(posedge clk_i or negedge rst_ni)\n    if (!rst_ni) q_o <= %c0;\n    else q_o <= d_i + 8%cd%d;\n", 39, 39, rnd_int(0, 255)));
    else if (r == 3) out(sprintf("  always_comb begin\n    case (d_i[1:0])\n      2%cb00: s_%d = %d;\n      2%cb01: s_%d = d_i;\n      default: s_%d = %c0;\n    endcase\n  end\n", 39, i, rnd_int(0, 9), 39, i, i, 39));
    else if (r == 4) out(sprintf("  sub #(.W(W)) u_%d (\n    .clk_i (clk_i),\n    .d_i   (d_i[%d]),\n    .q_o   ()\n  );\n", i, rnd_int(0, 7)));
    else if (r == 5 && asserts) out(sprintf("  `ASSERT_%d(a_%d, d_i != %d)\n", rnd_int(0, 119), i, rnd_int(0, 99)));
    else if (r == 6 && regs) out(sprintf("  `FF(r_%d, d_i, %c0)\n", i, 39));
    else if (r == 7 && pkg) out(sprintf("  reg_%d_t cfg_%d;\n  assign cfg_%d.valid = d_i[0];\n", rnd_int(0, 399), i, i));
    else if (r == 8 && local_d >= 0) out(sprintf("  logic [`IP%03d_W%d-1:0] l_%d;\n", local_d, rnd_int(0, 29), i));
    else out(sprintf("  function automatic logic [7:0] fn_%d(input logic [7:0] a);\n    return a + 8%cd%d;\n  endfunction\n", i, 39, rnd_int(0, 255)));
  }
  out(sprintf("endmodule : blk_%d_%d\n\n", f, m));
}

# A size in bytes: most files a few KiB, one in twenty tens of KiB, one in a
# hundred from 100 KiB to 1 MiB, a few tiny ones.
function size_of(   u, l) {
  u = rand();
  if (u < 0.01) l = 5 + rand();
  else if (u < 0.06) l = 4.3 + 0.7 * rand();
  else if (u < 0.08) l = 2 + rand();
  else l = 3.6 + 0.4 * ((rand() + rand() + rand() + rand() - 2) * 1.7);
  if (l < 2) l = 2;
  return int(exp(l * log(10)));
}

BEGIN {
  srand(11);
  headers();
  filelist = dir "/files.f";
  expand_list = dir "/all.f";
  print "+incdir+" dir "/include" > expand_list;
  per_dir = 60;
  for (f = 0; f < n; f++) {
    d = int(f / per_dir);
    if (f % per_dir == 0) {
      system(sprintf("mkdir -p %s/ip/ip%03d", dir, d));
      local_header(d);
    }
    path = sprintf("%s/ip/ip%03d/f%05d.sv", dir, d, f);
    print path > filelist;
    print path > expand_list;
    size = size_of();
    if (f == int(n / 2)) size = 1048576;  # one file of 1 MiB
    written = 0;
    asserts = rand() < 0.7; regs = rand() < 0.5; pkg = rand() < 0.25; local_d = rand() < 0.4 ? d : -1;
    out(sprintf("// File %d of the generated tree.\n", f));
    if (asserts) out("`include \"assert.svh\"\n");
    if (regs) out("`include \"registers.svh\"\n");
    if (pkg) out("`include \"bench_pkg.svh\"\n");
    if (local_d >= 0) out(sprintf("`include \"ip%03d_defs.svh\"\n", d));
    if (size < 300) {
      out(sprintf("module tiny_%d;\nendmodule\n", f));
    } else {
      for (m = 0; written < size; m++) module_text(f, m, size - written < 60000 ? size - written : 60000, asserts, regs, pkg, local_d);
    }
    close(path);
  }
}'
