#!/usr/bin/env bash
# Writes a project of N units (default 1000) into DIR: a program that uses
# every unit, units that use a few others, some in sub-folders, some names
# that exist nowhere. For measuring `korvane-cli analyze` on a large project.
set -euo pipefail
dir=${1:?usage: make-units.sh DIR [N]}
n=${2:-1000}
mkdir -p "$dir/src" "$dir/lib"
{
  echo "program Big;"
  echo "uses"
  for ((i = 1; i <= n; i++)); do
    sep=","
    [ "$i" -eq "$n" ] && sep=";"
    echo "  Unit$i$sep"
  done
  echo "begin"
  echo "end."
} > "$dir/src/Big.dpr"
for ((i = 1; i <= n; i++)); do
  folder="$dir/src"
  (( i % 3 == 0 )) && folder="$dir/lib/group$((i % 17))"
  mkdir -p "$folder"
  a=$(( (i * 7) % n + 1 )); b=$(( (i * 13) % n + 1 ))
  {
    echo "unit Unit$i;"
    echo "interface"
    echo "uses Unit$a, Unit$b, Absent$((i % 50));"
    echo "type"
    echo "  TThing$i = class(TObject)"
    echo "  private"
    echo "    FValue: Integer;"
    echo "  public"
    echo "    function Value: Integer;"
    echo "  end;"
    echo "implementation"
    echo "function TThing$i.Value: Integer;"
    echo "begin"
    echo "  {\$IFDEF DEBUG} Result := -1; {\$ELSE} Result := FValue; {\$ENDIF}"
    echo "end;"
    echo "end."
  } > "$folder/Unit$i.pas"
done
