#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own folder and runs each for a short while
# (ORVELII_FUZZ_SECONDS, 30 by default), several at once. Fails when a target finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ORVELII_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${ORVELII_FUZZ_SECONDS:-30}
jobs=$(nproc)

# Quiet unless something fails: then the build's own output says why.
log=$(mktemp)
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DORVELII_FUZZ=ON -DORVELII_BUILD_TESTS=OFF -DORVELII_BUILD_BENCH=OFF &&
       cmake --build "$build" -j "$jobs"; } >"$log" 2>&1; then
  echo "fuzz: the fuzz build failed:"
  grep -E 'error|Error' "$log" | head -n 40
  tail -n 20 "$log"
  rm -f "$log"
  exit 1
fi
rm -f "$log"
build=$(cd "$build" && pwd)  # each target runs in a folder of its own

targets=$(grep -v '^$' "$build/fuzz-targets.txt" || true)
[ -n "$targets" ] || { echo "fuzz: no targets"; exit 0; }

run_one() {
  local build=$1 seconds=$2 line=$3
  local target=${line%%|*} seeds=${line#*|}
  [ -n "$target" ] || return 0
  local work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus"
  work=$(cd "$work" && pwd)  # the target runs inside it
  local args=("$work/corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  if (cd "$work" && "../../$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=0 "${args[@]}" >"run.log" 2>&1); then
    echo "fuzz: $target ok ($seconds s)"
  else
    echo "fuzz: $target FAILED; last lines of $work/run.log:"
    tail -n 40 "$work/run.log"
    return 1
  fi
}
export -f run_one
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"

printf '%s\n' "$targets" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$build" "$seconds" {}
