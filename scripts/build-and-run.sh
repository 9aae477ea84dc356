#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled sample.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
"$root/build/bin/korvane-cli" tokens --directives --search-path "$root/examples/Library" \
  "$root/examples/Sample/Greetings.dpr"
