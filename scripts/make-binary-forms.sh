#!/bin/sh
# Makes binary form files from text forms with Free Pascal's
# ObjectTextToBinary, for the converter's round-trip tests. The binaries are
# kept in the repository, so the tests need no Pascal compiler.
# Usage: scripts/make-binary-forms.sh OUTDIR TEXTFORM...
set -eu
out=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/txt2bin.pas" <<'PAS'
program txt2bin;
{$mode objfpc}
uses Classes, SysUtils;
var
  src, dst: TFileStream;
begin
  src := TFileStream.Create(ParamStr(1), fmOpenRead);
  dst := TFileStream.Create(ParamStr(2), fmCreate);
  try
    ObjectTextToBinary(src, dst);
  finally
    dst.Free;
    src.Free;
  end;
end.
PAS
cat > "$work/bin2txt.pas" <<'PAS'
program bin2txt;
{$mode objfpc}
uses Classes, SysUtils;
var
  src, dst: TFileStream;
begin
  src := TFileStream.Create(ParamStr(1), fmOpenRead);
  dst := TFileStream.Create(ParamStr(2), fmCreate);
  try
    ObjectBinaryToText(src, dst);
  finally
    dst.Free;
    src.Free;
  end;
end.
PAS
fpc -v0 -o"$work/txt2bin" "$work/txt2bin.pas" >/dev/null
fpc -v0 -o"$work/bin2txt" "$work/bin2txt.pas" >/dev/null
mkdir -p "$out"
for form in "$@"; do
  name=$(basename "$form")
  name=${name%.*}
  cp "$form" "$out/$name.lfm"
  "$work/txt2bin" "$form" "$out/$name.bin"
  # What Free Pascal itself writes back, to compare the converter with.
  "$work/bin2txt" "$out/$name.bin" "$out/$name.fpc.txt"
done
