#!/usr/bin/env bash
# Uses the DOS zip as a sysop would: every name in it is an 8.3 name, and
# README.TXT has CR LF line ends; unpacked into C:\ZELDOR beside a copy of
# the sample host, with the zip's own VORLUX.CFG, both editions started there
# inside DOSBox must write the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
zip=$PWD/build/dos/vorlux-1.0.0-dos.zip

names=$(unzip -Z1 "$zip")
for name in $names; do
  if ! [[ $name =~ ^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$ ]]; then
    echo "$zip: $name is not an 8.3 name" >&2
    exit 1
  fi
done
mkdir -p "$scratch/c/ZELDOR"
(cd "$scratch/c/ZELDOR" && unzip -q "$zip")
if grep -qv $'\r$' "$scratch/c/ZELDOR/README.TXT"; then
  echo "$zip: README.TXT has a line without CR LF" >&2
  exit 1
fi
cp -r examples/host/ZELDOR/. "$scratch/c/ZELDOR/"
rm -f "$scratch/c/ZELDOR/DISPLAY/.gitkeep"
printf '@echo off\r\ncd \\ZELDOR\r\nVORLUX.EXE > V.TXT\r\ncopy DISPLAY\\NUMBER.BBS V.BBS\r\nLUX-511.EXE > L.TXT\r\n' \
  >"$scratch/c/RUN.BAT"
cat >"$scratch/dosbox.conf" <<CONF
[sdl]
output=surface
[mixer]
nosound=true
[autoexec]
mount c $scratch/c
c:
call \\RUN.BAT
exit
CONF
if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$scratch timeout -s KILL 60 \
  dosbox -conf "$scratch/dosbox.conf" -noconsole -exit >/dev/null 2>&1; then
  echo "$zip: DOSBox failed or took longer than a minute" >&2
  exit 1
fi
check() {
  if ! grep -q "$1" "$scratch/c/ZELDOR/$2"; then
    echo "$zip: $2 lacks $1" >&2
    exit 1
  fi
}
check DONE V.TXT
check DONE L.TXT
check '@X0B10@X09.@X0B0c' V.BBS
check '@X0B5@X09.@X0B11' DISPLAY/NUMBER.BBS
echo "$zip: both editions ran from it inside DOSBox"
