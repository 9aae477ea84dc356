#!/usr/bin/env bash
# Whether folder mode scales with the projects: a folder of N copies of one
# Lazarus example program (its own unit and form in each copy, the LCL and
# fpc-source packages shared as libraries) is analysed for each N given, and
# the processor seconds, peak memory and the added cost per added project
# are printed. A cost per project that grows with N is work done once per
# project over what earlier projects left in the run.
#   bench/folder-growth.sh [KORVANE_CLI] [N...]   (default N: 1 25 100 200 400)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/korvane-cli}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 25 100 200 400)
laz=$(ls -d /usr/lib/lazarus/*/ 2>/dev/null | head -1)
fpc=/usr/share/fpcsrc/3.2.2
example=${laz}examples/listview
[ -n "$laz" ] && [ -d "$example" ] && [ -d "$fpc" ] || { echo "needs lazarus-src and fpc-source" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
previous_n=0 previous_cpu=0
for n in "${sizes[@]}"; do
  rm -rf "$work/corpus" "$work/temp"
  mkdir -p "$work/temp"
  for ((i = 1; i <= n; i++)); do
    dir=$work/corpus/$(printf %05d "$i")
    mkdir -p "$dir"
    cp "$example"/testform.* "$dir/"
    cp "$example/listview.lpr" "$dir/listview.dpr"
  done
  /usr/bin/time -o "$work/time" -f "%e %U %S %M" \
    "$cli" analyze --folder "$work/corpus" --search-path "${laz}lcl;${laz}components;$fpc/packages" \
    --system-path "$fpc/rtl" --temp "$work/temp" --report summary >/dev/null 2>&1 || true
  read -r wall user system peak <"$work/time"
  cpu=$(echo "$user + $system" | bc)
  added=""
  if [ "$previous_n" -gt 0 ]; then
    added=$(echo "scale=4; ($cpu - $previous_cpu) / ($n - $previous_n)" | bc)
    added=" cpu_seconds_per_added_project=$added"
  fi
  echo "projects=$n wall_seconds=$wall user_seconds=$user system_seconds=$system peak_rss_mb=$((peak / 1024))$added"
  previous_n=$n previous_cpu=$cpu
done
