#!/usr/bin/env bash
# Peak memory of a run whose files each write far more output than a run
# may hold back for files not yet printed: `pp --emit origins` over 8 files
# whose expansion stops at the size limit (`A0 is `wire w;`, each `A<i> uses
# `A<i-1> twice, up to 39, and the file uses `A39 once), about 190 MB of
# output each. Each row runs at -j 1 or -j 8, without a limit or under an
# address-space limit, and prints the status, the peak, the time, the bytes
# written and whether they are those of -j 1. At -j 8 the peak must stay
# near -j 1's plus the 64 MiB held back and the workers' own expansions,
# and a limit -j 1 passes under must let -j 8 pass too.
#
# Usage: bench/held_output.sh [VEMRA [LIMIT_KIB...]]
#   VEMRA      the executable (default: build/src/vemra/vemra)
#   LIMIT_KIB  address-space limits to run under (default: 2097152)
set -euo pipefail

vemra=${1:-build/src/vemra/vemra}
shift || true
limits=${*:-2097152}
[ -x "$vemra" ] || { echo "held_output.sh: no executable at $vemra (build first)" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "held_output.sh: needs /usr/bin/time" >&2; exit 1; }
vemra=$(realpath "$vemra")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for k in $(seq 1 8); do
  {
    # shellcheck disable=SC2016
    printf '`define A0 wire w;\n'
    # shellcheck disable=SC2016
    for i in $(seq 1 39); do printf '`define A%d `A%d `A%d\n' "$i" $((i - 1)) $((i - 1)); done
    # shellcheck disable=SC2016
    printf '`A39\n'
  } > "$tmp/f$k.sv"
done

# One row: -j $1 under the address-space limit $2 (KiB; empty for none).
# The output of the first row, -j 1 without a limit, is the reference.
row() {
  local jobs=$1 limit=$2 status=0
  (
    cd "$tmp"
    [ -z "$limit" ] || ulimit -v "$limit"
    exec /usr/bin/time -f '%M %e' -o "$tmp/time" "$vemra" -j "$jobs" pp --emit origins f1.sv f2.sv f3.sv f4.sv \
      f5.sv f6.sv f7.sv f8.sv > "$tmp/out" 2> "$tmp/err"
  ) || status=$?
  read -r peak secs < <(tail -n 1 "$tmp/time")
  [ -f "$tmp/reference" ] || mv "$tmp/out" "$tmp/reference"
  local same=yes
  [ ! -f "$tmp/out" ] || cmp -s "$tmp/out" "$tmp/reference" || same=no
  local note
  note=$(grep -o -e 'out of memory' -e 'internal error' -e '[0-9]* of [0-9]* worker thread(s) could start' \
    "$tmp/err" | uniq | paste -s -d ';' || true)
  printf "pp --emit origins -j %s, ulimit -v %-9s status %3d  peak %6d MiB  %6.2f s  out %11d B  as -j 1: %-3s %s\n" \
    "$jobs" "${limit:-unlimited}" "$status" "$((peak / 1024))" "$secs" \
    "$(wc -c < "${tmp}/$([ -f "$tmp/out" ] && echo out || echo reference)")" "$same" "$note"
  rm -f "$tmp/out"
}

row 1 ''
row 8 ''
for limit in $limits; do
  row 1 "$limit"
  row 8 "$limit"
done
