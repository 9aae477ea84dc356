#!/usr/bin/env bash
# Pictures of the window: each wizard page and the Analysis page after the
# bundled sample was analysed, its viewers and its unit graph, and, when
# Debian's fpc-source is installed, the unit graph of a program of Free
# Vision's units, taken under a virtual X server.
# Usage: bash scripts/screenshots.sh [OUTPUT_DIR]   (default: build/screenshots;
# KORVANE_PROGRAM names another build of the program)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/screenshots}"
program="${KORVANE_PROGRAM:-$root/build/bin/korvane}"

missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
convert -version 2>/dev/null | grep -q ImageMagick || missing+=(imagemagick)
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update
  $sudo apt-get install -y "${missing[@]}"
fi

if [[ ! -x "$program" ]]; then
  cmake -S "$root" -B "$root/build" -G Ninja
  cmake --build "$root/build" --target korvane graph-layout
fi

mkdir -p "$out"
graph=()
fpc=/usr/share/fpcsrc/3.2.2
if [[ -d $fpc/packages/fv/src ]]; then
  # A program that uses every unit of Free Vision.
  {
    printf 'program FreeVision;\n\nuses\n'
    find "$fpc/packages/fv/src" -maxdepth 1 -name '*.pas' -printf '%f\n' | sed 's/\.pas$//' |
      sort | sed '$!s/$/,/; $s/$/;/; s/^/  /'
    printf '\nbegin\nend.\n'
  } > "$out/FreeVision.dpr"
  graph=(--graph-project "$out/FreeVision.dpr" --graph-search-path "$fpc/packages/fv/src;$fpc/packages"
    --graph-system-path "$fpc/rtl")
fi
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$program" --screenshots "$out" --examples "$root/examples" "${graph[@]}"
# One contact sheet of all pictures, for a quick look.
convert "$out"/[0-9]-*.png -append "$out/all-pages.png"
echo "screenshots in $out"
