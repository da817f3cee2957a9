#!/usr/bin/env bash
# Throughput of `vemra lint` over a tree made by bench/gen_tree.sh, with
# every rule enabled, beside `vemra -q parse` over the same files (lint
# parses each file too): the best wall time of RUNS runs at -j 1 and -j 8,
# MB/s of wall time, MB per CPU second (user and system time of that run:
# the rate of one core, which other load on the machine disturbs less), and
# the speed-up of -j 8 over -j 1.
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
command -v /usr/bin/time >/dev/null || { echo "lint_tree.sh: needs /usr/bin/time" >&2; exit 1; }

if [ -z "$tree" ]; then
  tree=$(mktemp -d)/tree
  trap 'rm -rf "$(dirname "$tree")"' EXIT
  "$(dirname "$0")/gen_tree.sh" "$tree" 4000
fi
[ -f "$tree/files.f" ] || { echo "lint_tree.sh: $tree is no generated tree" >&2; exit 1; }

files=$(wc -l <"$tree/files.f")
bytes=$(xargs cat <"$tree/files.f" | wc -c)
echo "tree: $files files, $bytes bytes; $(nproc) cores; load: $(cut -d' ' -f1-3 /proc/loadavg)"

stats=$(mktemp)
best() {  # jobs args... -> "wall cpu" of the run with the best wall time, in seconds
  local jobs=$1 b="" c="" w u k
  shift
  for ((r = 0; r < runs; r++)); do
    /usr/bin/time -o "$stats" -f '%e %U %S' "$vemra" -j "$jobs" "$@" >/dev/null 2>&1 || true
    read -r w u k <"$stats"
    if [ -z "$b" ] || awk -v a="$w" -v b="$b" 'BEGIN { exit !(a < b) }'; then
      b=$w
      c=$(awk -v u="$u" -v k="$k" 'BEGIN { print u + k }')
    fi
  done
  echo "$b $c"
}

row() {  # name args...
  local name=$1 one w c
  shift
  for jobs in 1 8; do
    read -r w c < <(best "$jobs" "$@")
    [ -n "${one:-}" ] || one=$w
    awk -v n="$name" -v j="$jobs" -v w="$w" -v c="$c" -v one="$one" -v b="$bytes" 'BEGIN {
      printf("%-8s -j %d: %6.2f s wall, %6.1f MB/s, %6.1f MB per CPU second, %5.2fx\n", n, j, w,
             b / 1e6 / w, b / 1e6 / c, one / w);
    }'
  done
}

row "parse" -q parse -f "$tree/files.f"
row "lint" lint -W correctness -W suspicious -W quorvel -W restriction -f "$tree/files.f"
rm -f "$stats"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
