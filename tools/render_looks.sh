#!/bin/sh
# Draws the power-up looks in the game scene offscreen into a folder of PNGs (default build/looks), at a phone's
# portrait size: each pickup ahead of the runner, the runner with each power-up's prop and effect, the coin burst,
# the pickup banner of each kind, and the guard close behind and dropping back. Needs the debug build (cmake
# --preset debug && cmake --build build/debug), or LR_BUILD naming another build folder.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$here/build/looks"}
tool="${LR_BUILD:-$here/build/debug}/tools/lr_lookshots"
[ -x "$tool" ] || { echo "render_looks: build first: cmake --build build/debug --target lr_lookshots" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy
"$tool" "$out" 540x960
echo "render_looks: pictures in $out"
