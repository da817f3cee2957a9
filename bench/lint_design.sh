#!/usr/bin/env bash
# Time and peak memory of `vemra lint` at its default levels, which take the
# design path (every file parsed as written for the syntax rules, then
# expanded, parsed and lowered for the design rules), against
# `vemra -q parse --expand` of the same files, best of three runs each, at
# -j 1, 2 and 8. The design is bench/gen_design.sh's.
#
# Usage: bench/lint_design.sh [VEMRA] [FILES]
#   VEMRA  the executable (default: build/src/vemra/vemra)
#   FILES  how many files to generate, at least 1000 (default: 5000)
set -euo pipefail

source "$(dirname "$0")/design_bench.sh"
"$vemra" --diagnostics short lint -f "$dir/list.f" 2> "$tmp/found" || true
echo "lint finds: $(grep -oE '\[[a-z0-9-]+\]' "$tmp/found" | sort | uniq -c | sort -rn | awk '{ printf("%s %s  ", $1, $2) }')"

# Each at -j 1, 2 and 8; then how -j 8 compares with -j 1: the speed-up in
# wall time, and the ratios of CPU time and of peak memory.
for jobs in 1 2 8; do
  read -r pw pc pm <<< "$(best "$vemra" -q -j "$jobs" parse --expand -f "$dir/list.f")"
  read -r lw lc lm <<< "$(best "$vemra" -j "$jobs" lint -f "$dir/list.f")"
  printf -- "-j %-6s  parse --expand %6.3fs wall %6.3fs cpu %6d KiB   lint %6.3fs wall %6.3fs cpu %6d KiB (%.0f files/s)\n" \
    "$jobs" "$pw" "$pc" "$pm" "$lw" "$lc" "$lm" "$(echo "$files / $lw" | bc -l)"
  printf "%-9s  lint / parse --expand: wall %.2f, cpu %.2f, peak memory %.2f\n" \
    "" "$(echo "$lw / $pw" | bc -l)" "$(echo "$lc / $pc" | bc -l)" "$(echo "$lm / $pm" | bc -l)"
  eval "w$jobs=$lw c$jobs=$lc m$jobs=$lm"
done
printf "lint -j 8 against -j 1: speed-up %.2f, cpu %.2f, peak memory %.2f\n" \
  "$(echo "$w1 / $w8" | bc -l)" "$(echo "$c8 / $c1" | bc -l)" "$(echo "$m8 / $m1" | bc -l)"
