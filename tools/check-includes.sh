#!/usr/bin/env bash
# Fails when a file includes a header from a folder that its own folder may
# not use. The layers run one way (ARCHITECTURE.md); linking each layer's
# library catches a call into a higher one, but a use of a header-only part
# needs no link, so only the include lines can tell. Also fails when a
# detail header is included from outside its folder, when the portable core
# or vorlux-view includes an OS or C header (only platform/ touches the OS;
# the viewer may use zlib), and when an include names no file of the tree.
#
# Folders are named as the include lines name them: src/input is "input",
# tests/support is "tests/support". A quoted include is found beside the
# including file first, then under src/ and tests/, as the compiler finds it.
#
# Usage: check-includes.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# Each folder and the folders it may include from, besides itself. A folder
# that holds sources but is missing here fails the check: a new folder gets
# its place in the layers when it is made.
declare -A may_use
while read -r folder uses; do
  may_use[$folder]=$uses
done <<'EOF'
base
platform         base
platform/linux   platform base
platform/win32   platform base
platform/dos     platform base
input            platform base
screen           base
console          platform base
run              console input screen platform base
editions         run platform
view             platform base
runtime/dos      platform/dos
runtime/win32
tests/support    platform base
tests/dos        platform/dos platform
fuzz             input tests/support
bench
EOF

# The core and vorlux-view: portable code that sees the OS only through
# platform/.
core_folders=" base input screen console run editions view "

# "src/input/config_file.cpp" -> "input"; "tests/support/x.h" -> "tests/support".
folder_of() {
  local folder=${1%/*}
  echo "${folder#src/}"
}

# Where the compiler finds a quoted include of `file`, or nothing.
resolve() {
  local file=$1 header=$2 candidate
  for candidate in "${file%/*}/$header" "src/$header" "tests/$header"; do
    if [ -f "$candidate" ]; then
      case $candidate in
        *../*) realpath --relative-to=. "$candidate" ;;
        *) echo "$candidate" ;;
      esac
      return
    fi
  done
}

# "LINE:HEADER" for each include of `file` written between `open` and `close`.
includes() {
  local file=$1 open=$2 close=$3
  grep -n "^[[:space:]]*#[[:space:]]*include[[:space:]]*$open" "$file" |
    sed "s/^\([0-9]*\):[^$open]*$open\([^$close]*\)$close.*/\1:\2/" || true
}

status=0
fail() {
  echo "$1" >&2
  status=1
}

while read -r file; do
  folder=$(folder_of "$file")
  if [ -z "${may_use[$folder]+set}" ]; then
    fail "$file: its folder $folder is in no layer of tools/check-includes.sh"
    continue
  fi
  allowed=" $folder ${may_use[$folder]} "
  # A unit test may use the test fakes beside what its folder may use.
  case $file in *_test.cpp) allowed+="tests/support " ;; esac

  while IFS=: read -r line header; do
    target=$(resolve "$file" "$header")
    if [ -z "$target" ]; then
      fail "$file:$line: includes \"$header\", which is no file of the tree"
      continue
    fi
    target_folder=$(folder_of "$target")
    if [[ $allowed != *" $target_folder "* ]]; then
      fail "$file:$line: includes \"$header\": $folder may not use $target_folder"
    elif [[ $target == *_detail.h && $target_folder != "$folder" ]]; then
      fail "$file:$line: includes \"$header\", a detail header of another folder"
    fi
  done < <(includes "$file" '"' '"')

  if [[ $core_folders == *" $folder "* ]]; then
    while IFS=: read -r line header; do
      case $header in
        gtest/gtest.h) [[ $file == *_test.cpp ]] && continue ;;
        zlib.h) [[ $folder == view ]] && continue ;;
      esac
      fail "$file:$line: includes <$header>: $folder includes no OS or C header"
    done < <(includes "$file" '<' '>' | grep '\.h$')
  fi
done < <(find src editions view runtime tests fuzz bench -type f \
           \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.S' \) | sort)
exit "$status"
