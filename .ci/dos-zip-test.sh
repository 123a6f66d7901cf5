#!/usr/bin/env bash
# Uses the DOS zip as a sysop would. It must hold the two editions,
# README.TXT, FILE_ID.DIZ and SAMPLE.CFG, all 8.3 upper-case names with no
# folder; README.TXT is plain DOS text of at most 79 columns that gives the
# editions' memory need as their headers ask for it; FILE_ID.DIZ is at most
# 10 lines of at most 45 plain ASCII characters. Unzipped over an
# installation, it leaves the sysop's VORLUX.CFG as it was. A first install
# in C:\ZELDOR, beside a copy of the sample host, with SAMPLE.CFG copied to
# VORLUX.CFG as README.TXT says, must run both editions inside DOSBox.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
zip=$PWD/build/dos/vorlux-1.0.0-dos.zip

fail() {
  echo "$zip: $*" >&2
  exit 1
}

names=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$names" = "FILE_ID.DIZ LUX-511.EXE README.TXT SAMPLE.CFG VORLUX.EXE " ] ||
  fail "holds $names"
for name in $names; do
  [[ $name =~ ^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$ ]] || fail "$name is not an 8.3 name"
done
mkdir -p "$scratch/c/ZELDOR"
(cd "$scratch/c/ZELDOR" && unzip -q "$zip")
unpacked=$scratch/c/ZELDOR

# DOS text: CR LF ends every line, and no other control character.
dos_text() {
  local file=$unpacked/$1 columns=$2 bytes=$3
  [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$1 does not end with CR LF"
  if LC_ALL=C grep -q $'[^\r]$' "$file" || LC_ALL=C grep -qP '\r(?!$)' "$file"; then
    fail "$1 has a line without CR LF"
  fi
  LC_ALL=C grep -qP "[^\r$bytes]" "$file" && fail "$1 holds a byte that is not plain text"
  local longest
  longest=$(tr -d '\r' <"$file" | LC_ALL=C awk '{ if (length > n) n = length } END { print n }')
  [ "$longest" -le "$columns" ] || fail "$1 has a line of $longest columns"
}
dos_text README.TXT 79 '\x20-\x7E\x80-\xFF'
dos_text FILE_ID.DIZ 45 '\x20-\x7E'
[ "$(wc -l <"$unpacked/FILE_ID.DIZ")" -le 10 ] || fail "FILE_ID.DIZ has more than 10 lines"
for word in VorLUX 1.0.0 ZelDOR DOS; do
  grep -q "$word" "$unpacked/FILE_ID.DIZ" || fail "FILE_ID.DIZ does not name $word"
done
grep -q 'COPY SAMPLE.CFG VORLUX.CFG' "$unpacked/README.TXT" ||
  fail "README.TXT does not say to copy SAMPLE.CFG to VORLUX.CFG"

# What the MZ header asks DOS for: the PSP, the image and the minimum
# allocation. README.TXT must give the same.
memory_need() {
  local -a word
  read -ra word < <(od -An -tu2 -N 12 "$1")
  local last=${word[1]} pages=${word[2]} header=${word[4]} minimum=${word[5]}
  [ "$last" -eq 0 ] && last=512
  echo $((256 + (pages - 1) * 512 + last - header * 16 + minimum * 16))
}
for exe in VORLUX.EXE LUX-511.EXE; do
  need=$(memory_need "$unpacked/$exe")
  [ "$need" -le 32768 ] || fail "$exe asks DOS for $need bytes, more than 32 KB"
  tr -d '\r' <"$unpacked/README.TXT" | grep -qE "^ +$exe +$need bytes of memory" ||
    fail "README.TXT does not give $exe's memory need, $need bytes"
done

# An upgrade unzipped over an installation, every file replaced.
mkdir "$scratch/upgrade"
printf 'C:\\BBS\r\nMYSCREEN\r\nN\r\n' >"$scratch/upgrade/VORLUX.CFG"
cp "$scratch/upgrade/VORLUX.CFG" "$scratch/own.cfg"
(cd "$scratch/upgrade" && unzip -qo "$zip")
cmp -s "$scratch/upgrade/VORLUX.CFG" "$scratch/own.cfg" || fail "an upgrade changes VORLUX.CFG"

cp -r examples/host/ZELDOR/. "$unpacked/"
rm -f "$unpacked/DISPLAY/.gitkeep"
# SAMPLE.CFG names C:\ZELDOR, where the first install puts it.
printf '@echo off\r\ncd \\ZELDOR\r\ncopy SAMPLE.CFG VORLUX.CFG > NUL\r\nVORLUX.EXE > V.TXT\r\ncopy DISPLAY\\NUMBER.BBS V.BBS > NUL\r\nLUX-511.EXE > L.TXT\r\n' \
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
  fail "DOSBox failed or took longer than a minute"
fi
check() {
  grep -q "$1" "$unpacked/$2" || fail "$2 lacks $1"
}
check 'C:\\ZELDOR\\DISPLAY\\NUMBER.BBS For Caller # 1234 - DONE' V.TXT
check DONE L.TXT
check '@X0B10@X09.@X0B0c' V.BBS
check '@X0B5@X09.@X0B11' DISPLAY/NUMBER.BBS
echo "$zip: the names, README.TXT, FILE_ID.DIZ and an upgrade as they should be; both editions ran from it inside DOSBox"
