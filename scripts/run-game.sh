#!/usr/bin/env bash
# Sets up, builds the program and its data pack, and starts the game:
#   bash scripts/run-game.sh [Days=N] [Seed=n] [Campaign=name] [Load=savegame]
# Without a display (or with ORVELII_HEADLESS=1) it runs headless, two game days unless Days says
# otherwise, and prints a line per day; with one it opens a window, and closing it ends the game.
# Savegames and the log go to $ORVELII_USER_DIR, else ~/.local/share/orvelii.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${ORVELII_BUILD_DIR:-build}
jobs=${ORVELII_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/orvelii-ccache}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target OrvelII
exec "$build/OrvelII" "$@"
