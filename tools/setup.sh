#!/usr/bin/env bash
# Installs the build and test tools a fresh Debian machine lacks: cmake, g++,
# make (the build tool CMake drives), python3 and GoogleTest.
set -euo pipefail
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v make >/dev/null || missing+=(make)
command -v python3 >/dev/null || missing+=(python3)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
# vorlux-view: zlib to build it, the console font it draws with, and pyte
# (for the system python3) for its tests.
[ -f /usr/include/zlib.h ] || missing+=(zlib1g-dev)
[ -f /usr/share/consolefonts/default8x16.psf.gz ] || missing+=(console-data)
[ -f /usr/lib/python3/dist-packages/pyte/__init__.py ] || missing+=(python3-pyte)
# setfacl and getfacl for the end-to-end cases of screens read through an ACL.
command -v setfacl >/dev/null || missing+=(acl)
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Please install: ${missing[*]}" >&2
  exit 1
fi
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
