#!/usr/bin/env bash
# Builds the program and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ ! -x build/app/tavro-proteomics ]; then
  echo "The viewer is not built yet: everything else is built. Try: build/cli/tavro-query 'GTPase /rho'"
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found; running the command-line front end instead:"
  echo "\$ tavro-query --count 'GTPase /rho'"
  exec build/cli/tavro-query --count 'GTPase /rho'
fi
exec build/app/tavro-proteomics "$@"
