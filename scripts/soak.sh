#!/usr/bin/env bash
# The long soak (tools/soak.py) on the sanitizer build: builds it, then plays GAME_SECONDS of game time (default an
# hour) through many killed and finished sessions on one profile, and checks the profile after each.
# Usage: scripts/soak.sh [GAME_SECONDS] [tools/soak.py options: --wall-seconds S, --seed N, --work DIR, --keep,
#        --kill-share F]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-3600}"
[ $# -gt 0 ] && shift
scripts/deps.sh test
. scripts/sanitizers.sh
cmake --preset asan >/dev/null
cmake --build --preset asan --target lanerunner
exec python3 tools/soak.py --game-seconds "$seconds" --binary build/asan/app/lanerunner "$@"
