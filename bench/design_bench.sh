# Sourced by the scripts that time a command against `vemra -q parse --expand`
# over bench/gen_design.sh's design. Reads the script's arguments
# [VEMRA] [FILES]; sets vemra, files, tmp (removed on exit) and dir (the design).
script=$(basename "$0")
vemra=${1:-build/src/vemra/vemra}
files=${2:-5000}
[ -x "$vemra" ] || { echo "$script: no executable at $vemra (build first)" >&2; exit 1; }
(( files >= 1000 )) || { echo "$script: use at least 1000 files" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dir=$tmp/design
"$(dirname "$0")/gen_design.sh" "$dir" "$files"

bytes=$(cat "$dir"/pkg/*.sv "$dir"/rtl/*.sv | wc -c)
echo "design: $files files, $bytes bytes ($(nproc) cores)"

# The best of three runs: "wall cpu peak" (seconds, seconds of user plus
# system time, peak resident KiB), the run with the least CPU time. CPU time
# is the steadier figure on a busy machine. A run that fails still counts.
best() {
  local b= w= m=
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %U %S %M' -o "$tmp/time" "$@" > /dev/null 2>&1 || true
    read -r real user sys peak < <(tail -n 1 "$tmp/time")  # after any "exited with" line
    local cpu
    cpu=$(echo "$user + $sys" | bc)
    if [ -z "$b" ] || (( $(echo "$cpu < $b" | bc) )); then b=$cpu; w=$real; m=$peak; fi
  done
  echo "$w $b $m"
}
