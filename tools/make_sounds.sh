#!/usr/bin/env bash
# Renders the game's music and sound effects from their text sources (tools/soundmaker/music/*.json and
# tools/soundmaker/effects.json) into assets/music/*.ogg and assets/sounds/*.ogg, and prints each clip's length,
# peak and loudness. The rendered files are committed: the game and its tests never need the synthesiser.
# Usage: tools/make_sounds.sh [--only NAME]   (installs what it needs with scripts/deps.sh sound)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" sound
cmake --preset play -S "$root" >/dev/null
cmake --build --preset play --target lr_soundmaker -j8 >/dev/null
"$root/build/play/tools/lr_soundmaker" "$@" "$root/tools/soundmaker" "$root/assets"
