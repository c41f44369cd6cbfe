#!/usr/bin/env bash
# Checks the layout, builds everything and runs every test: the normal build (GCC), then
# the sanitizer build (clang), so both compilers see the whole tree with warnings as errors;
# then the fuzz targets (clang, libFuzzer) are built and every seed and stored input is
# replayed once, so that a fuzz target that no longer builds or crashes fails the run.
# Usage: scripts/test.sh [default|sanitize|fuzz ...]   (no argument: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
presets=("${@:-default sanitize fuzz}")
read -r -a presets <<<"${presets[*]}"
for preset in "${presets[@]}"; do
  if [ "$preset" = fuzz ]; then
    echo "== fuzz build and replay"
    scripts/fuzz.sh replay
    continue
  fi
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests"
  ctest --preset "$preset"
done
