#!/usr/bin/env bash
# Time and peak memory of `vemra check` over a generated design, against
# `vemra -q parse --expand` of the same files (the work `check` cannot
# avoid: reading, expanding and parsing every file), best of three runs
# each, at -j 1, 2 and 8. The design is bench/gen_design.sh's:
# packages, imports, a shared header and a tree of instances, all correct,
# so `check` reports nothing.
#
# Usage: bench/check_tree.sh [VEMRA] [FILES]
#   VEMRA  the executable (default: build/src/vemra/vemra)
#   FILES  how many files to generate, at least 1000 (default: 5000)
set -euo pipefail

source "$(dirname "$0")/design_bench.sh"
"$vemra" check -f "$dir/list.f" 2> /dev/null || { echo "check_tree.sh: check finds errors in the design" >&2; exit 1; }

# Each at -j 1, 2 and 8; then how -j 8 compares with -j 1: the speed-up in
# wall time, and the ratios of CPU time and of peak memory.
for jobs in 1 2 8; do
  read -r pw pc pm <<< "$(best "$vemra" -q -j "$jobs" parse --expand -f "$dir/list.f")"
  read -r cw cc cm <<< "$(best "$vemra" -j "$jobs" check -f "$dir/list.f")"
  printf -- "-j %-6s  parse --expand %6.3fs wall %6.3fs cpu %6d KiB   check %6.3fs wall %6.3fs cpu %6d KiB (%.0f files/s)\n" \
    "$jobs" "$pw" "$pc" "$pm" "$cw" "$cc" "$cm" "$(echo "$files / $cw" | bc -l)"
  printf "%-9s  check / parse --expand: wall %.2f, cpu %.2f, peak memory %.2f\n" \
    "" "$(echo "$cw / $pw" | bc -l)" "$(echo "$cc / $pc" | bc -l)" "$(echo "$cm / $pm" | bc -l)"
  eval "w$jobs=$cw c$jobs=$cc m$jobs=$cm"
done
printf "check -j 8 against -j 1: speed-up %.2f, cpu %.2f, peak memory %.2f\n" \
  "$(echo "$w1 / $w8" | bc -l)" "$(echo "$c8 / $c1" | bc -l)" "$(echo "$m8 / $m1" | bc -l)"
