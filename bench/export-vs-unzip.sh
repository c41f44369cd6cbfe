#!/usr/bin/env bash
# Exporting every record with every field, as whole processes, against unzip printing the
# data set's text: tavro-query --format tsv|csv|json --raw --fields all '' and
# unzip -p of the same archive, all in one hyperfine run, so that a busy machine weighs on
# each alike. Runs in the project's folder (paths are taken from there) after a build;
# hyperfine prints each command's ratio to the fastest.
#
#   bench/export-vs-unzip.sh [TAVRO_QUERY] [hyperfine options...]
#
# Needs: hyperfine unzip (scripts/install-deps.sh --bench).
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
query=${1:-build/cli/tavro-query}
[ $# -ge 1 ] && shift
archive=${TAVRO_DATASET_ZIP:-../shared/data/TavroDataSet.zip}
cd "$root" || exit 2
for tool in hyperfine unzip; do
  command -v "$tool" >/dev/null || { echo "export-vs-unzip: $tool is missing (scripts/install-deps.sh --bench)"; exit 2; }
done
[ -x "$query" ] || { echo "export-vs-unzip: no $query (build first)"; exit 2; }
[ -f "$archive" ] || { echo "export-vs-unzip: no $archive"; exit 2; }
exec hyperfine -N --warmup 3 "$@" \
  "unzip -p $archive" \
  "$query --format tsv --raw --fields all ''" \
  "$query --format csv --raw --fields all ''" \
  "$query --format json --raw --fields all ''"
