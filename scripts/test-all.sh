#!/usr/bin/env bash
# Runs every test on a fresh Debian 12 machine: set-up, configure, build, ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

# With ORVELII_PHASE_TIMES naming a file, each phase's wall time is added to it as "<seconds>
# <phase>" (scripts/time-test-all.sh prints them); the fuzz runner adds its own two.
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  [ -z "${ORVELII_PHASE_TIMES:-}" ] || echo "$((SECONDS - start)) $name" >>"$ORVELII_PHASE_TIMES"
}

phase set-up bash scripts/setup.sh
# The layout check first: it takes seconds, and a file laid out otherwise fails the run.
phase format bash scripts/check-format.sh

build=${ORVELII_BUILD_DIR:-build}
jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/orvelii-ccache}

bash scripts/run-fuzzers.sh

# The libraries (the program's and the tools' among them) compile in batches of a folder's files,
# as the test programs do: a build from scratch parses each header once per batch rather than
# once per file. A developer's own build (the default configure) compiles each library file
# alone, so that a change to one recompiles that file only.
configure_and_build() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVELII_BATCH_LIBRARIES=ON
  cmake --build "$build" -j "$jobs"
}
phase build configure_and_build
# A hung test fails after five minutes instead of holding the whole run. The networked tests'
# players (processes that play in real time) mostly wait: on fewer than four cores one test more
# than there are cores keeps the processors busy while they do.
test_jobs=$jobs
((jobs >= 4)) || test_jobs=$((jobs + 1))
phase tests ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$test_jobs"
