#!/usr/bin/env bash
# Runs every test on a fresh Debian 12 machine: set-up, configure, build, ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${ORVELII_BUILD_DIR:-build}
jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/orvelii-ccache}

bash scripts/run-fuzzers.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
# A hung test fails after five minutes instead of holding the whole run.
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs"
