#!/usr/bin/env bash
# Builds everything and runs every test: unit tests and end-to-end runs.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash tools/setup.sh
cmake --preset default
cmake --build --preset default
ctest --preset default
