#!/usr/bin/env bash
# Folder-mode analysis of real code: every Lazarus program (.lpr) of Debian's
# lazarus-src becomes a project (a .dpr copy in a folder that links to the
# program's own folder), analysed with the LCL, the components and the
# fpc-source packages as library and the fpc rtl as system path. Prints wall
# time, peak memory, the reported lines and the lines the reported files
# have on disk.
#   bench/folder-analysis.sh [KORVANE_CLI] [MAX_PROJECTS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/korvane-cli}
max=${2:-100000}
laz=$(ls -d /usr/lib/lazarus/*/ 2>/dev/null | head -1)
fpc=/usr/share/fpcsrc/3.2.2
[ -n "$laz" ] && [ -d "$fpc" ] || { echo "needs lazarus-src and fpc-source" >&2; exit 1; }
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] && cp "$work/out" "$KEEP"; rm -rf "$work"' EXIT
corpus=$work/corpus
n=0
while IFS= read -r lpr && [ "$n" -lt "$max" ]; do
  n=$((n + 1))
  dir=$corpus/$n
  mkdir -p "$dir"
  for entry in "$(dirname "$lpr")"/*; do ln -s "$entry" "$dir/" 2>/dev/null || true; done
  name=$(basename "$lpr" .lpr)
  rm -f "$dir/$name.dpr"
  cp "$lpr" "$dir/$name.dpr"
done < <(find "$laz" -name '*.lpr' | LC_ALL=C sort)
echo "projects=$n"
mkdir -p "$work/temp"
/usr/bin/time -f "wall_seconds=%e user_seconds=%U peak_rss_kb=%M" -o "$work/time" \
  "$cli" analyze --folder "$corpus" --search-path "${laz}lcl;${laz}components;$fpc/packages" \
  --system-path "$fpc/rtl" --temp "$work/temp" --report summary,process >"$work/out" 2>"$work/err" || true
cat "$work/time"
python3 - "$work/out" <<'PY'
import os, sys
reported = disk = files = 0
section = None
for line in open(sys.argv[1], encoding="latin-1"):
    line = line.rstrip("\n")
    if line.startswith("== "):
        section = line.strip("= ")
        continue
    if section != "process" or not line.startswith("    "):
        continue
    cols = line.strip().split("\t")
    name = cols[0].split(" [")[0]
    try:
        lines = int(cols[4].replace(",", ""))
    except (IndexError, ValueError):
        continue
    path = os.path.join(cols[5], name) if len(cols) > 5 else name
    files += 1
    reported += lines
    try:
        with open(path, "rb") as f:
            disk += f.read().count(b"\n")
    except OSError:
        pass
print(f"files={files} reported_lines={reported} disk_lines={disk} ratio={reported / max(disk, 1):.2f}")
PY
