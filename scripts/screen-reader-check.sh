#!/usr/bin/env bash
# Starts the program in its own X server (with a window manager where one is installed) and
# session bus, with the AT-SPI bridge on, and reads it as a screen reader does
# (scripts/screen-reader-check.py). Skips (exit 77) when a tool is missing.
# Usage: scripts/screen-reader-check.sh [program]   (default: build/app/tavro-proteomics)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-$here/../build/app/tavro-proteomics}"

. "$here/x-session.sh"
command -v Xvfb >/dev/null || skip "Xvfb is missing"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is missing"
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher="$candidate" && break
done
[ -n "$launcher" ] || skip "at-spi2-core is missing"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is missing"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

start_xvfb 1280x900
if command -v openbox >/dev/null; then
  start_openbox
fi

# Settings of its own, so that the user's layout plays no part and is left alone.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

timeout 90 dbus-run-session -- bash -c '
  "$1" --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  /usr/bin/python3 "$2" "$3"
  status=$?
  kill $launcher 2>/dev/null
  exit $status' check "$launcher" "$here/screen-reader-check.py" "$program" 2> >(grep -v "Failed to set fd limit" >&2)
