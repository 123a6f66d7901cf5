#!/bin/bash
# The cost of one run of each edition against minimal.c, a C program that does
# the same I/O and nothing else, linked statically as the editions are:
# instructions counted by callgrind and system calls counted by strace, in two
# layouts of the host directory:
#   exact      names spelled as the config forms them (HOST, SYSDAT1.DAT), so
#              every open finds its file at once;
#   lowercase  the host directory spelled in lower case on disk and named by
#              an absolute path, so every component of it is looked up.
# Fails when an edition needs more than 1.25 times the C program's
# instructions or system calls in the first layout, or more than 1.5 times its
# instructions or 1.8 times its system calls in the second.
set -euo pipefail

cd "$(dirname "$0")/.."
build=$PWD/build/bench

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target vorlux lux-511 --parallel >/dev/null
cc -O2 -static -o "$build/minimal" bench/minimal.c

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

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
lay_out() {  # directory, config line 1
  mkdir -p "$1/DISPLAY"
  host_record >"$1/SYSDAT1.DAT"
  : >"$1/DISPLAY/NUMBER.BBS"
  printf '%s\r\nNUMBER\r\nA\r\n' "$2" >"$scratch/VORLUX.CFG"
}

# Both counts are only meaningful for a run that got all the way through.
require_done() {
  if ! grep -q 'DONE ' "$scratch/report.txt"; then
    echo "$1 did not complete a run:" >&2
    cat "$scratch/report.txt" >&2
    exit 1
  fi
}

instructions() {  # program, argument for minimal
  (cd "$scratch" && valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" \
    "$1" "$2" >"$scratch/report.txt" 2>"$scratch/valgrind.log")
  require_done "$1"
  awk '/^summary:/ { print $2 }' "$scratch/callgrind.out"
}

syscalls() {
  (cd "$scratch" && strace -f -c -o "$scratch/strace.txt" "$1" "$2" >"$scratch/report.txt")
  require_done "$1"
  awk '$NF == "total" { print $4 }' "$scratch/strace.txt"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
within() { awk -v a="$1" -v b="$2" -v limit="$3" 'BEGIN { exit !(a <= limit * b) }'; }
row() { printf '%-10s %-10s %12s %6s %9s %6s\n' "$@"; }

missed=0
measure() {  # layout, host directory on disk, config line 1, instruction and syscall limits
  lay_out "$2" "$3"
  local c_instructions c_syscalls ir calls
  c_instructions=$(instructions "$build/minimal" "$2")
  c_syscalls=$(syscalls "$build/minimal" "$2")
  row "$1" C "$c_instructions" 1.00 "$c_syscalls" 1.00
  for edition in vorlux lux-511; do
    ir=$(instructions "$build/$edition" "$2")
    calls=$(syscalls "$build/$edition" "$2")
    row "$1" "$edition" "$ir" "$(ratio "$ir" "$c_instructions")" "$calls" \
      "$(ratio "$calls" "$c_syscalls")"
    if ! within "$ir" "$c_instructions" "$4"; then
      echo "$edition ($1): more than $4 times the C program's instructions" >&2
      missed=1
    fi
    if ! within "$calls" "$c_syscalls" "$5"; then
      echo "$edition ($1): more than $5 times the C program's system calls" >&2
      missed=1
    fi
  done
  rm -rf "$2"
}

row layout edition instructions ratio syscalls ratio
measure exact "$scratch/HOST" HOST 1.25 1.25
measure lowercase "$scratch/host" "$(printf '%s' "$scratch/host" | tr '[:lower:]' '[:upper:]')" 1.5 1.8
exit "$missed"
