#!/usr/bin/env bash
# Runs the README's test command (scripts/test-all.sh) as it stands and then prints the wall time
# of each of its phases: set-up, format check, fuzz build, fuzz run, build (configure and compile),
# tests.
# Exits with the test command's status; a phase that failed has no line.
#   bash scripts/time-test-all.sh                      # this machine's cores
#   taskset -c 0,1 bash scripts/time-test-all.sh       # as on a 2-core machine
# A cold run is a fresh clone with an empty compiler cache of its own:
#   CCACHE_DIR=/tmp/cc-empty bash scripts/time-test-all.sh
set -uo pipefail
cd "$(dirname "$0")/.."

times=$(mktemp)
trap 'rm -f "$times"' EXIT
start=$SECONDS
ORVELII_PHASE_TIMES=$times bash scripts/test-all.sh "$@"
status=$?
total=$((SECONDS - start))

echo "Phase times (wall clock, $(nproc) cores, status $status):"
while read -r seconds name; do
  printf '  %-11s %6d s  %3d min %02d s\n' "$name" "$seconds" $((seconds / 60)) $((seconds % 60))
done <"$times"
printf '  %-11s %6d s  %3d min %02d s\n' total "$total" $((total / 60)) $((total % 60))
exit "$status"
