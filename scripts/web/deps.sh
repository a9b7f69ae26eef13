#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, SDL2_mixer with Ogg Vorbis, Bullet, SQLite, Dear ImGui) from
# Debian's source packages with Debian's Emscripten, once, into a cache folder outside the clone.
#
# Usage: scripts/web/deps.sh        prints the folder the libraries are installed in (the prefix), building it
#                                   first if this set of versions has not been built yet
#
# The folder is $LANERUNNER_WEB_CACHE (default ~/.cache/lanerunner-web)/deps-KEY, where KEY is a hash of the
# source packages' versions, the compiler's version and this script, so a new version of any of them builds a new
# folder and an unchanged set is reused by every clone and every CI run on the machine. A build goes into a
# temporary folder that is renamed into place only once complete, so an interrupted build is never taken for one.
# Everything but the last line (the prefix) goes to standard error.
set -euo pipefail

cache="${LANERUNNER_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lanerunner-web}"
jobs="${LANERUNNER_WEB_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}"
packages=(libsdl2 libsdl2-mixer bullet sqlite3 imgui)
say() { echo "web deps: $*" >&2; }

# The version apt would fetch for each source package: the .dsc file named in its download list.
versions=""
for p in "${packages[@]}"; do
    dsc=$(apt-get source --print-uris -qq "$p" 2>/dev/null | grep -o "'[^']*\.dsc'" | head -n1 | tr -d "'" || true)
    if [ -z "$dsc" ]; then
        say "apt has no source package $p: source lines (deb-src) are missing; scripts/web.sh adds them as root"
        exit 1
    fi
    versions+="${dsc##*/} "
done
compiler=$(emcc --version 2>/dev/null | head -n1)
key=$(printf '%s\n%s\n' "$versions" "$compiler" | cat - "$0" | sha256sum | cut -c1-16)
prefix="$cache/deps-$key"
if [ -f "$prefix/complete" ]; then
    say "reusing $prefix"
    echo "$prefix"
    exit 0
fi

say "building into $prefix ($versions; $compiler)"
mkdir -p "$cache"
work=$(mktemp -d "$cache/build.XXXXXX")
stage="$work/prefix"
mkdir -p "$stage/lib/pkgconfig" "$stage/include" "$work/src"
start=$SECONDS

(cd "$work/src" && apt-get source -qq "${packages[@]}" >/dev/null 2>"$work/apt-source.log") || {
    cat "$work/apt-source.log" >&2
    exit 1
}
src() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }

# Release code for the browser; no threads (a plain static server sends no cross-origin isolation headers, and
# without them a page cannot share memory between workers). Each library logs to its own file in the work folder,
# which is kept when a step fails.
cmake_web() {
    local name=$1
    shift
    emcmake cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" -DBUILD_SHARED_LIBS=OFF \
        -S "$(src "$name")" -B "$work/b-$name" "$@" >"$work/$name.log" 2>&1 &&
        cmake --build "$work/b-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
        cmake --install "$work/b-$name" >>"$work/$name.log" 2>&1 || {
        tail -n 40 "$work/$name.log" >&2
        say "$name failed; its log: $work/$name.log"
        return 1
    }
}

# SDL2's configure step is most of the time (some 300 checks, each a run of the compiler), so the libraries that
# do not need SDL2 build beside it.
sdl_and_mixer() {
    say "SDL2"
    cmake_web libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF || return 1
    # Ogg Vorbis through the stb_vorbis decoder SDL2_mixer carries, so no libogg or libvorbis is needed; WAVE for
    # the effects. The other formats are left out: the game ships none, and each would add to the download.
    say "SDL2_mixer"
    cmake_web libsdl2-mixer -DSDL2_DIR="$stage/lib/cmake/SDL2" -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF
}
sdl_and_mixer &
sdl_job=$!

# Single precision, as Debian's libbullet-dev that the desktop build links; only the libraries.
say "Bullet"
cmake_web bullet -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON \
    -DUSE_GRAPHICAL_BENCHMARK=OFF
# The amalgamation is generated from the source tree by SQLite's own tools (built for this machine, run by tclsh),
# then compiled for the browser. Single-threaded: the profile's background checkpoints stay off.
say "SQLite"
sqlite=$(src sqlite3)
mkdir -p "$work/b-sqlite"
(cd "$work/b-sqlite" && CFLAGS="-O2" "$sqlite/configure" --disable-tcl >/dev/null 2>&1 &&
    make -j "$jobs" sqlite3.c >"$work/sqlite3.log" 2>&1) || { tail -n 40 "$work/sqlite3.log" >&2; exit 1; }
emcc -O2 -c "$work/b-sqlite/sqlite3.c" -o "$work/b-sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_OMIT_DEPRECATED
emar rcs "$stage/lib/libsqlite3.a" "$work/b-sqlite/sqlite3.o"
cp "$work/b-sqlite/sqlite3.h" "$sqlite/src/sqlite3ext.h" "$stage/include/" 2>/dev/null ||
    cp "$work/b-sqlite/sqlite3.h" "$stage/include/"

# Dear ImGui as Debian lays it out: headers in include/imgui, the library, imgui.pc; the SDL2 and OpenGL3 backends
# as sources (the game compiles them itself, for OpenGL ES 3).
say "Dear ImGui"
imgui=$(src imgui)
mkdir -p "$work/b-imgui" "$stage/include/imgui" "$stage/share/imgui/backends"
imgui_jobs=()
for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo; do
    em++ -O2 -c "$imgui/$f.cpp" -o "$work/b-imgui/$f.o" -I"$imgui" &
    imgui_jobs+=($!)
done
for j in "${imgui_jobs[@]}"; do wait "$j"; done
emar rcs "$stage/lib/libimgui.a" "$work/b-imgui"/*.o
cp "$imgui"/*.h "$stage/include/imgui/"
mkdir -p "$stage/include/imgui/backends"
cp "$imgui"/backends/imgui_impl_sdl.* "$imgui"/backends/imgui_impl_opengl3* "$stage/share/imgui/backends/"
cp "$imgui"/backends/imgui_impl_sdl.h "$imgui"/backends/imgui_impl_opengl3*.h "$stage/include/imgui/backends/"
imgui_version=$(basename "$imgui" | sed 's/^imgui-//; s/+.*//')
cat >"$stage/lib/pkgconfig/imgui.pc" <<EOF
prefix=$prefix
Name: imgui
Description: Dear ImGui, built for the browser
Version: $imgui_version
Cflags: -I\${prefix}/include/imgui
Libs: -L\${prefix}/lib -limgui
EOF

# OpenGL ES 3 is WebGL2 in the browser: Emscripten brings it, so its pkg-config entry only names the version.
cat >"$stage/lib/pkgconfig/glesv2.pc" <<EOF
Name: glesv2
Description: OpenGL ES 3 as WebGL2, from Emscripten
Version: 3.0
Cflags:
Libs:
EOF

# The header-only libraries the desktop build takes from Debian (GLM, nlohmann/json) are the same files here; they
# are linked in, not copied, with config files that point at this folder so no host path reaches the compiler.
mkdir -p "$stage/lib/cmake/glm" "$stage/lib/cmake/nlohmann_json"
ln -s /usr/include/glm "$stage/include/glm"
ln -s /usr/include/nlohmann "$stage/include/nlohmann"
cat >"$stage/lib/cmake/glm/glmConfig.cmake" <<EOF
if(NOT TARGET glm::glm)
    add_library(glm::glm INTERFACE IMPORTED)
    set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
EOF
cat >"$stage/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<EOF
if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
EOF

wait "$sdl_job" || exit 1

# The libraries' own CMake files name the folder they were installed in; point them at the final one.
grep -rlF "$stage" "$stage" 2>/dev/null | while read -r f; do sed -i "s|$stage|$prefix|g" "$f"; done
echo "$versions" >"$stage/versions"
touch "$stage/complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
rm -rf "$work"
say "built in $((SECONDS - start)) s"
echo "$prefix"
