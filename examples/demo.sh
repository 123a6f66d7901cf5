#!/usr/bin/env bash
# Builds vorlux, lux-511 and vorlux-view (nothing else: no tests, no
# GoogleTest), runs each edition on a copy of the sample host directory and
# shows the screen it wrote as a caller sees it. The build and the copy are
# made in a scratch directory that is removed at the end, so the repository
# is left as it was.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash tools/setup.sh programs
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build

# Runs a build step with its output in a log, shown only when it fails.
quietly() {
  if ! "$@" >"$scratch/log" 2>&1; then
    cat "$scratch/log" >&2
    echo "demo.sh: failed: $*" >&2
    exit 1
  fi
}

start=$SECONDS
quietly cmake --preset programs -B "$build"
quietly cmake --build "$build" --target vorlux lux-511 vorlux-view -j "$(nproc)"
echo "demo.sh: built vorlux, lux-511 and vorlux-view ($((SECONDS - start)) s)"
cp -r examples/host/. "$scratch/host"
cd "$scratch/host"

show() {
  echo
  echo "\$ $1"
  "$build/$1"
  echo
  echo "The screen $1 wrote, as a caller sees it:"
  "$build/view/vorlux-view" ZELDOR/DISPLAY/NUMBER.BBS
}

echo
echo "The sample host is ZelDOR/Pro 10.x: its ZELDOR/SYSDAT1.DAT holds the call"
echo "counter 1233 at offset 1457, so vorlux shows the next caller as number 1234."
echo "Every run ends with \"Exiting...\", whether it worked or not. The statistics"
echo "under the number are host macros, which vorlux-view fills with sample values."
show vorlux
echo
echo "The same host with lux-511, the edition for ZelDOR 5.x. It reads the counter"
echo "at offset 121, where this 10.x host has none, and shows caller 1: that is"
echo "what the wrong edition looks like."
show lux-511
