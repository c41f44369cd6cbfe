#!/usr/bin/env bash
# The window's start as a person sees it: each program runs on a real X server (Xvfb) under a
# window manager (openbox) with a fresh settings folder, and xstart (bench/xstart.c) times,
# from just before the program is started, its first frame with rows and the answer to a key
# typed as soon as that frame is there. Several programs are run interleaved, so that a busy
# machine weighs on all of them alike.
#
#   bench/start-latency.sh [-n RUNS] PROGRAM...
#
# Prints one line per run and program, then per program the medians and the slowest:
#   PROGRAM  first M ms (slowest S)  ready M ms (slowest S)  key M ms (slowest S)
# For 10 or 100 times the records, build the programs over an archive made by
# bench/make-scaled-dataset.py (configure with -DTAVRO_DATASET_ZIP=...).
# Needs: xvfb openbox gcc libx11-dev libxtst-dev libxdamage-dev (Debian packages).
set -u
here=$(cd "$(dirname "$0")" && pwd)
runs=5
if [ "${1:-}" = "-n" ]; then
  runs=$2
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: start-latency.sh [-n RUNS] PROGRAM..."; exit 2; }
for tool in Xvfb openbox cc; do
  command -v "$tool" >/dev/null || { echo "start-latency: $tool is missing (apt-get install xvfb openbox gcc)"; exit 2; }
done
work=$(mktemp -d)
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
cc -O2 -o "$work/xstart" "$here/xstart.c" -lX11 -lXtst -lXdamage 2>"$work/cc.log" \
  || { echo "start-latency: cannot build xstart"; cat "$work/cc.log"; exit 2; }

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

for run in $(seq 1 "$runs"); do
  for prog in "$@"; do
    home=$work/home
    rm -rf "$home"
    mkdir -p "$home"
    line=$(XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb "$work/xstart" "$prog" 2>&1)
    echo "run $run  $prog  $line"
    echo "$prog $line" >>"$work/all.txt"
    sleep 0.3
  done
done

python3 - "$work/all.txt" "$@" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 7 and parts[1] == "first":
        rows.setdefault(parts[0], []).append((float(parts[2]), float(parts[4]), float(parts[6])))
for prog in sys.argv[2:]:
    got = rows.get(prog, [])
    if not got:
        print(f"{prog}  no run showed a frame")
        continue
    text = "  ".join(f"{name} {statistics.median(v[i] for v in got):.0f} ms (slowest {max(v[i] for v in got):.0f})"
                     for i, name in enumerate(("first", "ready", "key")))
    print(f"{prog}  {text}")
PY
