#!/usr/bin/env bash
# Builds the Debian package and uses it as a sysop would: lintian finds no
# error or warning, dpkg installs it, vorlux runs from PATH, and dpkg -r
# leaves none of its files behind.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset deb
deb=$(echo build/deb/vorlux_*.deb)
lintian --fail-on error,warning "$deb"
dpkg -i "$deb"

host=$(mktemp -d)
trap 'rm -rf "$host"' EXIT
cp -r examples/host/. "$host"
(cd "$host" && vorlux) | grep -q 'DONE'
test -s "$host/ZELDOR/DISPLAY/NUMBER.BBS"

dpkg -r vorlux
left=0
while read -r file; do
  if [ -e "$file" ]; then
    echo "left behind by dpkg -r: $file" >&2
    left=1
  fi
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\.||')
exit "$left"
