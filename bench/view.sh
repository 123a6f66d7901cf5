#!/bin/bash
# What vorlux-view costs to draw one screen, 60 screens and 6,000 screens
# (96,000 rows), as a PNG and as terminal text: wall time (the best of five
# runs, of two for 6,000 screens), peak resident size and bytes written. When ansilove is installed it
# draws the same markup (`ansilove -f 80x25 -b 9 -t pcb`, the renderer sysops
# use for galleries of their screens) and each PNG figure gets its ratio.
# The screens are `vorlux`'s own, for 60 different caller numbers, without
# the @CLS@ that would make ansilove keep only the last one (vorlux-view shows
# nothing for it either way).
# Fails when, with ansilove there, vorlux-view's PNG of 60 screens is slower,
# bigger or needs more memory than ansilove's, or the one screen's PNG is
# bigger; and in any case when 6,000 screens need 8 MiB or more.
set -euo pipefail

cd "$(dirname "$0")/.."
build=$PWD/build/bench-view
font=/usr/share/consolefonts/default8x16.psf.gz

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target vorlux vorlux-view --parallel 2 >/dev/null
view=$build/view/vorlux-view
[ -x /usr/bin/time ] || { echo "bench/view.sh needs GNU time (apt-get install time)" >&2; exit 1; }
[ -f "$font" ] || { echo "bench/view.sh needs $font (apt-get install console-data)" >&2; exit 1; }
ansilove=$(command -v ansilove || true)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The sample host, once per caller number; the counter is the record's
# signed 32-bit little-endian value at offset 1457, one below the number.
cp -r examples/host "$scratch/host"
record=$scratch/host/ZELDOR/SYSDAT1.DAT
screen=$scratch/host/ZELDOR/DISPLAY/NUMBER.BBS
set_counter() {
  printf "$(printf '\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24)))" |
    dd of="$record" bs=1 seek=1457 conv=notrunc status=none
}
(cd "$scratch/host" && "$build/vorlux" >/dev/null)
cp "$screen" "$scratch/1.bbs"
for i in $(seq 60); do
  set_counter $((1000 + 1637 * i))
  (cd "$scratch/host" && "$build/vorlux" >/dev/null)
  sed 's/@CLS@//' "$screen" >>"$scratch/60.bbs"
done
for _ in $(seq 100); do cat "$scratch/60.bbs"; done >"$scratch/6000.bbs"

# Sets `seconds` (the best of $runs), `kib` and `bytes` for one command,
# whose output is the file $out; standard output goes to $capture. Fails at
# the command's first failure.
measure() {
  local best= start end
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$@" >"$capture" || return
    end=$(date +%s%N)
    if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
  done
  seconds=$(awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }')
  /usr/bin/time -f %M -o "$scratch/peak" "$@" >"$capture" || return
  kib=$(tail -1 "$scratch/peak")
  bytes=$(stat -c %s "$out" 2>/dev/null || echo 0)
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
row() { printf '%-8s %-14s %9s %9s %11s %7s %7s %7s\n' "$@"; }

missed=0
miss() {
  echo "missed: $*" >&2
  missed=1
}

row screens program seconds "peak KiB" bytes time memory bytes
for screens in 1 60 6000; do
  markup=$scratch/$screens.bbs
  runs=$([ "$screens" = 6000 ] && echo 2 || echo 5)
  capture=/dev/null
  out=$scratch/view.png
  measure "$view" --png "$out" "$markup"
  v_seconds=$seconds v_kib=$kib v_bytes=$bytes
  if [ -n "$ansilove" ]; then
    out=$scratch/ansilove.png
    rm -f "$out"
    # It writes an empty file where libpng refuses the height (above 1,000,000 rows).
    if measure "$ansilove" -q -f 80x25 -b 9 -t pcb -o "$out" "$markup" 2>/dev/null &&
      [ "$bytes" -gt 0 ]; then
      row "$screens" "vorlux-view" "$v_seconds" "$v_kib" "$v_bytes" "$(ratio "$v_seconds" "$seconds")" \
        "$(ratio "$v_kib" "$kib")" "$(ratio "$v_bytes" "$bytes")"
      row "$screens" ansilove "$seconds" "$kib" "$bytes" 1.00 1.00 1.00
      if [ "$screens" = 60 ]; then
        at_most "$v_seconds" "$seconds" || miss "60 screens take longer than ansilove's"
        at_most "$v_kib" "$kib" || miss "60 screens need more memory than ansilove's"
        at_most "$v_bytes" "$bytes" || miss "60 screens make a bigger PNG than ansilove's"
      fi
      if [ "$screens" = 1 ]; then
        at_most "$v_bytes" "$bytes" || miss "the sample screen's PNG is bigger than ansilove's"
      fi
    else
      row "$screens" "vorlux-view" "$v_seconds" "$v_kib" "$v_bytes" - - -
      row "$screens" ansilove "no picture" - - - - -
    fi
  else
    row "$screens" "vorlux-view" "$v_seconds" "$v_kib" "$v_bytes" - - -
  fi
  if [ "$screens" = 6000 ] && [ "$v_kib" -ge 8192 ]; then
    miss "6,000 screens need $v_kib KiB, not under 8 MiB"
  fi
  out=$scratch/terminal.txt
  capture=$out
  measure "$view" --color=always "$markup"
  row "$screens" "  terminal" "$seconds" "$kib" "$bytes" - - -
done
[ -n "$ansilove" ] || echo "ansilove is not installed: no comparison (apt-get install ansilove)"
exit "$missed"
