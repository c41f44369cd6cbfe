#!/usr/bin/env bash
# Checks the layout, builds everything and runs every test: the normal build (GCC), then
# the sanitizer build (clang), so both compilers see the whole tree with warnings as errors.
# Usage: scripts/test.sh [default|sanitize]   (no argument: both)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
presets=("${@:-default sanitize}")
read -r -a presets <<<"${presets[*]}"
for preset in "${presets[@]}"; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests"
  ctest --preset "$preset"
done
