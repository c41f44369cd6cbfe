#!/usr/bin/env bash
# Builds the fuzz targets (ASan + UBSan, libFuzzer), writes their seed corpora and runs
# them, all given targets in parallel.
#   Usage: scripts/fuzz.sh [replay] [all|text|zip|parse|query|idlist|settings ...] [seconds per target, default 600]
#   e.g.   scripts/fuzz.sh all 600      scripts/fuzz.sh zip query 120
#          scripts/fuzz.sh replay       (each input of the seeds and corpora once, no fuzzing)
# Corpora grow in build-fuzz/fuzz/corpus/<target>, crashes land in
# build-fuzz/fuzz/artifacts/<target>, logs in $FUZZ_LOG_DIR (default build-fuzz/fuzz/logs).
# Exits non-zero when a target found a crash, a hang or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(text zip parse query idlist settings)
targets=()
seconds=600
replay=0
for arg in "$@"; do
  case "$arg" in
    replay) replay=1 ;;
    all) targets+=("${all_targets[@]}") ;;
    text|zip|parse|query|idlist|settings) targets+=("$arg") ;;
    ''|*[!0-9]*) echo "unknown target: $arg (one of: all ${all_targets[*]})" >&2; exit 2 ;;
    *) seconds=$arg ;;
  esac
done
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

scripts/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_seeds "${targets[@]/#/fuzz_}"

fuzz=build-fuzz/fuzz
logs=${FUZZ_LOG_DIR:-$fuzz/logs}
mkdir -p "$logs"

if [ $replay -eq 1 ]; then
  status=0
  for t in "${targets[@]}"; do
    mkdir -p "$fuzz/corpus/$t"
    if "$fuzz/fuzz_$t" -runs=0 -rss_limit_mb=2048 -timeout=10 "$fuzz/seeds/$t" "$fuzz/corpus/$t" >"$logs/$t-replay.log" 2>&1; then
      echo "fuzz_$t: replayed $(find "$fuzz/seeds/$t" "$fuzz/corpus/$t" -type f | wc -l) inputs, ok"
    else
      echo "fuzz_$t: FAULT on replay, see $logs/$t-replay.log"; status=1
    fi
  done
  exit $status
fi

declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$fuzz/corpus/$t" "$fuzz/artifacts/$t"
  # Archives are kept small enough to mutate quickly; the real one is seeded cut to size
  # and, whole in its structure, as a slice of its stored bytes.
  extra=()
  [ "$t" = zip ] && extra=(-max_len=131072)
  [ -f "fuzz/$t.dict" ] && extra+=(-dict="fuzz/$t.dict")
  "$fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "${extra[@]}" \
    -artifact_prefix="$fuzz/artifacts/$t/" "$fuzz/corpus/$t" "$fuzz/seeds/$t" >"$logs/$t.log" 2>&1 &
  pids[$t]=$!
  echo "fuzz_$t: running for ${seconds}s, log $logs/$t.log"
done

status=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then result=ok; else result="FOUND A FAULT (see $fuzz/artifacts/$t)"; status=1; fi
  execs=$(grep -m1 '^stat::number_of_executed_units' "$logs/$t.log" | awk '{print $2}' || true)
  rate=$(grep -m1 '^stat::average_exec_per_sec' "$logs/$t.log" | awk '{print $2}' || true)
  last=$(grep -E '^#[0-9]+' "$logs/$t.log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  files=$(find "$fuzz/corpus/$t" -type f | wc -l)
  bytes=$(du -sb "$fuzz/corpus/$t" | cut -f1)
  echo "fuzz_$t: $result; executions ${execs:-?}, exec/s ${rate:-?}, ${last:-no coverage line}, corpus $files files / $bytes bytes"
done
exit $status
