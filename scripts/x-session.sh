# Sourced by the checks that run the program on a real X server: a way to skip, a work
# folder and the processes removed on exit, an X server of its own and a window manager.

skip() {
  echo "SKIPPED: $1 (scripts/install-deps.sh installs it)"
  exit 77
}

work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_xvfb WIDTHxHEIGHT: a display of its own, whichever number is free.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
}

start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
}
