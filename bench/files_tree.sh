#!/usr/bin/env bash
# Time of `vemra files --top top --order` over a generated design, against
# `vemra parse --expand` of the same files (the work `files` cannot avoid:
# reading, expanding and parsing every file), best of three runs each, on
# all cores and on one.
#
# The design is bench/gen_design.sh's, listed in a shuffled order so that
# ordering has work to do.
#
# Usage: bench/files_tree.sh [VEMRA] [FILES]
#   VEMRA  the executable (default: build/src/vemra/vemra)
#   FILES  how many files to generate, at least 1000 (default: 5000)
set -euo pipefail

source "$(dirname "$0")/design_bench.sh"

for jobs in 0 1; do
  label=$([ "$jobs" = 0 ] && echo "all cores" || echo "one job")
  read -r pw pc _ <<< "$(best "$vemra" -q -j "$jobs" parse --expand -f "$dir/list.f")"
  read -r fw fc _ <<< "$(best "$vemra" -j "$jobs" files --top top --order -f "$dir/list.f")"
  kept=$("$vemra" -j "$jobs" files --top top --order --emit files -f "$dir/list.f" 2>/dev/null | wc -l)
  printf "%-9s  parse --expand %6.3fs wall %6.3fs cpu   files --top --order %6.3fs wall %6.3fs cpu (%d kept)   cpu ratio %.2f\n" \
    "$label" "$pw" "$pc" "$fw" "$fc" "$kept" "$(echo "$fc / $pc" | bc -l)"
done
