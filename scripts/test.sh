#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the sanitizer build.
# Usage: scripts/test.sh [default|sanitize]   (no argument: both)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
presets=("${@:-default sanitize}")
read -r -a presets <<<"${presets[*]}"
for preset in "${presets[@]}"; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests"
  ctest --preset "$preset"
done
