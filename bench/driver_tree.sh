#!/usr/bin/env bash
# How the per-file driver scales: `vemra -q lex`, `-q parse`,
# `-q parse --expand`, `check` and `lint` over a tree made by bench/gen_tree.sh,
# at -j 1, 2 and 8. For each, the best wall time of RUNS runs, the user and
# system CPU time of that run, the speed-up over -j 1, the CPU time (user plus
# system) against -j 1's, and the peak resident memory of all runs, also
# against -j 1's, and the minor page faults of the best run (pages faulted
# in afresh). Other work on the machine makes the times noisy (the CPU time
# too: cores share caches), so each row also says how many cores other
# processes kept busy on average while it ran.
#
# Usage: bench/driver_tree.sh [VEMRA] [TREE | FILELIST] [RUNS]
#   VEMRA     the executable (default: build/src/vemra/vemra)
#   TREE      a tree from bench/gen_tree.sh (default: a fresh one of 4000
#             files in a temporary directory, removed afterwards)
#   FILELIST  instead of a tree, a filelist of any design (a real one, with
#             its include directories, definitions and comments), given to
#             every command; variables it names come from the environment
#   RUNS      runs per cell (default: 5)
set -euo pipefail

vemra=${1:-build/src/vemra/vemra}
tree=${2:-}
runs=${3:-5}
[ -x "$vemra" ] || { echo "driver_tree.sh: no executable at $vemra (build first)" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "driver_tree.sh: needs /usr/bin/time" >&2; exit 1; }

if [ -z "$tree" ]; then
  tree=$(mktemp -d)/tree
  trap 'rm -rf "$(dirname "$tree")"' EXIT
  "$(dirname "$0")/gen_tree.sh" "$tree" 4000
fi
if [ -f "$tree" ]; then
  # A filelist: lex and parse read the files as written and let its include
  # directories and definitions pass; the others use them.
  plain=$tree
  expanded=$tree
  list=$(mktemp)
  "$vemra" -q files --emit files -f "$tree" >"$list" 2>/dev/null || true
else
  [ -f "$tree/files.f" ] && [ -f "$tree/all.f" ] || { echo "driver_tree.sh: $tree is no generated tree" >&2; exit 1; }
  plain=$tree/files.f
  expanded=$tree/all.f
  list=$plain
fi

files=$(wc -l <"$list")
bytes=$(tr '\n' '\0' <"$list" | xargs -0 cat | wc -c)
[ "$list" = "$plain" ] || rm -f "$list"
echo "$tree: $files files, $bytes bytes; $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %4s %8s %8s %7s %8s %7s %9s %6s %8s %6s\n' command jobs wall user sys speed-up cpu-x peak-MiB peak-x faults others

stats=$(mktemp)
busy() {  # CPU seconds the whole machine has spent busy since boot
  awk -v hz="$(getconf CLK_TCK)" '$1 == "cpu" { print ($2 + $3 + $4 + $7 + $8 + $9) / hz; exit }' /proc/stat
}

# jobs args... -> "wall user sys peak_kib faults others" (best wall, its user
# and system time, max peak, the best run's minor faults, cores busy with
# other work)
cell() {
  local jobs=$1 best="" user="" sys="" faults="" peak=0 ours=0 total=0 b0 b1 w u s m f
  shift
  b0=$(busy)
  for ((r = 0; r < runs; r++)); do
    /usr/bin/time -o "$stats" -f '%e %U %S %M %R' "$vemra" -q -j "$jobs" "$@" >/dev/null 2>&1 || true
    read -r w u s m f < <(tail -n 1 "$stats")  # after any "exited with" line: check and lint fail on errors
    if [ -z "$best" ] || awk -v a="$w" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$w; user=$u; sys=$s; faults=$f; fi
    ((m > peak)) && peak=$m
    ours=$(awk -v a="$ours" -v u="$u" -v s="$s" 'BEGIN { print a + u + s }')
    total=$(awk -v a="$total" -v w="$w" 'BEGIN { print a + w }')
  done
  b1=$(busy)
  echo "$best $user $sys $peak $faults $(awk -v b="$b1" -v a="$b0" -v o="$ours" -v t="$total" 'BEGIN {
    x = t > 0 ? (b - a - o) / t : 0; print (x < 0 ? 0 : x) }')"
}

row() {  # name args...
  local name=$1 one="" one_cpu="" one_peak="" jobs w u s m f o
  shift
  for jobs in 1 2 8; do
    read -r w u s m f o < <(cell "$jobs" "$@")
    if [ -z "$one" ]; then one=$w; one_cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }'); one_peak=$m; fi
    awk -v n="$name" -v j="$jobs" -v w="$w" -v u="$u" -v s="$s" -v o="$one" -v oc="$one_cpu" -v m="$m" \
        -v om="$one_peak" -v f="$f" -v x="$o" 'BEGIN {
      printf("%-16s %4d %7.2fs %7.2fs %6.2fs %7.2fx %6.2fx %9.1f %5.2fx %8d %6.1f\n", n, j, w, u, s,
             (w > 0 ? o / w : 0), (oc > 0 ? (u + s) / oc : 0), m / 1024, (om > 0 ? m / om : 0), f, x);
    }'
  done
}

row "lex" lex -f "$plain"
row "parse" parse -f "$plain"
row "parse --expand" parse --expand -f "$expanded"
row "check" check -f "$expanded"
row "lint" lint -f "$expanded"
rm -f "$stats"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
