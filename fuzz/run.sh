#!/bin/bash
# Builds the config reader's fuzz target and runs it for a bounded time from a
# few seed files. Fails on any crash, hang or sanitizer report; the input that
# caused it is kept in build/fuzz/.
set -euo pipefail

cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT

# The first byte of each seed is the read size (0: no limit), the rest is the
# file.
printf '\000C:\\zeldor  \r\n  number\r\n a \r\n' >"$corpus/three-lines"
printf '\001C:\\ZELDOR\nNUMBER\nA\n' >"$corpus/lf-only"
printf '\003C:\\ZELDOR\r\nNUMBER\r\n\032A\r\n' >"$corpus/ctrl-z"
printf '\007C:\\ZEL\000DOR\r\n\000\000\r\nA\n\r\000\r\nrest\r\n' >"$corpus/nuls"
# A line longer than the reader's 4096-byte chunk, read without a limit.
{
  printf '\000'
  head -c 5000 /dev/zero | tr '\0' 'X'
  printf '\r\nNUMBER\r\nA\r\n'
} >"$corpus/long-line"

# Inputs up to twice that chunk, so that its boundary is crossed anywhere.
build/fuzz/config_fuzz -max_total_time=45 -timeout=10 -max_len=8193 \
  -artifact_prefix=build/fuzz/ "$corpus"
