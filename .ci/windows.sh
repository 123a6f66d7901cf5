#!/bin/sh
# Windows cross-build and tests under Wine, on a fresh Debian 12 as root.
set -eu

cd "$(dirname "$0")/.."

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends \
  cmake make python3 googletest \
  g++-mingw-w64-x86-64-posix wine wine64 \
  libz-mingw-w64-dev libstb-dev console-data python3-pyte

# A prefix of our own, made once before the tests start Wine in parallel. The
# overrides keep Wine from offering to fetch Mono and Gecko, which nothing
# here uses.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

# One server for the whole run, so that the services Wine starts with the
# prefix stay up: otherwise every program start brings them up again, and they
# hold the test's output pipes open for seconds while they shut down.
wineserver --persistent
# Wine chatters while it sets up a prefix; show that only when it fails.
if ! timeout 300 wineboot --init >"$WINEPREFIX/wineboot.log" 2>&1; then
  cat "$WINEPREFIX/wineboot.log" >&2
  exit 1
fi

cmake --preset windows
cmake --build --preset windows
ctest --preset windows
