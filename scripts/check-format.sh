#!/usr/bin/env bash
# Checks that every C++ source and header of ours is laid out as .clang-format says (clang-format's
# dry run, its findings as errors). The code outside ours (external/) keeps its own layout.
# With -i, lays the files out instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.c' '*.cc' ':!:external/**')
if [ "${1:-}" = "-i" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 40 clang-format -i
  exit 0
fi
findings=$(mktemp)
trap 'rm -f "$findings"' EXIT
if ! printf '%s\0' "${files[@]}" |
    xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run --Werror 2>"$findings"; then
  head -n 40 "$findings"
  echo "laid out otherwise than .clang-format says:" \
    "$(grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$findings" | cut -d: -f1 | sort -u | tr '\n' ' ')"
  echo "lay them out with: bash scripts/check-format.sh -i"
  exit 1
fi
echo "every C++ file is laid out as .clang-format says (${#files[@]} files)"
