#!/usr/bin/env bash
# Builds vorlux and lux-511 (nothing else: no tests, no GoogleTest), runs each
# on a scratch copy of the sample host directory and shows the screen it
# wrote, without its colour codes. The scratch copy is removed at the end.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash tools/setup.sh
cmake --preset programs >/dev/null
cmake --build --preset programs --target vorlux lux-511 >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$repo/examples/host/." "$scratch"
cd "$scratch"

show() {
  "$repo/build/programs/$1"
  echo "The screen $1 wrote, as a caller sees it, less colours:"
  sed 's/@X[0-9A-F][0-9A-F]//g' ZELDOR/DISPLAY/NUMBER.BBS | iconv -f CP437 -t UTF-8
}

show vorlux
echo
echo "The same host with lux-511, the edition for ZelDOR 5.x. This host is 10.x,"
echo "so lux-511 finds no counter where it looks and shows caller 1: that is"
echo "what the wrong edition looks like."
show lux-511
