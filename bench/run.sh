#!/bin/bash
# The system calls one run of each edition makes, against minimal.c, a tight
# C program that does the same job. Every program runs under
# `env -i PATH=/usr/bin:/bin`; strace counts the whole process, start-up
# included, in two layouts:
#   formed  names spelled on disk as the config forms them (HOST,
#           SYSDAT1.DAT, DISPLAY, NUMBER.BBS, VORLUX.CFG);
#   folded  the config says bbs\zeldor and every name on disk is lower case,
#           so each one is looked up in its directory's listing.
# Fails when an edition's system calls pass 1.25 times the C program's as
# formed or 1.35 times folded, when the two editions' counts differ (they
# differ only in constants), or when the C program's report or screen differ
# from VORLUX's. Counts, unlike times, are the same on every run, so CI runs
# this as a check. A run costs microseconds: its instructions set no goal.
set -euo pipefail
# A measurement that fails inside $(...) stops the script too.
shopt -s inherit_errexit

cd "$(dirname "$0")/.."
build=$PWD/build/bench

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target vorlux lux-511 --parallel 2 >/dev/null
cc -O2 -static -o "$build/minimal" bench/minimal.c

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
clean() { env -i PATH=/usr/bin:/bin "$@"; }

# Both editions find the call counter (1233) in the same record. The display
# file exists already, as it does on every run after the first.
counter() { printf '\321\004\000\000'; }  # 1233, signed 32-bit little-endian
host_record() {
  head -c 121 /dev/zero
  counter
  head -c $((1457 - 125)) /dev/zero
  counter
  head -c $((4096 - 1461)) /dev/zero
}
lay_out() {  # layout
  rm -rf "$scratch/run"
  mkdir "$scratch/run"
  local host config data display cfg_name
  case $1 in
    formed) host=HOST config=HOST data=SYSDAT1.DAT display=DISPLAY/NUMBER.BBS cfg_name=VORLUX.CFG ;;
    folded) host=bbs/zeldor config='bbs\zeldor' data=sysdat1.dat display=display/number.bbs
      cfg_name=vorlux.cfg ;;
  esac
  mkdir -p "$scratch/run/$host/$(dirname "$display")"
  host_record >"$scratch/run/$host/$data"
  : >"$scratch/run/$host/$display"
  printf '%s\r\nNUMBER\r\nA\r\n' "$config" >"$scratch/run/$cfg_name"
  screen="$scratch/run/$host/$display"
}

# A count means something only for a run that got all the way through.
require_done() {
  if ! grep -q 'DONE ' "$scratch/report.txt"; then
    echo "$1 did not complete a run:" >&2
    cat "$scratch/report.txt" >&2
    exit 1
  fi
}

syscalls() {  # program
  (cd "$scratch/run" && clean strace -f -c -o "$scratch/strace.txt" "$1" >"$scratch/report.txt")
  awk '$NF == "total" { print $4 }' "$scratch/strace.txt"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
within() { awk -v a="$1" -v b="$2" -v limit="$3" 'BEGIN { exit !(a <= limit * b) }'; }
row() { printf '%-7s %-8s %13s %6s\n' "$@"; }

missed=0
measure() {  # layout limit
  local c_calls calls vorlux_calls
  lay_out "$1"
  c_calls=$(syscalls "$build/minimal")
  require_done minimal
  cp "$scratch/report.txt" "$scratch/c-report.txt"
  cp "$screen" "$scratch/c-screen.bbs"
  row "$1" C "$c_calls" 1.00
  for edition in vorlux lux-511; do
    lay_out "$1"
    calls=$(syscalls "$build/$edition")
    require_done "$edition"
    if [ "$edition" = vorlux ] &&
      ! { cmp -s "$scratch/report.txt" "$scratch/c-report.txt" &&
        cmp -s "$screen" "$scratch/c-screen.bbs"; }; then
      echo "minimal.c ($1) does not show or write what vorlux does" >&2
      missed=1
    fi
    row "$1" "$edition" "$calls" "$(ratio "$calls" "$c_calls")"
    if ! within "$calls" "$c_calls" "$2"; then
      echo "$edition ($1): more than $2 times the C program's system calls" >&2
      missed=1
    fi
    if [ "$edition" = vorlux ]; then
      vorlux_calls=$calls
    elif [ "$calls" != "$vorlux_calls" ]; then
      echo "$edition ($1): $calls system calls, where vorlux makes $vorlux_calls" >&2
      missed=1
    fi
  done
}

row layout program "system calls" ratio
measure formed 1.25
measure folded 1.35
exit "$missed"
