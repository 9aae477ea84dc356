#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled sample.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
"$root/build/bin/korvane-cli" analyze "$root/examples/Sample/Greetings.dpr" \
  --search-path "$root/examples/Library" --system-path "$root/examples/System" \
  --temp "$temp" --report summary,units,projects,local,libraries,system,missing
