#!/usr/bin/env bash
# Uses each Windows zip as a sysop would: unpacked into a directory whose path
# has blanks (as "C:\Program Files" has), both editions started from there
# under Wine on a copy of the sample host must write the screen. README.TXT
# must have CR LF line ends, for Notepad.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEDEBUG=-all
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for pair in win64:windows win32:windows-i686; do
  system=${pair%%:*}
  export WINEPREFIX=$PWD/build/wine-${pair#*:}
  programs="$scratch/Program Files $system"
  mkdir -p "$programs"
  zip=$(echo "$PWD"/build/windows-zip/vorlux-*-"$system".zip)
  (cd "$programs" && cmake -E tar xf "$zip")
  folder=$(echo "$programs"/vorlux-*)
  if grep -qv $'\r$' "$folder/README.TXT"; then
    echo "$zip: README.TXT has a line without CR LF" >&2
    exit 1
  fi
  for exe in VORLUX.EXE LUX-511.EXE; do
    host="$scratch/My Board $system $exe"
    cp -r examples/host "$host"
    (cd "$host" && wine "$folder/$exe") | grep -q 'DONE'
    test -s "$host/ZELDOR/DISPLAY/NUMBER.BBS"
  done
done
