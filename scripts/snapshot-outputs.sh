#!/usr/bin/env bash
# Writes what korvane-cli prints for a fixed set of inputs into OUT_DIR, so
# that two builds can be compared with `diff -r` (a restructuring must not
# change a byte of it). Uses Debian's fpc-source when it is installed.
#   scripts/snapshot-outputs.sh OUT_DIR [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: snapshot-outputs.sh OUT_DIR [BUILD_DIR]}
cli=${2:-$root/build}/bin/korvane-cli
mkdir -p "$out"
# Paths below the checkout are written relative to it, so that two clones compare.
relative() { sed "s#$root/#ROOT/#g"; }
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
reports=summary,process,units,projects,local,libraries,system,missing

{
  "$cli" analyze "$root/examples/Sample/Greetings.dpr" \
    --search-path "$root/examples/Library" --system-path "$root/examples/System" \
    --temp "$temp" --report "$reports" 2>/dev/null && echo "exit 0" || echo "exit $?"
} | relative >"$out/sample.txt"
{
  "$cli" analyze --folder "$root/examples" --search-path "$root/examples/Library" \
    --system-path "$root/examples/System" --temp "$temp" --report "$reports" 2>/dev/null &&
    echo "exit 0" || echo "exit $?"
} | relative >"$out/sample-folder.txt"

fpc=/usr/share/fpcsrc/3.2.2
[ -d "$fpc" ] || exit 0
# Every 40th Pascal file of the tree, token by token after the directive pass.
find "$fpc" -type f \( -iname '*.pas' -o -iname '*.pp' \) | LC_ALL=C sort | awk 'NR % 40 == 1' >"$temp/files"
: >"$out/fpc-tokens.txt"
while IFS= read -r f; do
  echo "== $f" >>"$out/fpc-tokens.txt"
  "$cli" tokens --directives --search-path "$(dirname "$f")" "$f" >>"$out/fpc-tokens.txt" 2>/dev/null || echo "exit $?" >>"$out/fpc-tokens.txt"
done <"$temp/files"
# A program that uses every unit of two package folders, with the whole tree as library
# path (the project sits at a fixed place, as its path is part of the output).
proj=/tmp/korvane-snapshot-project
rm -rf "$proj" && mkdir -p "$proj"
{
  echo "program All;"
  echo "uses"
  find "$fpc/packages/winunits-jedi/src" "$fpc/packages/pasjpeg/src" -maxdepth 1 -iname "*.pas" -printf '%f\n' | LC_ALL=C sort |
    sed 's/\.pas$//I' | paste -sd, | sed 's/,/,\n  /g'
  echo ";"
  echo "begin"
  echo "end."
} >"$proj/All.dpr"
"$cli" analyze "$proj/All.dpr" --search-path "$fpc" --system-path "$fpc/rtl" \
  --temp "$temp" --report "$reports" >"$out/fpc-all.txt" 2>/dev/null || echo "exit $?" >>"$out/fpc-all.txt"
rm -rf "$proj"
