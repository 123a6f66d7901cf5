#!/bin/bash
# The cost of one run of each edition against minimal.c, a C program that does
# the same I/O and nothing else: instructions counted by callgrind and system
# calls counted by strace. Fails when an edition needs more than 1.5 times the
# C program's instructions or 1.25 times its system calls.
set -euo pipefail

cd "$(dirname "$0")/.."
build=$PWD/build/bench

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vorlux lux-511 --parallel >/dev/null
cc -O2 -o "$build/minimal" bench/minimal.c

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A host set up as the programs spell its names, so every open finds its file
# at once. The display file exists already, as it does on every run after the
# first. Both editions find the call counter (1233) in the same record.
printf 'HOST\r\nNUMBER\r\nA\r\n' >"$scratch/VORLUX.CFG"
mkdir -p "$scratch/HOST/DISPLAY"
: >"$scratch/HOST/DISPLAY/NUMBER.BBS"
counter() { printf '\321\004\000\000'; }  # 1233, signed 32-bit little-endian
{
  head -c 121 /dev/zero
  counter
  head -c $((1457 - 125)) /dev/zero
  counter
  head -c $((4096 - 1461)) /dev/zero
} >"$scratch/HOST/SYSDAT1.DAT"

# Both counts are only meaningful for a run that got all the way through.
require_done() {
  if ! grep -q ' - DONE ' "$scratch/report.txt"; then
    echo "$1 did not complete a run:" >&2
    cat "$scratch/report.txt" >&2
    exit 1
  fi
}

instructions() {
  (cd "$scratch" && valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" \
    "$1" >"$scratch/report.txt" 2>"$scratch/valgrind.log")
  require_done "$1"
  awk '/^summary:/ { print $2 }' "$scratch/callgrind.out"
}

syscalls() {
  (cd "$scratch" && strace -f -c -o "$scratch/strace.txt" "$1" >"$scratch/report.txt")
  require_done "$1"
  awk '$NF == "total" { print $4 }' "$scratch/strace.txt"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
within() { awk -v a="$1" -v b="$2" -v limit="$3" 'BEGIN { exit !(a <= limit * b) }'; }

c_instructions=$(instructions "$build/minimal")
c_syscalls=$(syscalls "$build/minimal")

row() { printf '%-10s %12s %6s %9s %6s\n' "$@"; }
row edition instructions ratio syscalls ratio
row C "$c_instructions" 1.00 "$c_syscalls" 1.00

missed=0
for edition in vorlux lux-511; do
  ir=$(instructions "$build/$edition")
  calls=$(syscalls "$build/$edition")
  row "$edition" "$ir" "$(ratio "$ir" "$c_instructions")" "$calls" "$(ratio "$calls" "$c_syscalls")"
  if ! within "$ir" "$c_instructions" 1.5; then
    echo "$edition: more than 1.5 times the C program's instructions" >&2
    missed=1
  fi
  if ! within "$calls" "$c_syscalls" 1.25; then
    echo "$edition: more than 1.25 times the C program's system calls" >&2
    missed=1
  fi
done
exit "$missed"
