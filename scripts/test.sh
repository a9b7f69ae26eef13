#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs every test; the tsan preset builds and runs the advertising tests.
# Usage: scripts/test.sh [debug|asan|tsan]   (default: debug)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
# The preset sets these for ctest too; sourced here for anything else the run starts.
[ "$preset" = asan ] && . scripts/sanitizers.sh
scripts/deps.sh test
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
