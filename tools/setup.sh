#!/usr/bin/env bash
# Installs the Debian 12 packages that a task needs and this machine lacks,
# as root (otherwise it names them and stops). Usage:
#   bash tools/setup.sh [programs | tests | ninja | deb | windows | dos]...   (default: tests)
# Every package it may install, by task:
#   programs  cmake, g++, make (the build tool CMake drives) and zlib1g-dev
#             (vorlux-view's PNG compression)
#   tests     those, python3, googletest, console-data (vorlux-view's font),
#             python3-pyte (a terminal model for vorlux-view's tests) and acl
#             (setfacl and getfacl, for the cases of screens read through an
#             ACL)
#   ninja     the tests' packages and ninja-build, for a build with -G Ninja
#   deb       the tests' packages (the deb workflow runs the tests), dpkg-dev
#             and file (CPack's Debian generator uses both)
#   windows   the tests' packages (the tests run under Wine), the MinGW-w64
#             compilers g++-mingw-w64-x86-64-posix and g++-mingw-w64-i686-posix,
#             libz-mingw-w64-dev, wine, wine64 and wine32:i386 (after
#             `dpkg --add-architecture i386`)
#   dos       the programs' packages (the DOS suite compares with the Linux
#             editions), python3, g++-multilib (the 32-bit headers that the C++
#             library includes under -m16), dosbox, mtools (the suite's full
#             floppy), unzip (to unpack the DOS zip into a DOSBox drive),
#             nodejs and npm where no Node and npm are installed, and then,
#             as any user, the npm package `emulators` (DOSBox-X for the
#             suite's second emulator) into tests/dos/node_modules, at the
#             version that tests/dos/package-lock.json pins
# It prints one line per apt step; apt's own output goes to a log that is
# shown only when a step fails.
set -euo pipefail

programs=(cmake g++ make zlib1g-dev)
tests=("${programs[@]}" python3 googletest console-data python3-pyte acl)
wanted=()
npm_packages=no
for task in "${@:-tests}"; do
  case $task in
    programs) wanted+=("${programs[@]}") ;;
    tests) wanted+=("${tests[@]}") ;;
    ninja) wanted+=("${tests[@]}" ninja-build) ;;
    deb) wanted+=("${tests[@]}" dpkg-dev file) ;;
    windows)
      wanted+=("${tests[@]}" g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
               libz-mingw-w64-dev wine wine64 wine32:i386) ;;
    dos)
      wanted+=("${programs[@]}" python3 g++-multilib dosbox mtools unzip)
      # A Node from elsewhere (NodeSource's package brings npm) serves as well.
      command -v node >/dev/null && command -v npm >/dev/null || wanted+=(nodejs npm)
      npm_packages=yes ;;
    *)
      echo "setup.sh: unknown task '$task' (programs, tests, ninja, deb, windows or dos)" >&2
      exit 2 ;;
  esac
done

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Runs one apt or npm step with its output in the log; on failure shows the log.
quietly() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "setup.sh: failed: $*" >&2
    exit 1
  fi
}

# The DOS suite's npm packages, exactly as the lock file pins them; nothing
# to do once they are there.
install_npm_packages() {
  local suite
  suite=$(cd "$(dirname "$0")/../tests/dos" && pwd)
  [ $npm_packages = yes ] || return 0
  [ "$suite/node_modules/.package-lock.json" -nt "$suite/package-lock.json" ] && return 0
  local start=$SECONDS
  quietly npm ci --prefix "$suite" --no-audit --no-fund
  echo "setup.sh: installed the npm packages of tests/dos ($((SECONDS - start)) s)"
}

missing=()
for package in "${wanted[@]}"; do
  if ! installed "$package" && [[ " ${missing[*]} " != *" $package "* ]]; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  install_npm_packages
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Please install: ${missing[*]}" >&2
  exit 1
fi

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
install_npm_packages
