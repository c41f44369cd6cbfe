#!/usr/bin/env bash
# Restarts the program with floating data and plot panels stored, under a real X server and
# window manager (Xvfb, openbox), and checks from the window manager's stacking order
# (_NET_CLIENT_LIST_STACKING) that both panels come up above the main window, as the user
# left them. Skips (exit 77) when a tool is missing.
# Usage: scripts/window-stacking-check.sh [program]   (default: build/app/tavro-proteomics)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-$here/../build/app/tavro-proteomics}"

. "$here/x-session.sh"
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

start_xvfb 1600x1000
start_openbox
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

# The settings a session left with both panels floating over the window.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Velmora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/Velmora/tavro-proteomics.conf" <<'SETTINGS'
[Main]
Left=40
Top=30
Width=1200
Height=800
DataPanel-Visible=1
DataPanel-Docked=0
DataPanel-Left=700
DataPanel-Top=200
DataPanel-Width=360
DataPanel-Height=480
PlotPanel-Visible=1
PlotPanel-Floating=1
PlotPanel-Left=200
PlotPanel-Top=250
PlotPanel-Width=500
PlotPanel-Height=400
SETTINGS
unset QT_QPA_PLATFORM QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
"$program" >"$work/program.log" 2>&1 &
pids+=($!)

# The managed windows by title, bottom first.
stacking() {
  local ids
  ids="$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr -d ',')"
  for id in $ids; do
    xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\)"$/\1/p'
  done
}
order=""
for _ in $(seq 150); do
  order="$(stacking)"
  if grep -qx "Data panel" <<<"$order" && grep -qx "Plot" <<<"$order" &&
    grep -qx "Tavro Mouse Fibroblast Proteomics" <<<"$order"; then
    break
  fi
  sleep 0.1
done
sleep 1.5 # the window manager and the program settle
order="$(stacking)"
echo "stacking, bottom first:"
sed 's/^/  /' <<<"$order"
position() { grep -nx "$1" <<<"$order" | cut -d: -f1 | head -1; }
main="$(position "Tavro Mouse Fibroblast Proteomics")"
failed=0
for panel in "Data panel" "Plot"; do
  at="$(position "$panel")"
  if [ -n "$main" ] && [ -n "$at" ] && [ "$at" -gt "$main" ]; then
    echo "ok      the floating '$panel' panel is above the main window"
  else
    echo "FAILED  the floating '$panel' panel is above the main window"
    failed=1
  fi
done
exit "$failed"
