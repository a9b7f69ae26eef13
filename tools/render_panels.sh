#!/bin/sh
# Draws every screen of the game's interface offscreen into a folder of PNGs (default build/panels), one per screen,
# at two phone portrait sizes (540x960 and the layout's own 1080x1920), at a desktop window's size, and at
# 540x960 with the larger text and controls of the settings panel. Needs the debug build (cmake --preset debug && cmake
# --build build/debug).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$here/build/panels"}
tool="$here/build/debug/tools/lr_panelshots"
[ -x "$tool" ] || { echo "render_panels: build first: cmake --build build/debug --target lr_panelshots" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy
"$tool" "$out/phone" 540x960
"$tool" "$out/phone-1080" 1080x1920
"$tool" "$out/desktop" 1280x800
"$tool" "$out/phone-large" 540x960 large
echo "render_panels: pictures in $out"
