#!/usr/bin/env bash
# Keystrokes as a person feels them, with the Groups panel hidden and shown, interleaved:
# runs the typing-latency tool (keys through a real X server, timed to the window's last
# damage) over the same keys, once with a settings folder that shows the panel and once with
# a fresh one, ROUNDS times. Take the slowest key of all rounds seriously, not one round's.
# Usage: bench/typing-groups.sh TYPING_LATENCY [PROGRAM] [ROUNDS] [PAGE]
#   TYPING_LATENCY  the measuring tool (typing-latency)
#   PROGRAM         the viewer (default build/app/tavro-proteomics)
#   ROUNDS          hidden/shown pairs (default 3)
#   PAGE            the panel's page: 0 enrichment (default), 1 measures by function
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tool="${1:?usage: bench/typing-groups.sh TYPING_LATENCY [PROGRAM] [ROUNDS] [PAGE]}"
program="${2:-$here/../build/app/tavro-proteomics}"
rounds="${3:-3}"
page="${4:-0}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The tool's own list: the search help's queries, then the short ones.
for q in 'GTPase' 'GTPase rho' 'GTPase /rho' 'GTPase /rho /ras' '"protein kinase C"' \
         'kinase | phosphatase' 'Lamin' '@Lamin' 'Lamin$' '@Lamin$' '"@p' 'P22752' \
         'kinase' 'myosin' 'ribosomal' 'G' 'm' 'k'; do
  echo "type $q"
  echo "clear"
done >"$work/keys.txt"

# A settings folder of a session that left the panel shown; written again for each run,
# as the program stores its own on the way out.
shown() {
  mkdir -p "$work/shown/Velmora"
  printf '[Main]\nGroupsPanel-Visible=1\nGroupsPanel-Page=%s\n' "$page" \
    >"$work/shown/Velmora/tavro-proteomics.conf"
}

for round in $(seq 1 "$rounds"); do
  echo "hidden, round $round: $("$tool" "$program" "$work/keys.txt" 1 | tail -n 1)"
  shown
  echo "shown,  round $round: $(TAVRO_ENV="XDG_CONFIG_HOME=$work/shown" "$tool" "$program" "$work/keys.txt" 1 | tail -n 1)"
done
