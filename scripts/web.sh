#!/usr/bin/env bash
# The game in a browser: builds the WebAssembly + WebGL2 build and serves it on 127.0.0.1 (docs/web.md).
#
# Usage: scripts/web.sh [PORT]     build, then serve at http://127.0.0.1:PORT/ (default 8080) until Ctrl+C
#        scripts/web.sh build      build only, into build/web/app
#        scripts/web.sh test       build, then play it in headless Chromium (tests/web)
#
# The first run installs the Debian packages it needs (as root; otherwise it prints the apt-get line) and builds
# the libraries from Debian's source packages into a cache folder outside the clone (scripts/web/deps.sh), which
# later runs and other clones reuse.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=serve
port=8080
case "${1:-}" in
    build | test) mode=$1 ;;
    "") ;;
    *[!0-9]*) echo "usage: $0 [PORT] | build | test" >&2; exit 2 ;;
    *) port=$1 ;;
esac

scripts/deps.sh "$([ "$mode" = test ] && echo webtest || echo web)"

# Debian's emcc runs its JavaScript tools with the node on PATH; a node that is not Debian's finds their modules
# only through NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
LR_WEB_DEPS=$(scripts/web/deps.sh)
export LR_WEB_DEPS
cmake --preset web >/dev/null
cmake --build --preset web

site=build/web/app
size() {
    awk -v name="$1" -v raw="$(stat -c %s "$site/$1")" -v packed="$(gzip -9c "$site/$1" | wc -c)" \
        'BEGIN { printf "%s %.2f MB (%.2f MB compressed)\n", name, raw / 1e6, packed / 1e6 }'
}
echo "built $site:"
for f in lanerunner.wasm lanerunner.data lanerunner.js; do echo "  $(size "$f")"; done

case "$mode" in
    build) ;;
    test)
        cd tests/web
        npm ci --no-audit --no-fund --loglevel=error
        npm test
        ;;
    serve) exec node web/serve.mjs "$site" "$port" ;;
esac
