#!/usr/bin/env bash
# Installs the Debian packages a build needs, if any are missing, and brings back the ImGui backend sources where
# the system left them out of libimgui-dev.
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

# The ImGui backend sources the SDL backend compiles (platform/sdl/CMakeLists.txt) come with libimgui-dev under
# /usr/share/doc. Images that drop /usr/share/doc on install (a dpkg path-exclude, as slim containers have) lose them;
# an include for that one folder, given to dpkg on the command line, wins over the exclusion.
imgui_backends=/usr/share/doc/libimgui-dev/examples/backends
imgui_include="Dpkg::Options::=--path-include=/usr/share/doc/libimgui-dev/*"
docs_excluded() {
    grep -hsq '^[[:space:]]*path-exclude[[:space:]=]*/usr/share/doc' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*
}

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

install_opts=(-y)
shown_opts="-y"
if [[ " ${missing[*]} " == *" libimgui-dev "* ]] && docs_excluded; then
    install_opts+=(-o "$imgui_include")
    shown_opts+=" -o '$imgui_include'"
fi

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Some packages are missing. Run this once, then try again:" >&2
        echo "  sudo apt-get update && sudo apt-get install $shown_opts ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -qq --no-install-recommends "${install_opts[@]}" "${missing[@]}"
fi

if [ ! -f "$imgui_backends/imgui_impl_opengl3.cpp" ] || [ ! -f "$imgui_backends/imgui_impl_sdl.cpp" ]; then
    echo "libimgui-dev is installed without the ImGui backend sources in $imgui_backends" >&2
    echo "(this system leaves /usr/share/doc out when it installs packages)." >&2
    if [ "$(id -u)" -ne 0 ]; then
        echo "Run this once to bring them back, then try again:" >&2
        echo "  sudo apt-get update && sudo apt-get install --reinstall -y -o '$imgui_include' libimgui-dev" >&2
        exit 1
    fi
    echo "Installing libimgui-dev again with that folder kept."
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -qq --no-install-recommends --reinstall -y -o "$imgui_include" libimgui-dev
fi
