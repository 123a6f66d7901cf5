#!/usr/bin/env bash
# Runs one Windows test preset (windows or windows-i686) under Wine, in the
# prefix that preset names (build/wine-<preset>).
#
# The prefix is made and started before CTest runs: CTest lists the unit tests
# by starting the test exe, and Wine's first start in a fresh prefix would
# spoil that list with its set-up. One server stays up for the whole run, so
# that the services Wine starts with the prefix stay up too; otherwise every
# program start brings them up again, and they hold the tests' output pipes
# open for seconds while they shut down.
set -euo pipefail
preset=$1
cd "$(dirname "$0")/.."

export WINEPREFIX=$PWD/build/wine-$preset
export WINEDEBUG=-all
# Nothing here uses Mono or Gecko; without this Wine offers to fetch them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
case $preset in
  windows) export WINEARCH=win64 ;;
  # 32-bit Wine reporting XP, the oldest Windows the 32-bit build serves.
  windows-i686) export WINEARCH=win32 ;;
  *)
    echo "usage: $0 windows|windows-i686" >&2
    exit 2
    ;;
esac

mkdir -p "$WINEPREFIX"
# A server still up in this prefix from an earlier run would refuse a new one.
wineserver --kill 2>/dev/null || true
wineserver --persistent
trap 'wineserver --kill' EXIT
# Wine chatters while it sets up a prefix; show that only when it fails.
log=build/wine-$preset.log
if ! timeout 300 wineboot --init >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
if [ "$preset" = windows-i686 ]; then
  winecfg -v winxp >>"$log" 2>&1
fi
ctest --preset "$preset"
