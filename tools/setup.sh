#!/usr/bin/env bash
# Installs the Debian 12 packages that a task needs and this machine lacks,
# as root (otherwise it names them and stops). Usage:
#   bash tools/setup.sh [programs | tests | deb | windows | dos]...   (default: tests)
# Every package it may install, by task:
#   programs  cmake, g++, make (the build tool CMake drives) and zlib1g-dev
#             (vorlux-view's PNG compression)
#   tests     those, python3, googletest, console-data (vorlux-view's font),
#             python3-pyte (a terminal model for vorlux-view's tests) and acl
#             (setfacl and getfacl, for the cases of screens read through an
#             ACL)
#   deb       the tests' packages (the deb workflow runs the tests), dpkg-dev
#             and file (CPack's Debian generator uses both)
#   windows   the tests' packages (the tests run under Wine), the MinGW-w64
#             compilers g++-mingw-w64-x86-64-posix and g++-mingw-w64-i686-posix,
#             libz-mingw-w64-dev, wine, wine64 and wine32:i386 (after
#             `dpkg --add-architecture i386`)
#   dos       the programs' packages (the DOS suite compares with the Linux
#             editions), python3, g++-multilib (the 32-bit headers that the C++
#             library includes under -m16), dosbox, mtools (the suite's
#             full floppy) and unzip (to unpack the DOS zip into a DOSBox
#             drive)
# It prints one line per apt step; apt's own output goes to a log that is
# shown only when a step fails.
set -euo pipefail

programs=(cmake g++ make zlib1g-dev)
tests=("${programs[@]}" python3 googletest console-data python3-pyte acl)
wanted=()
for task in "${@:-tests}"; do
  case $task in
    programs) wanted+=("${programs[@]}") ;;
    tests) wanted+=("${tests[@]}") ;;
    deb) wanted+=("${tests[@]}" dpkg-dev file) ;;
    windows)
      wanted+=("${tests[@]}" g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
               libz-mingw-w64-dev wine wine64 wine32:i386) ;;
    dos) wanted+=("${programs[@]}" python3 g++-multilib dosbox mtools unzip) ;;
    *)
      echo "setup.sh: unknown task '$task' (programs, tests, deb, windows or dos)" >&2
      exit 2 ;;
  esac
done

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

missing=()
for package in "${wanted[@]}"; do
  if ! installed "$package" && [[ " ${missing[*]} " != *" $package "* ]]; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Please install: ${missing[*]}" >&2
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Runs one apt step with its output in the log; on failure shows the log.
quietly() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "setup.sh: failed: $*" >&2
    exit 1
  fi
}

# console-data asks how to handle keymaps; noninteractive leaves them alone.
export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
start=$SECONDS
quietly apt-get update
echo "setup.sh: package lists updated ($((SECONDS - start)) s)"
start=$SECONDS
quietly apt-get install -y --no-install-recommends "${missing[@]}"
count=$(sed -n 's/.* \([0-9]*\) newly installed.*/\1/p' "$log")
disk=$(sed -n 's/^After this operation, \(.*\) of additional disk space.*/\1/p' "$log")
echo "setup.sh: installed ${missing[*]} and what they need:" \
  "${count:-?} packages, ${disk:-?} of disk ($((SECONDS - start)) s)"
