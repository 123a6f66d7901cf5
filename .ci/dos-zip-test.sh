#!/usr/bin/env bash
# Uses the DOS zip as a sysop would. It must hold the two editions,
# VORLUX.TXT, VORLUX.LIC, VORLUX.SMP and FILE_ID.DIZ, all 8.3 upper-case
# names with no folder, each but FILE_ID.DIZ named after the program, since
# it is unzipped into the host's directory among other programs' files.
# VORLUX.TXT and VORLUX.LIC are DOS text of at most 79 columns with no
# Markdown and no apt; VORLUX.TXT names the host's macros, warns of LF line
# ends, gives the editions' memory need as their headers ask for it and
# quotes the console text exactly as VORLUX.EXE prints it; FILE_ID.DIZ is at
# most 10 lines of at most 45 plain ASCII characters. Unzipped over an
# installation, it leaves the sysop's VORLUX.CFG as it was. A first install
# in C:\ZELDOR, beside a copy of the sample host, with VORLUX.SMP copied to
# VORLUX.CFG as VORLUX.TXT says, must run both editions inside DOSBox.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/sysop-texts.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
zip=$PWD/build/dos/vorlux-1.0.0-dos.zip

fail() {
  echo "$zip: $*" >&2
  exit 1
}

names=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$names" = "FILE_ID.DIZ LUX-511.EXE VORLUX.EXE VORLUX.LIC VORLUX.SMP VORLUX.TXT " ] ||
  fail "holds $names"
for name in $names; do
  [[ $name =~ ^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$ ]] || fail "$name is not an 8.3 name"
  [[ $name =~ ^(VORLUX|LUX-511)\. || $name = FILE_ID.DIZ ]] || fail "$name is not named after VorLUX"
done
mkdir -p "$scratch/c/ZELDOR"
(cd "$scratch/c/ZELDOR" && unzip -q "$zip")
unpacked=$scratch/c/ZELDOR

# DOS text: CR LF ends every line, and no other control character.
dos_text() {
  local file=$unpacked/$1 columns=$2 bytes=$3
  crlf_text "$file" || fail "$1 is not DOS text"
  LC_ALL=C grep -qP "[^\r$bytes]" "$file" && fail "$1 holds a byte that is not plain text"
  local longest
  longest=$(tr -d '\r' <"$file" | LC_ALL=C awk '{ if (length > n) n = length } END { print n }')
  [ "$longest" -le "$columns" ] || fail "$1 has a line of $longest columns"
}
for text in VORLUX.TXT VORLUX.LIC; do
  dos_text $text 79 '\x20-\x7E\x80-\xFF'
  plain_text "$unpacked/$text" || fail "$text is no DOS text"
done
keeps_host_macros "$unpacked/VORLUX.TXT" || fail "VORLUX.TXT quotes the macros wrongly"
grep -q 'unix2dos VORLUX.CFG' "$unpacked/VORLUX.TXT" || fail "VORLUX.TXT does not warn of LF line ends"
grep -q 'MIT' "$unpacked/VORLUX.LIC" || fail "VORLUX.LIC is not the MIT licence"
dos_text FILE_ID.DIZ 45 '\x20-\x7E'
[ "$(wc -l <"$unpacked/FILE_ID.DIZ")" -le 10 ] || fail "FILE_ID.DIZ has more than 10 lines"
for word in VorLUX 1.0.0 ZelDOR DOS; do
  grep -q "$word" "$unpacked/FILE_ID.DIZ" || fail "FILE_ID.DIZ does not name $word"
done
grep -q 'COPY VORLUX.SMP VORLUX.CFG' "$unpacked/VORLUX.TXT" ||
  fail "VORLUX.TXT does not say to copy VORLUX.SMP to VORLUX.CFG"

# What the MZ header asks DOS for: the PSP, the image in the whole
# paragraphs that DOS loads it into, and the minimum allocation. VORLUX.TXT
# must give the same.
memory_need() {
  local -a word
  read -ra word < <(od -An -tu2 -N 12 "$1")
  local last=${word[1]} pages=${word[2]} header=${word[4]} minimum=${word[5]}
  [ "$last" -eq 0 ] && last=512
  local image=$(((pages - 1) * 512 + last - header * 16))
  echo $((256 + (image + 15) / 16 * 16 + minimum * 16))
}
for exe in VORLUX.EXE LUX-511.EXE; do
  need=$(memory_need "$unpacked/$exe")
  [ "$need" -lt 24576 ] || fail "$exe asks DOS for $need bytes, not less than 24 KB"
  tr -d '\r' <"$unpacked/VORLUX.TXT" | grep -qE "^ +$exe +$need bytes of memory" ||
    fail "VORLUX.TXT does not give $exe's memory need, $need bytes"
done

# An upgrade unzipped over an installation, every file replaced.
mkdir "$scratch/upgrade"
printf 'C:\\BBS\r\nMYSCREEN\r\nN\r\n' >"$scratch/upgrade/VORLUX.CFG"
cp "$scratch/upgrade/VORLUX.CFG" "$scratch/own.cfg"
(cd "$scratch/upgrade" && unzip -qo "$zip")
cmp -s "$scratch/upgrade/VORLUX.CFG" "$scratch/own.cfg" || fail "an upgrade changes VORLUX.CFG"

cp -r examples/host/ZELDOR/. "$unpacked/"
rm -f "$unpacked/DISPLAY/.gitkeep"
# VORLUX.SMP names C:\ZELDOR, where the first install puts it.
printf '@echo off\r\ncd \\ZELDOR\r\ncopy VORLUX.SMP VORLUX.CFG > NUL\r\nVORLUX.EXE > V.TXT\r\ncopy DISPLAY\\NUMBER.BBS V.BBS > NUL\r\nLUX-511.EXE > L.TXT\r\n' \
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
cmp -s "$unpacked/V.TXT" <(quoted_console "$unpacked/VORLUX.TXT") ||
  fail "VORLUX.TXT's console text is not what VORLUX.EXE prints"
echo "$zip: the names, texts and an upgrade as they should be; both editions ran from it inside DOSBox"
