#!/usr/bin/env bash
# Throughput of `vemra lint` over a tree made by bench/gen_tree.sh, with
# every rule enabled, beside `vemra -q parse` over the same files (lint
# parses each file too): the best wall time of RUNS runs at -j 1 and -j 8,
# MB/s, MB/s per core used, and the speed-up of -j 8 over -j 1.
#
# Usage: bench/lint_tree.sh [VEMRA] [TREE] [RUNS]
#   VEMRA  the executable (default: build/src/vemra/vemra)
#   TREE   a tree from bench/gen_tree.sh (default: a fresh one of 4000 files
#          in a temporary directory, removed afterwards)
#   RUNS   runs per cell (default: 3)
set -euo pipefail

vemra=${1:-build/src/vemra/vemra}
tree=${2:-}
runs=${3:-3}
[ -x "$vemra" ] || { echo "lint_tree.sh: no executable at $vemra (build first)" >&2; exit 1; }

if [ -z "$tree" ]; then
  tree=$(mktemp -d)/tree
  trap 'rm -rf "$(dirname "$tree")"' EXIT
  "$(dirname "$0")/gen_tree.sh" "$tree" 4000
fi
[ -f "$tree/files.f" ] || { echo "lint_tree.sh: $tree is no generated tree" >&2; exit 1; }

files=$(wc -l <"$tree/files.f")
bytes=$(xargs cat <"$tree/files.f" | wc -c)
echo "tree: $files files, $bytes bytes; $(nproc) cores; load: $(cut -d' ' -f1-3 /proc/loadavg)"

best() {  # jobs args... -> best wall time in nanoseconds
  local jobs=$1 b=0 t0 t1
  shift
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s%N)
    "$vemra" -j "$jobs" "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    if ((b == 0 || t1 - t0 < b)); then b=$((t1 - t0)); fi
  done
  echo "$b"
}

row() {  # name args...
  local name=$1 one ns
  shift
  one=$(best 1 "$@")
  for jobs in 1 8; do
    ns=$one
    ((jobs == 1)) || ns=$(best "$jobs" "$@")
    awk -v n="$name" -v j="$jobs" -v ns="$ns" -v one="$one" -v b="$bytes" 'BEGIN {
      s = ns / 1e9; mb = b / 1e6 / s;
      printf("%-12s -j %d: %7.3f s, %7.1f MB/s, %6.1f MB/s per core, %5.2fx\n", n, j, s, mb, mb / j, one / ns);
    }'
  done
}

row "parse -q" -q parse -f "$tree/files.f"
row "lint" lint -W correctness -W suspicious -W quorvel -W restriction -f "$tree/files.f"
