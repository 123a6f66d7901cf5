#!/usr/bin/env bash
# Builds the Debian package and uses it as a sysop would: lintian finds no
# error or warning, dpkg installs it, the README's commands for the package
# run vorlux from PATH on a copy of the installed sample host, the console
# text README quotes is what vorlux prints, and dpkg -r leaves none of its
# files behind.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset deb
deb=$(echo build/deb/vorlux_*.deb)
lintian --fail-on error,warning "$deb"
dpkg -i "$deb"

# The installed README works from where it lies: every file it links is
# there (the developers' documents and the licence, which it names as the
# source tree's, are in the source tree), the sample host has counted the
# 1233 calls it says, and its commands for the package's user, run as
# written from a home of their own, run vorlux on a copy of the sample host
# and show the screen.
doc=/usr/share/doc/vorlux
while read -r link; do
  case $link in
    *.md | LICENSE) there=. ;;
    *) there=$doc ;;
  esac
  [ -e "$there/$link" ] || { echo "README links $link, which is not in $there" >&2; exit 1; }
done < <(grep -o '](\([^)#:]*\))' "$doc/README.md" | sed 's/^](\(.*\))$/\1/')
[ "$(cd "$doc" && od -An -t d4 -j 1457 -N 4 examples/host/ZELDOR/SYSDAT1.DAT)" = "        1233" ]
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
sed -n '\|^cp -r /usr/share/doc/vorlux/examples/host|,/^```$/p' "$doc/README.md" | sed '$d' \
  >"$home/commands"
[ "$(wc -l <"$home/commands")" -eq 3 ] || { echo "README: the package's commands not found" >&2; exit 1; }
(cd "$home" && HOME=$home bash -euo pipefail commands) >"$home/out"
grep -q 'For Caller # 1234 - DONE' "$home/out" && grep -q 'You Are Caller Number:' "$home/out" ||
  { cat "$home/out" >&2; exit 1; }
# What the console shows, as README quotes it, is what a run prints.
sed -n '/^A run on the sample host shows:$/,/^Exiting\.\.\.$/p' "$doc/README.md" | sed '1,3d' \
  >"$home/quoted"
cp -r "$doc/examples/host" "$home/again"
(cd "$home/again" && vorlux) | cmp - "$home/quoted" ||
  { echo "README's console text is not what vorlux prints" >&2; exit 1; }

dpkg -r vorlux
left=0
while read -r file; do
  if [ -e "$file" ]; then
    echo "left behind by dpkg -r: $file" >&2
    left=1
  fi
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\.||')
exit "$left"
