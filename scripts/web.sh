#!/usr/bin/env bash
# The game in a browser: builds its libraries from Debian's sources (once, into a cache outside the
# clone: scripts/web_deps.sh), then the game with Emscripten at -O3 (its Release build) into
# build-web/: the page's folder build-web/page (index.html, the program's JS, wasm and worker, the
# packaged assets), and the command line and the unit tests as wasm programs for node.
#   scripts/web.sh                 build
#   scripts/web.sh --serve [PORT]  build, then serve the page on localhost:PORT (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
serve=0
port=8080
if [ "${1:-}" = "--serve" ]; then
  serve=1
  [ -n "${2:-}" ] && port=$2
elif [ $# -gt 0 ]; then
  echo "usage: scripts/web.sh [--serve [PORT]]" >&2
  exit 2
fi
scripts/setup.sh --web
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
prefix=$(scripts/web_deps.sh | tail -1)
# The browser test's driver (web/test): puppeteer-core from npm, at the locked version, driving
# the system chromium; it never downloads a browser of its own.
if [ ! -d web/test/node_modules/puppeteer-core ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix web/test --no-audit --no-fund >/dev/null
fi
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
# ccache keeps the game's objects for the next build of a fresh clone; em++ is a wrapper, so the
# compiler ccache checks is Emscripten's and clang's versions.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CCACHE_COMPILERCHECK="string:$(emcc --version | head -1) $(clang++-14 --version 2>/dev/null | head -1)"
  export CCACHE_COMPILERCHECK
fi
# node 20's fetch makes Emscripten 3.1.6's loader take the browser's path for the wasm file.
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DSG_WEB_PREFIX="$prefix" -DSG_BENCH=OFF -DSG_WERROR=ON \
  -DSG_SANITIZE=OFF -DSG_FUZZ=OFF "${launcher[@]}" "-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch" \
  >/dev/null
cmake --build build-web -j"$jobs" --target stuntgame stuntgame_tests stuntgame_web
echo "web: the page is in build-web/page"
if [ "$serve" = 1 ]; then
  exec python3 web/serve.py build-web/page "$port"
fi
