#!/usr/bin/env bash
# Time and peak memory of `vemra lint` at its default levels, which take the
# design path (every file parsed as written for the syntax rules, then
# expanded, parsed and lowered for the design rules), against
# `vemra -q parse --expand` of the same files, best of three runs each, on
# all cores and on one. The design is bench/gen_design.sh's.
#
# Usage: bench/lint_design.sh [VEMRA] [FILES]
#   VEMRA  the executable (default: build/src/vemra/vemra)
#   FILES  how many files to generate, at least 1000 (default: 5000)
set -euo pipefail

source "$(dirname "$0")/design_bench.sh"
"$vemra" --diagnostics short lint -f "$dir/list.f" 2> "$tmp/found" || true
echo "lint finds: $(grep -oE '\[[a-z0-9-]+\]' "$tmp/found" | sort | uniq -c | sort -rn | awk '{ printf("%s %s  ", $1, $2) }')"

for jobs in 0 1; do
  label=$([ "$jobs" = 0 ] && echo "all cores" || echo "one job")
  read -r pw pc pm <<< "$(best "$vemra" -q -j "$jobs" parse --expand -f "$dir/list.f")"
  read -r lw lc lm <<< "$(best "$vemra" -j "$jobs" lint -f "$dir/list.f")"
  printf "%-9s  parse --expand %6.3fs wall %6.3fs cpu %6d KiB   lint %6.3fs wall %6.3fs cpu %6d KiB (%.0f files/s)\n" \
    "$label" "$pw" "$pc" "$pm" "$lw" "$lc" "$lm" "$(echo "$files / $lw" | bc -l)"
  printf "%-9s  lint / parse --expand: wall %.2f, cpu %.2f, peak memory %.2f\n" \
    "" "$(echo "$lw / $pw" | bc -l)" "$(echo "$lc / $pc" | bc -l)" "$(echo "$lm / $pm" | bc -l)"
done
