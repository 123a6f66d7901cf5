#!/usr/bin/env bash
# Fails when a Windows exe needs more than Windows itself ships: an import
# from a DLL other than KERNEL32, ADVAPI32 (file owners) and msvcrt, or, with
# --xp CC, a KERNEL32 or ADVAPI32 function that Windows XP SP3 lacks. Wine
# exports every function whatever Windows version it reports, so only the
# import table can tell.
#
# The XP test compiles a reference to every KERNEL32 and ADVAPI32 import
# against the MinGW-w64 headers with _WIN32_WINNT=0x0501: they declare a
# function only for the Windows versions that have it.
#
# Usage: check-imports.sh [--xp CC] OBJDUMP EXE...
set -euo pipefail

xp_cc=
if [ "$1" = --xp ]; then
  xp_cc=$2
  shift 2
fi
objdump=$1
shift

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for exe in "$@"; do
  # One "DLL function" line per import.
  "$objdump" -p "$exe" | awk '
    /^\tDLL Name: / { dll = $3; next }
    /^$/ { dll = "" }
    dll != "" && /^\t[0-9a-f]+\t/ { print dll, $3 }' >"$scratch/imports"
  if [ ! -s "$scratch/imports" ]; then
    echo "$exe: no import table found" >&2
    status=1
    continue
  fi

  for dll in $(cut -d' ' -f1 "$scratch/imports" | sort -u); do
    case ${dll,,} in
      kernel32.dll | advapi32.dll | msvcrt.dll) ;;
      *)
        echo "$exe: imports $dll, which Windows does not ship" >&2
        status=1
        ;;
    esac
  done

  if [ -n "$xp_cc" ]; then
    {
      echo '#define _WIN32_WINNT 0x0501'
      echo '#include <windows.h>'
      echo '#include <aclapi.h>'
      echo 'const void *const imports[] = {'
      awk 'tolower($1) ~ /^(kernel32|advapi32)\.dll$/ { print "  (const void *)&" $2 "," }' \
        "$scratch/imports"
      echo '};'
    } >"$scratch/xp.c"
    if ! LC_ALL=C "$xp_cc" -fsyntax-only "$scratch/xp.c" 2>"$scratch/xp.log"; then
      echo "$exe: imports functions that Windows XP lacks:" >&2
      grep -o "'[A-Za-z0-9_]*' undeclared" "$scratch/xp.log" | cut -d"'" -f2 | sort -u >&2 ||
        cat "$scratch/xp.log" >&2
      status=1
    fi
  fi
done
exit "$status"
