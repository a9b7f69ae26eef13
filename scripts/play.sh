#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game (see `lanerunner --help`).
# The build runs in the repository; the game starts in the directory this was run in, so that paths among the
# arguments (--screenshot here.png, --events, --replay, --profile-dir) are the caller's.
set -euo pipefail
here="$PWD"
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
scripts/deps.sh play
# The play preset builds the game alone (no tests or benchmarks), so the play packages are all it needs. The build's
# output goes to a log and is shown only when the build fails.
log=build/play-build.log
mkdir -p build
[ -x build/play/app/lanerunner ] || echo "Building Lane Runner (the first build takes a few minutes)..." >&2
if ! { cmake --preset play && cmake --build --preset play --target lanerunner; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "The build failed; its whole output is in $log" >&2
    exit 1
fi
cd "$here"
exec "$repo/build/play/app/lanerunner" "$@"
