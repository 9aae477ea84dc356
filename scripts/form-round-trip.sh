#!/usr/bin/env bash
# Turns every text form below the given folders binary with `convert -b`
# and back with `convert -t`, and compares the DFM Explorer of the result
# with the original's. Prints the forms that differ, then the counts.
#   scripts/form-round-trip.sh [BUILD_DIR] FOLDER...
# Form files are .dfm and .lfm (read as .dfm); binary ones are left out and
# counted; the originals are not touched.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ -x "$1/bin/korvane-cli" ]; then
  build=$1
  shift
fi
[ $# -gt 0 ] || { echo "usage: form-round-trip.sh [BUILD_DIR] FOLDER..." >&2; exit 2; }
cli=$build/bin/korvane-cli
convert=$build/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The explorer names the file, so both copies carry one name.
mkdir "$work/a" "$work/b"
forms=0 same=0 failed=0 binary=0
while IFS= read -r -d '' form; do
  # A text form starts with a word; a binary one with "TPF0" or a resource header.
  case $(head -c 4 "$form" | od -An -tx1 | tr -d ' \n') in
    54504630 | ff*)
      binary=$((binary + 1))
      continue
      ;;
  esac
  forms=$((forms + 1))
  cp "$form" "$work/a/form.dfm"
  cp "$form" "$work/b/form.dfm"
  if ! "$convert" "$work/b/form.dfm" -i -b >"$work/err" 2>&1 ||
    ! "$convert" "$work/b/form.dfm" -i -t >>"$work/err" 2>&1; then
    failed=$((failed + 1))
    echo "failed: $form: $(head -1 "$work/err")"
    continue
  fi
  "$cli" explore "$work/a/form.dfm" >"$work/original.txt" 2>/dev/null
  "$cli" explore "$work/b/form.dfm" >"$work/round.txt" 2>/dev/null
  if cmp -s "$work/original.txt" "$work/round.txt"; then
    same=$((same + 1))
  else
    echo "differs: $form"
  fi
done < <(find "$@" -type f \( -iname '*.dfm' -o -iname '*.lfm' \) -print0 | sort -z)
echo "text forms: $forms identical explorers: $same conversion failures: $failed" \
  "binary forms left out: $binary"
[ "$same" -eq "$forms" ]
