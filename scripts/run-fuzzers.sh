#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own folder and runs each for a short while,
# several at once. The whole run is bounded (ORVELII_FUZZ_TOTAL_SECONDS of wall time, 240 by
# default), shared out among the targets by the cores there are: each is given that share, at
# least 1 s and at most ORVELII_FUZZ_SECONDS (30 by default), so more targets or fewer cores
# shorten each target's run instead of lengthening CI. libFuzzer counts whole seconds and stops
# once more than the given time has passed, so a target given N s runs about N + 1 s after its
# start: about 130 targets on 8 cores are given 15 s each. On fewer than four cores the bound is
# 120 s by default, which gives each target the floor, about 2 s: a contributor's small machine
# replays every target's whole corpus (libFuzzer replays it before it looks at the time) and
# fuzzes it briefly, while the long search is CI's, whose corpus grows from run to run. Fails when
# a target finds a crash, and then shows the sanitizer's report with its stack and the reproducer
# file's name.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ORVELII_FUZZ_BUILD_DIR:-build-fuzz}
max_seconds=${ORVELII_FUZZ_SECONDS:-30}
jobs=$(nproc)
default_total=240
((jobs >= 4)) || default_total=120
total_seconds=${ORVELII_FUZZ_TOTAL_SECONDS:-$default_total}

# With ORVELII_PHASE_TIMES naming a file, the build's and the run's wall times are added to it
# (scripts/time-test-all.sh prints them).
phase_start=$SECONDS
phase_done() {
  [ -z "${ORVELII_PHASE_TIMES:-}" ] || echo "$((SECONDS - phase_start)) $1" >>"$ORVELII_PHASE_TIMES"
  phase_start=$SECONDS
}

# Quiet unless something fails: then the build's own output says why. Only the fuzz targets and
# what they link are built: the program, the tools and the data pack they make are the unit
# tests' build's, and instrumented here they would only cost time.
log=$(mktemp)
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DORVELII_FUZZ=ON -DORVELII_BUILD_TESTS=OFF -DORVELII_BUILD_BENCH=OFF &&
       cmake --build "$build" -j "$jobs" --target fuzz_gate_check \
         $(cut -d'|' -f1 "$build/fuzz-targets.txt"); } >"$log" 2>&1; then
  echo "fuzz: the fuzz build failed:"
  grep -E 'error|Error' "$log" | head -n 40
  tail -n 20 "$log"
  rm -f "$log"
  exit 1
fi
rm -f "$log"
phase_done "fuzz build"
trap 'phase_done "fuzz run"' EXIT
build=$(cd "$build" && pwd)  # each target runs in a folder of its own

# What a failed run left: the sanitizer's or libFuzzer's report with the stack, and the
# reproducer that replays it (`<target> <file>`).
show_finding() {
  local work=$1
  local report
  report=$(sed -n '/==[0-9]*==\(ERROR\|WARNING\)\|runtime error:\|deadly signal\|ERROR: libFuzzer/,$p' \
             "$work/run.log" | grep -v '^MS:\|^base64:\|^0x' | head -n 80)
  if [ -n "$report" ]; then
    printf '%s\n' "$report"
  else
    tail -n 40 "$work/run.log"
  fi
  local unit
  unit=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$work/run.log" | tail -n 1)
  if [ -n "$unit" ]; then
    (cd "$work" && echo "fuzz: reproducer: $(realpath "$unit")")
  else
    echo "fuzz: no reproducer was written"
  fi
}
export -f show_finding

# The gate itself: a target that faults on purpose must end in libFuzzer's report, a stack and
# a reproducer, not in some other crash handler's quiet exit.
gate="$build/fuzz-work/gate"
rm -rf "$gate" && mkdir -p "$gate/seeds"
printf 'fault' >"$gate/seeds/fault"
(cd "$gate" && "$build/fuzz_gate_check" -runs=100 seeds >run.log 2>&1) || true
if ! grep -q 'Test unit written to' "$gate/run.log" || ! grep -q '#0 ' "$gate/run.log"; then
  echo "fuzz: a crash in a fuzz target is not reported with its stack and reproducer:"
  tail -n 40 "$gate/run.log"
  exit 1
fi

targets=$(grep -v '^$' "$build/fuzz-targets.txt" || true)
[ -n "$targets" ] || { echo "fuzz: no targets"; exit 0; }
count=$(printf '%s\n' "$targets" | wc -l)
seconds=$((total_seconds * jobs / count))
((seconds <= max_seconds)) || seconds=$max_seconds
((seconds >= 1)) || seconds=1
echo "fuzz: $count targets, $seconds s each (-max_total_time), $jobs at once"

run_one() {
  local build=$1 seconds=$2 line=$3
  local target=${line%%|*} seeds=${line#*|}
  [ -n "$target" ] || return 0
  local work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus"
  work=$(cd "$work" && pwd)  # the target runs inside it
  local args=()
  # Flags of the target's own, such as a larger -max_len where its format needs big inputs.
  [ -f "$seeds.options" ] && mapfile -t args < <(grep -v '^\s*\(#\|$\)' "$seeds.options")
  args+=("$work/corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  if (cd "$work" && "../../$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=0 "${args[@]}" >"run.log" 2>&1); then
    echo "fuzz: $target ok ($seconds s)"
  else
    echo "fuzz: $target FAILED ($work/run.log):"
    show_finding "$work"
    return 1
  fi
}
export -f run_one
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
# Undefined behaviour comes with its stack, like every other finding.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

printf '%s\n' "$targets" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$build" "$seconds" {}
