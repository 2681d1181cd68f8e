#!/usr/bin/env bash
# Fails when the game framework calls the C library's rand, srand or random: presentation
# randomness comes from services' cl_LocalRand, the simulation's only from the world's generator.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='(^|[^A-Za-z0-9_.>])(std::|::)?(rand|srand|random)[[:space:]]*\('
found=$(grep -rnE "$pattern" base/libraries/playcore base/libraries/_h/playcore --include='*.cpp' --include='*.h' \
  | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
if [ -n "$found" ]; then
  echo "The C library's rand, srand or random is called here (use services::cl_LocalRand):"
  echo "$found"
  exit 1
fi
echo "playcore: no call of the C library's rand, srand or random"
