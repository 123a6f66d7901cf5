#!/usr/bin/env bash
# Builds vorlux, lux-511 and vorlux-view (nothing else: no tests, no
# GoogleTest), runs each edition on a scratch copy of the sample host
# directory and shows the screen it wrote as a caller sees it. The scratch
# copy is removed at the end.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash tools/setup.sh
cmake --preset programs >/dev/null
cmake --build --preset programs --target vorlux lux-511 vorlux-view >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$repo/examples/host/." "$scratch"
cd "$scratch"

show() {
  "$repo/build/programs/$1"
  echo "The screen $1 wrote, as a caller sees it:"
  "$repo/build/programs/preview/vorlux-view" --color=always ZELDOR/DISPLAY/NUMBER.BBS
}

show vorlux
echo
echo "The same host with lux-511, the edition for ZelDOR 5.x. This host is 10.x,"
echo "so lux-511 finds no counter where it looks and shows caller 1: that is"
echo "what the wrong edition looks like."
show lux-511
