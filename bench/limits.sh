#!/usr/bin/env bash
# Peak memory, exit status and bytes on standard error of runs that a few
# bytes of hostile or unlucky input, or a tight machine, used to push past
# any bound. Each case prints one row; the figures to watch are the peaks
# that must stay flat as the count of bad files grows, and the bytes on
# standard error that must stay small however long the word.
#
#   tops        files --top over a tree whose other files all have errors:
#               the kept files' status, whatever the others hold
#   limit       check over bench/gen_design.sh's design under an
#               address-space limit, at -j 1 and on every core
#   start       check of one small file, and --version, under address-space
#               limits around the one the main thread's stack needs: each
#               runs or ends out of memory (status 1)
#   stopped     check, lint, files and pickle --expand over N files whose
#               expansion stops at the size limit (a macro fan of 500
#               bytes each), N = 1, 8 and 32: the peak stays that of one
#   shapes      check and parse --expand of one file stopped at the size
#               limit, for fans of several shapes: each peaks about at the
#               limit (64 MiB) and the run's own few MiB
#   pasted      check of covergroups of 256 coverpoints whose names are
#               pasted a digit at each of eight nested macro levels, 30 to
#               240 of them (355 KB to 2.8 MB expanded): passes to about 120,
#               at a peak near the expansion's own memory
#   workers     check and parse --expand over 8 files stopped at the size
#               limit on 8 workers, without a limit and under address-space
#               limits: fewer workers start where 8 would not have room
#   word        a 100 MB word as a rule name in vemra.toml and as a word of
#               a filelist, and a 1 MB name in the source that a finding of
#               check or lint quotes: the message stays a line
#   paths       fmt with a vemra.toml of 1,000,000 [lint.paths] entries,
#               which it never uses
#   wide        lint over an always_comb case of N items whose subject
#               nothing declares (or a package's parameter settles), check
#               and lint over an instance of N ports all connected by name,
#               and over an instance of a module nothing declares whose N
#               named connections all use one undeclared name (an implicit
#               net, met N times), N doubling: time and peak grow with N,
#               not with N^2
#
# Usage: bench/limits.sh [VEMRA] [CASE...]
#   VEMRA  the executable (default: build/src/vemra/vemra)
#   CASE   which of the cases above to run (default: all)
set -euo pipefail

vemra=${1:-build/src/vemra/vemra}
shift || true
cases=${*:-tops limit start stopped shapes pasted workers word paths wide}
[ -x "$vemra" ] || { echo "limits.sh: no executable at $vemra (build first)" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "limits.sh: needs /usr/bin/time" >&2; exit 1; }
vemra=$(realpath "$vemra")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One row: the case, then "status, KiB of stderr, peak MiB, seconds" of the
# command after it, run in $tmp with an optional address-space limit
# ($limit, KiB), and what ended it when that was no finding of the input:
# running out of memory, an internal error, fewer workers than asked for.
row() {
  local name=$1
  shift
  local status=0
  (
    cd "$tmp"
    [ -z "${limit:-}" ] || ulimit -v "$limit"
    exec /usr/bin/time -f '%M %e' -o "$tmp/time" "$@" > /dev/null 2> "$tmp/err"
  ) || status=$?
  read -r peak secs < <(tail -n 1 "$tmp/time")
  local note
  note=$(grep -o -e '[0-9]* of [0-9]* worker thread(s) could start' -e 'out of memory' -e 'internal error' \
    "$tmp/err" | uniq | paste -s -d ';' | sed 's/;/; /g' || true)
  printf "%-52s status %3d  stderr %8d B  peak %6d MiB  %6.2f s  %s\n" "$name" "$status" \
    "$(wc -c < "$tmp/err")" "$((peak / 1024))" "$secs" "$note"
}

# The macro fan: each level uses the one before ten times, twenty levels
# deep, so the expansion stops at the size limit. By default the innermost
# macro is a long name, the uses are parted by a space and the fan is a
# wire's value; given a body ($2), the uses touch and the fan is the
# module's items.
fan() {
  printf '`define M0 %s\n' "${2:-a_fairly_long_identifier_to_grow_fast}"
  local sep=' '
  [ -z "${2:-}" ] || sep=''
  for k in $(seq 1 20); do
    # shellcheck disable=SC2016
    printf '`define M%d `M%d' "$k" $((k - 1))
    for _ in $(seq 2 10); do printf '%s`M%d' "$sep" $((k - 1)); done
    printf '\n'
  done
  if [ -z "${2:-}" ]; then
    printf 'module m%s; wire x = `M20; endmodule\n' "$1"
  else
    printf 'module m%s;\n`M20\nendmodule\n' "$1"
  fi
}

for c in $cases; do
  case $c in
    tops)
      # 2,000 files with an undefined macro each, and a top that needs two.
      mkdir -p "$tmp/tops"
      printf 'module top; sub u(); endmodule\n' > "$tmp/tops/top.sv"
      printf 'module sub; endmodule\n' > "$tmp/tops/sub.sv"
      for i in $(seq 1 2000); do printf 'module other%d; `UNDEFINED endmodule\n' "$i" > "$tmp/tops/o$i.sv"; done
      ls "$tmp"/tops/*.sv > "$tmp/tops.f"
      row "files, 2002 files, 2000 with errors" "$vemra" files -f "$tmp/tops.f"
      row "files --top top, the same" "$vemra" files --top top -f "$tmp/tops.f"
      row "pickle --top top, the same" "$vemra" pickle --top top -f "$tmp/tops.f"
      ;;
    limit)
      "$(dirname "$0")/gen_design.sh" "$tmp/design" 2000 > /dev/null
      for jobs in 1 0; do
        for limit in 1572864 400000; do
          row "check -j $jobs, ulimit -v $limit" "$vemra" -j "$jobs" check -f "$tmp/design/list.f"
        done
      done
      limit=
      ;;
    start)
      printf 'module m; endmodule\n' > "$tmp/m.sv"
      for limit in 32768 45056 49152 53248 57344 65536 131072; do
        row "check, ulimit -v $limit" "$vemra" check m.sv
        row "--version, ulimit -v $limit" "$vemra" --version
      done
      limit=
      ;;
    stopped)
      for i in $(seq 1 32); do fan "$i" > "$tmp/fan$i.sv"; done
      for cmd in check lint files "pickle --expand"; do
        for n in 1 8 32; do
          # shellcheck disable=SC2086
          row "$cmd -j 1, $n stopped file(s)" "$vemra" -j 1 $cmd $(seq -f "$tmp/fan%g.sv" 1 "$n")
        done
      done
      ;;
    shapes)
      fan 1 'sub u(.a(b));' > "$tmp/instances.sv"
      fan 1 'logic [1:0] a;' > "$tmp/declarations.sv"
      fan 1 '`UNDEFINED' > "$tmp/findings.sv"
      printf 'wire w;\n' > "$tmp/inc.svh"
      # shellcheck disable=SC2016
      { echo '`define I `include "inc.svh"'; fan 1 '`I'; } > "$tmp/includes.sv"
      for shape in instances declarations findings includes; do
        row "check, $shape" "$vemra" -q check "$shape.sv"
        row "parse --expand, $shape" "$vemra" -q parse --expand "$shape.sv"
      done
      ;;
    pasted)
      for n in 30 60 120 240; do
        {
          # shellcheck disable=SC2016
          echo '`define T0(B, BITS, W, I) B``_``I``_cp: coverpoint BITS[W '"'"'b I];'
          for k in $(seq 1 8); do
            # shellcheck disable=SC2016
            printf '`define T%d(B, BITS, W, I) `T%d(B, BITS, W, I``0) `T%d(B, BITS, W, I``1)\n' "$k" $((k - 1)) $((k - 1))
          done
          echo 'module m (input logic [255:0] x, input logic clk);'
          # shellcheck disable=SC2016
          for i in $(seq 1 "$n"); do printf '  covergroup cg%d @(posedge clk); `T8(a, x, 8, 0) endgroup\n' "$i"; done
          echo 'endmodule'
        } > "$tmp/pasted$n.sv"
        row "check, $n covergroups of pasted coverpoints" "$vemra" check "pasted$n.sv"
      done
      ;;
    workers)
      for i in $(seq 1 8); do fan "$i" 'sub u(.a(b));' > "$tmp/stop$i.sv"; done
      for limit in '' 2097152 1048576 600000 400000; do
        for cmd in check "parse --expand"; do
          # shellcheck disable=SC2086
          row "-j 8 $cmd, 8 stopped, ulimit -v ${limit:-unlimited}" "$vemra" -q -j 8 $cmd $(seq -f "stop%g.sv" 1 8)
        done
      done
      limit=
      ;;
    word)
      head -c $((100 << 20)) /dev/zero | tr '\0' 'W' > "$tmp/word"
      printf 'module m; endmodule\n' > "$tmp/m.sv"
      { printf '[lint]\nallow = ["'; cat "$tmp/word"; printf '"]\n'; } > "$tmp/rule.toml"
      { printf '[lint]\n'; cat "$tmp/word"; printf ' = 1\n'; } > "$tmp/key.toml"
      { printf -- '-'; cat "$tmp/word"; printf '\n'; } > "$tmp/option.f"
      { cat "$tmp/word"; printf '\n'; } > "$tmp/file.f"
      row "lint, 100 MB rule name in vemra.toml" "$vemra" lint --config "$tmp/rule.toml" "$tmp/m.sv"
      row "fmt, 100 MB key in vemra.toml" "$vemra" fmt --config "$tmp/key.toml" "$tmp/m.sv"
      row "lex, 100 MB option word in a filelist" "$vemra" lex -f "$tmp/option.f"
      row "lex, 100 MB file name in a filelist" "$vemra" lex -f "$tmp/file.f"
      rm -f "$tmp/word" "$tmp"/*.toml "$tmp"/*.f
      head -c $((1 << 20)) /dev/zero | tr '\0' 'w' > "$tmp/name"
      name=$(cat "$tmp/name")
      printf 'module u; wire x; assign x = %s; endmodule\n' "$name" > "$tmp/u.sv"
      printf 'module d; %s i(); endmodule\n' "$name" > "$tmp/d.sv"
      printf '`include "%s.svh"\nmodule i; endmodule\n' "$name" > "$tmp/i.sv"
      printf 'module p; import %s::*; endmodule\n' "$name" > "$tmp/p.sv"
      printf 'module s; logic %s; endmodule\n' "$name" > "$tmp/s.sv"
      row "check, 1 MB name undeclared" "$vemra" check "$tmp/u.sv"
      row "check, 1 MB name of no module" "$vemra" check "$tmp/d.sv"
      row "check, 1 MB name of an include" "$vemra" check "$tmp/i.sv"
      row "check, 1 MB name of no package" "$vemra" check "$tmp/p.sv"
      row "lint, 1 MB name of an unused signal" "$vemra" lint "$tmp/s.sv"
      rm -f "$tmp/name" "$tmp"/[udips].sv
      ;;
    paths)
      printf 'module m; endmodule\n' > "$tmp/m.sv"
      {
        printf '[fmt]\nwidth = 80\n[lint.paths]\n'
        awk 'BEGIN { for (i = 0; i < 1000000; i++) printf("\"dir%d/*.sv\" = { allow = [\"forbid-reg\"] }\n", i) }'
      } > "$tmp/paths.toml"
      row "fmt, 1,000,000 [lint.paths] entries" "$vemra" fmt --config "$tmp/paths.toml" "$tmp/m.sv"
      rm -f "$tmp/paths.toml"
      ;;
    wide)
      printf 'package k; parameter int A = 3; endpackage\n' > "$tmp/k.sv"
      for n in 20000 40000 80000; do
        for subject in a k::A; do
          awk -v n="$n" -v s="$subject" 'BEGIN {
            printf("module m;\n  logic [31:0] x;\n  always_comb case (%s)\n", s)
            for (i = 1; i <= n; i++) printf("    %d: x = %d;\n", i, i)
            print "  endcase\nendmodule"
          }' > "$tmp/case.sv"
          row "lint, case ($subject) of $n items" "$vemra" lint "$tmp/k.sv" "$tmp/case.sv"
        done
      done
      for n in 50000 100000 200000; do
        awk -v n="$n" 'BEGIN {
          printf("module sub(input logic p0")
          for (i = 1; i < n; i++) printf(", input logic p%d", i)
          print ");\nendmodule\nmodule top;"
          for (i = 0; i < n; i++) printf("  logic s%d;\n", i)
          printf("  sub u(.p0(s0)")
          for (i = 1; i < n; i++) printf(", .p%d(s%d)", i, i)
          print ");\nendmodule"
        }' > "$tmp/inst.sv"
        row "check, $n named connections" "$vemra" check "$tmp/inst.sv"
        row "lint, $n named connections" "$vemra" lint "$tmp/inst.sv"
      done
      for n in 30000 60000 120000; do
        awk -v n="$n" 'BEGIN {
          printf("module top;\n  undeclared u(.p0(a)")
          for (i = 1; i < n; i++) printf(", .p%d(a)", i)
          print ");\nendmodule"
        }' > "$tmp/inst.sv"
        row "check, $n connections of one implicit net" "$vemra" check "$tmp/inst.sv"
        row "lint, $n connections of one implicit net" "$vemra" lint "$tmp/inst.sv"
      done
      rm -f "$tmp"/case.sv "$tmp"/inst.sv "$tmp"/k.sv
      ;;
    *)
      echo "limits.sh: no case $c" >&2
      exit 1
      ;;
  esac
done
