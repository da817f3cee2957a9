#!/usr/bin/env bash
# Throughput of `vemra fmt --check` (read, parse, lay out, print, align and
# check every file; nothing written) over a tree made by bench/gen_tree.sh,
# beside `vemra -q parse` over the same files, at -j 1 and -j 8. For each:
# the best wall time of RUNS runs, MB/s of wall time, and MB per CPU second
# (user and system time of that run), which is the rate of one core.
#
# Usage: bench/fmt_tree.sh [VEMRA] [TREE] [RUNS]
#   VEMRA  the executable (default: build/src/vemra/vemra)
#   TREE   a tree from bench/gen_tree.sh (default: a fresh one of 4000 files
#          in a temporary directory, removed afterwards)
#   RUNS   runs per cell (default: 3)
set -euo pipefail

vemra=${1:-build/src/vemra/vemra}
tree=${2:-}
runs=${3:-3}
[ -x "$vemra" ] || { echo "fmt_tree.sh: no executable at $vemra (build first)" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "fmt_tree.sh: needs /usr/bin/time" >&2; exit 1; }

if [ -z "$tree" ]; then
  tree=$(mktemp -d)/tree
  trap 'rm -rf "$(dirname "$tree")"' EXIT
  "$(dirname "$0")/gen_tree.sh" "$tree" 4000
fi
[ -f "$tree/files.f" ] || { echo "fmt_tree.sh: $tree is no generated tree" >&2; exit 1; }

bytes=$(xargs cat <"$tree/files.f" | wc -c)
echo "tree: $(wc -l <"$tree/files.f") files, $bytes bytes; $(nproc) cores; load: $(cut -d' ' -f1-3 /proc/loadavg)"

times=$(mktemp)
trap 'rm -f "$times"' RETURN
for what in "parse:-q parse" "fmt:fmt --check"; do
  name=${what%%:*}
  for jobs in 1 8; do
    : >"$times"
    for ((r = 0; r < runs; r++)); do
      # --check fails the run when a file would change; only the time counts.
      /usr/bin/time -a -o "$times" -f '%e %U %S' "$vemra" -j "$jobs" ${what#*:} -f "$tree/files.f" \
        >/dev/null 2>&1 || true
    done
    # time(1) adds a line of its own before the times of a run that failed.
    grep -v '^Command' "$times" | sort -n | head -1 | awk -v n="$name" -v j="$jobs" -v b="$bytes" '{
      printf("%-6s -j %d: %6.2f s wall, %7.1f MB/s, %6.1f MB per CPU second\n", n, j, $1, b / 1e6 / $1,
             b / 1e6 / ($2 + $3));
    }'
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
