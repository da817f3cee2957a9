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

vemra=${1:-build/src/vemra/vemra}
files=${2:-5000}
[ -x "$vemra" ] || { echo "files_tree.sh: no executable at $vemra (build first)" >&2; exit 1; }
(( files >= 1000 )) || { echo "files_tree.sh: use at least 1000 files" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dir=$tmp/design
"$(dirname "$0")/gen_design.sh" "$dir" "$files"

bytes=$(cat "$dir"/pkg/*.sv "$dir"/rtl/*.sv | wc -c)
echo "design: $files files, $bytes bytes ($(nproc) cores)"

# The best of three runs: "wall cpu" in seconds (cpu = user + system), the
# run with the least CPU time. CPU time is the steadier figure on a busy
# machine.
best() {
  local b= w=
  for _ in 1 2 3; do
    local t
    t=$( { TIMEFORMAT='%R %U %S'; time "$@" > /dev/null 2>&1; } 2>&1 )
    read -r real user sys <<< "$t"
    local cpu
    cpu=$(echo "$user + $sys" | bc)
    if [ -z "$b" ] || (( $(echo "$cpu < $b" | bc) )); then b=$cpu; w=$real; fi
  done
  echo "$w $b"
}

for jobs in 0 1; do
  label=$([ "$jobs" = 0 ] && echo "all cores" || echo "one job")
  read -r pw pc <<< "$(best "$vemra" -q -j "$jobs" parse --expand -f "$dir/list.f")"
  read -r fw fc <<< "$(best "$vemra" -j "$jobs" files --top top --order -f "$dir/list.f")"
  kept=$("$vemra" -j "$jobs" files --top top --order --emit files -f "$dir/list.f" 2>/dev/null | wc -l)
  printf "%-9s  parse --expand %6.3fs wall %6.3fs cpu   files --top --order %6.3fs wall %6.3fs cpu (%d kept)   cpu ratio %.2f\n" \
    "$label" "$pw" "$pc" "$fw" "$fc" "$kept" "$(echo "$fc / $pc" | bc -l)"
done
