#!/usr/bin/env bash
# A new user's first hour on a fresh Debian 12, as README.md tells it, in two
# minimal roots made with debootstrap. In the first, the source tree alone
# (without .git and build trees): tools/setup.sh deb dos, then the deb and
# dos-zip workflows, which must print no make or CMake warning and leave the
# tree as it was outside build/. In the second, apt installs only the package
# built there, non-interactively; vorlux runs from PATH on a copy of the
# sample host the package ships; vorlux-view --png first says how to get its
# font, then draws once console-data is installed; the purge leaves none of
# the package's files. Needs root; prints each step's time.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
mirror=http://deb.debian.org/debian

[ "$(id -u)" -eq 0 ] || { echo "newcomer-test.sh: run it as root" >&2; exit 1; }
command -v debootstrap >/dev/null || apt-get install -y -q debootstrap >/dev/null
work=$(mktemp -d /var/tmp/vorlux-newcomer.XXXXXX)
# The roots' mounts live in a mount namespace of their own (see in_root), so
# nothing of the host is mounted under $work when it is removed.
trap 'rm -rf --one-file-system "$work"' EXIT

step() {
  local name=$1 start=$SECONDS
  shift
  echo "-- $name"
  "$@"
  echo "-- $name: $((SECONDS - start)) s"
}

# Runs a command in a root as a login shell there would, with the host's
# /dev and a /proc of its own, in a private mount namespace that ends with it.
# The root is a mount point of its own, so that a mount namespace can be made
# inside it too (a test does).
in_root() {
  local root=$1
  shift
  unshare --mount --propagation private -- bash -c '
    root=$1
    shift
    mount --bind "$root" "$root"
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      LANG=C.UTF-8 TERM=dumb "$@"' in_root "$root" "$@"
}

make_roots() {
  debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { cat "$work/debootstrap.log" >&2; return 1; }
  cp -a "$work/base" "$work/builder"
  mv "$work/base" "$work/user"
}

build_package() {
  mkdir "$work/builder/root/vorlux"
  tar -C "$repo" --exclude=./.git --exclude=./build -c . | tar -x -C "$work/builder/root/vorlux"
  in_root "$work/builder" bash -c '
    set -euo pipefail
    cd /root/vorlux
    listing() { find . -path ./build -prune -o -print | sort; }
    listing >/root/tree.before
    bash tools/setup.sh deb dos
    for preset in deb dos-zip; do
      log=/root/$preset.log start=$SECONDS
      cmake --workflow --preset $preset >$log 2>&1 || { cat $log; exit 1; }
      echo "$preset workflow: $(grep "tests passed" $log) ($((SECONDS - start)) s)"
      if grep -E "^(g?make(\[[0-9]+\])?: warning|CMake Warning)" $log; then
        echo "the $preset workflow warns"; exit 1
      fi
    done
    listing | diff /root/tree.before - || { echo "the workflows changed the source tree"; exit 1; }'
  cp "$work"/builder/root/vorlux/build/deb/vorlux_*.deb "$work/user/root/"
}

install_package() {
  in_root "$work/user" bash -c '
    set -euo pipefail
    cd /root
    dpkg-query -W -f="\${Package}\n" | sort >before
    apt-get update -q >/dev/null
    apt install -y ./vorlux_*.deb </dev/null >install.log 2>&1 || { cat install.log; exit 1; }
    dpkg-query -W -f="\${Package}\n" | sort >after
    added=$(comm -13 before after | tr "\n" " ")
    [ "$added" = "vorlux " ] || { echo "apt installed more than vorlux: $added"; exit 1; }'
}

use_package() {
  in_root "$work/user" bash -c '
    set -euo pipefail
    cp -r /usr/share/doc/vorlux/examples/host /root/host
    cd /root/host
    [ "$(vorlux --version)" = "$(printf "vorlux 1.0.0\nVor-LUX 10.0c For ZelDOR/Pro 10.00")" ]
    vorlux | grep -q "For Caller # 1234 - DONE"
    grep -q "@X" ZELDOR/DISPLAY/NUMBER.BBS
    if vorlux-view --png /root/screen.png ZELDOR/DISPLAY/NUMBER.BBS 2>/root/view.err; then
      echo "vorlux-view drew without a font"; exit 1
    fi
    grep -q "apt install console-data" /root/view.err && grep -q "Don.t touch keymap" /root/view.err ||
      { cat /root/view.err; exit 1; }
    DEBIAN_FRONTEND=noninteractive apt install -y console-data </dev/null >/dev/null 2>&1
    # The name as the config forms it: the viewer finds it as vorlux did.
    vorlux-view --png /root/screen.png "ZELDOR\\DISPLAY\\NUMBER.BBS"
    head -c 8 /root/screen.png | od -An -c | grep -q "P   N   G"'
}

purge_package() {
  dpkg-deb --fsys-tarfile "$work"/user/root/vorlux_*.deb | tar -t | grep -v '/$' | sed 's|^\.||' \
    >"$work/user/root/files"
  in_root "$work/user" bash -c '
    apt purge -y vorlux </dev/null >/dev/null 2>&1
    left=0
    while read -r file; do
      if [ -e "$file" ]; then echo "left behind by the purge: $file"; left=1; fi
    done </root/files
    exit $left'
}

step "two fresh Debian 12 roots (debootstrap minbase)" make_roots
step "README: tools/setup.sh deb dos, the deb and dos-zip workflows" build_package
step "apt install ./vorlux_*.deb installs that package alone" install_package
step "vorlux on the package's sample host, vorlux-view --png without and with console-data" use_package
step "apt purge vorlux leaves none of its files" purge_package
