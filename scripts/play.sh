#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game (see `lanerunner --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release --target lanerunner
exec build/release/app/lanerunner "$@"
