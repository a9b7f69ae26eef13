#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game (see `lanerunner --help`).
# The build runs in the repository; the game starts in the directory this was run in, so that paths among the
# arguments (--screenshot here.png, --events, --replay, --profile-dir) are the caller's.
set -euo pipefail
here="$PWD"
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
scripts/deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release --target lanerunner
cd "$here"
exec "$repo/build/release/app/lanerunner" "$@"
