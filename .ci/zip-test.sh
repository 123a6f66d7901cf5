#!/usr/bin/env bash
# Uses each Windows zip as a sysop would: unpacked into a directory whose path
# has blanks (as "C:\Program Files" has), it holds one folder with the
# programs, SAMPLE.CFG (never a VORLUX.CFG, which an upgrade unpacked over an
# installation would replace), README.TXT and LICENSE.TXT, both texts for
# Notepad (CR LF, no Markdown, no apt), README.TXT naming the host's macros
# and quoting the console text exactly as VORLUX.EXE prints it. Both editions
# started from there under Wine on a copy of the sample host must write the
# screen.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/sysop-texts.sh
export WINEDEBUG=-all
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "$zip: $*" >&2
  exit 1
}

for pair in win64:windows win32:windows-i686; do
  system=${pair%%:*}
  export WINEPREFIX=$PWD/build/wine-${pair#*:}
  programs="$scratch/Program Files $system"
  mkdir -p "$programs"
  zip=$(echo "$PWD"/build/windows-zip/vorlux-*-"$system".zip)
  (cd "$programs" && cmake -E tar xf "$zip")
  folder=$(echo "$programs"/vorlux-*)
  names=$(cd "$folder" && ls | tr '\n' ' ')
  [ "$names" = "LICENSE.TXT LUX-511.EXE README.TXT SAMPLE.CFG VORLUX-VIEW.EXE VORLUX.EXE " ] ||
    fail "holds $names"
  for text in README.TXT LICENSE.TXT; do
    crlf_text "$folder/$text" && plain_text "$folder/$text" || fail "$text is no Windows text"
  done
  keeps_host_macros "$folder/README.TXT" || fail "README.TXT quotes the macros wrongly"
  grep -qF "C:\Program Files\\$(basename "$folder")\VORLUX.EXE" "$folder/README.TXT" ||
    fail "README.TXT does not start VORLUX.EXE from its own folder"
  grep -q 'MIT' "$folder/LICENSE.TXT" && grep -q 'zlib' "$folder/LICENSE.TXT" ||
    fail "LICENSE.TXT lacks the MIT licence or zlib's notice"
  for exe in VORLUX.EXE LUX-511.EXE; do
    host="$scratch/My Board $system $exe"
    cp -r examples/host "$host"
    (cd "$host" && wine "$folder/$exe") >"$scratch/$exe.out"
    grep -q 'DONE' "$scratch/$exe.out" || fail "$exe did not say DONE"
    test -s "$host/ZELDOR/DISPLAY/NUMBER.BBS"
  done
  # The sample host's config names ZELDOR; README.TXT's, C:\ZELDOR.
  sed 's/ ZELDOR\\/ C:\\ZELDOR\\/' "$scratch/VORLUX.EXE.out" |
    cmp -s - <(quoted_console "$folder/README.TXT") ||
    fail "README.TXT's console text is not what VORLUX.EXE prints"
done
echo "the Windows zips: names, texts and both editions as they should be"
