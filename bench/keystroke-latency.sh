#!/usr/bin/env bash
# The keystroke benchmark as a person meets it: build/bench/bench_app_keystroke on a real X
# server (Xvfb) under a window manager (openbox), its keys sent through the X server, each
# timed once to the last damage of the window before 120 ms of quiet.
#
#   bench/keystroke-latency.sh [RUNS] [BENCHMARK]
#
# Prints the keys over 16 ms of each run as they happened and each run's last line:
#   keys N  median M ms  p90 P ms  slowest S ms ("K" of "QUERY")
# Needs: xvfb openbox libx11-dev libxtst-dev libxdamage-dev (Debian packages) when the
# benchmark is built.
set -u
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-3}
bench=${2:-$here/../build/bench/bench_app_keystroke}
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "keystroke-latency: $tool is missing (apt-get install xvfb openbox)"; exit 2; }
done
work=$(mktemp -d)
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
for run in $(seq 1 "$runs"); do
  echo "run $run"
  XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb "$bench" 2>/dev/null
done
