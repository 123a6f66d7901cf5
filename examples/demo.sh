#!/usr/bin/env bash
# Builds VORLUX and runs it on a scratch copy of the sample host directory,
# then shows the screen it wrote as a caller sees it, through vorlux-view.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default >/dev/null
scratch=$(mktemp -d)
cp -r "$repo/examples/host/." "$scratch"
cd "$scratch"
"$repo/build/default/vorlux"
screen="$scratch/ZELDOR/DISPLAY/NUMBER.BBS"
echo "The screen is in $screen; as a caller sees it:"
"$repo/build/default/preview/vorlux-view" --color=always "$screen"
