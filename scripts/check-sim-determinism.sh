#!/usr/bin/env bash
# Lockstep peers must compute the same bits: simulation code takes its elementary functions from
# services' dm:: (never <cmath>, whose results differ between CPUs) and its random numbers from
# the world's generator (never the C library's). Fails when a file under the simulation folders
# includes <cmath>/<math.h> or calls a transcendental function or rand.
#   check-sim-determinism.sh [folder...]   checks the folders (default: the simulation folders)
#   check-sim-determinism.sh --self-test   shows that every forbidden form is caught
set -euo pipefail
cd "$(dirname "$0")/.."

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](cmath|math\.h)[>"]'
funcs='sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|exp|exp2|expm1|log|log2|log10|log1p|pow|fmod|rand|srand|random'
# A plain or std::/:: qualified call, optionally in its float or long form; member calls (a.log(),
# p->exp()) and our own dm:: functions (capitalised) do not match.
call_pattern="(^|[^A-Za-z0-9_.>:])(std::|::)?(${funcs})[fl]?[[:space:]]*\\("

check() {
  local found=""
  for dir in "$@"; do
    [ -d "$dir" ] || continue
    local hits
    hits=$( { grep -rnE "$include_pattern" "$dir" --include='*.cpp' --include='*.h' || true
              grep -rnE "$call_pattern" "$dir" --include='*.cpp' --include='*.h' || true; } \
            | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
    [ -n "$hits" ] && found+="$hits"$'\n'
  done
  if [ -n "$found" ]; then
    echo "Simulation code uses <cmath>, a transcendental function or rand (use services::dm:: and the world's generator):"
    printf '%s' "$found"
    return 1
  fi
  return 0
}

if [ "${1:-}" = "--self-test" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  bad=('#include <cmath>' '#include <math.h>' 'float a = sin(x);' 'double b = std::cos(x);'
       'float c = sqrtf(x) + tanf(y);' 'float d = ::atan2(y, x);' 'float e = expf(x);'
       'double f = log(x);' 'double g = pow(x, 2.0);' 'double h = fmod(x, y);' 'int i = rand();'
       'int j = std::rand() % 6;' '  return acos(x);')
  good=('float a = dm::Sin(x);' 'float b = services::dm::Pow(x, y);' 'log.Write(x);'
        'object->exp(1);' '// cos(x) in a comment' 'int catalog(int);'
        'int n = m_Random.Rand(6);' 'float s = std::sqrt(x);')
  failures=0
  for line in "${bad[@]}"; do
    rm -rf "$tmp"/*; printf '%s\n' "$line" > "$tmp/a.cpp"
    if check "$tmp" > /dev/null; then echo "not caught: $line"; failures=1; fi
  done
  for line in "${good[@]}"; do
    rm -rf "$tmp"/*; printf '%s\n' "$line" > "$tmp/a.cpp"
    if ! check "$tmp" > /dev/null; then echo "wrongly caught: $line"; failures=1; fi
  done
  [ $failures -eq 0 ] && echo "every forbidden form is caught, and only those"
  exit $failures
fi

if [ $# -eq 0 ]; then
  set -- base/libraries/playcore/SourceCode/Simulation base/libraries/playcore/SourceCode/AI \
         base/libraries/playcore/SourceCode/pathfinding
fi
check "$@"
echo "simulation folders: no <cmath>, transcendental function or rand"
