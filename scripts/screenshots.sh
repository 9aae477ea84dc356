#!/usr/bin/env bash
# Pictures of the window: each wizard page and the Analysis page after the
# bundled sample was analysed, taken under a virtual X server.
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
  cmake --build "$root/build" --target korvane
fi

mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$program" --screenshots "$out" --examples "$root/examples"
# One contact sheet of all pictures, for a quick look.
convert "$out"/[0-9]-*.png -append "$out/all-pages.png"
echo "screenshots in $out"
