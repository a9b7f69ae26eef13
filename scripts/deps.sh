#!/usr/bin/env bash
# Installs the Debian packages a build needs, if any are missing.
# Usage: scripts/deps.sh play|test|fuzz
# As root it runs apt-get itself; otherwise it prints the one apt-get line to run and exits with 1.
set -euo pipefail

build_pkgs=(g++ cmake ninja-build pkg-config
    libsdl2-dev libsdl2-mixer-dev libbullet-dev libgles-dev libegl-dev libimgui-dev
    nlohmann-json3-dev libglm-dev libsqlite3-dev libpng-dev fonts-dejavu-core
    libegl-mesa0 libgl1-mesa-dri)  # Mesa's EGL and its software renderer: offscreen drawing with no GPU or display
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format python3)
fuzz_pkgs=(clang libclang-rt-14-dev)  # libFuzzer and clang's sanitizer runtimes (scripts/fuzz.sh)

case "${1:-play}" in
    play) wanted=("${build_pkgs[@]}") ;;
    test) wanted=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
    fuzz) wanted=("${build_pkgs[@]}" "${test_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
    *) echo "usage: $0 play|test|fuzz" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Some packages are missing. Run this once, then try again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
