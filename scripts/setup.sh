#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and test (only what is missing).
set -euo pipefail
# clang and its runtime libraries (libFuzzer, the sanitizers): the clang build and the fuzz targets.
packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev libbullet-dev
          libsqlite3-dev nlohmann-json3-dev clang libclang-rt-14-dev
          # LLVM's linker: the build links with it when it is there.
          lld
          # Seeing and hearing it: GLES through EGL (Mesa's drivers, also the software one), the
          # window and sound, the fonts (text, display, icons), PNG pictures, the GL loader generator.
          libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libsdl2-mixer-dev libstb-dev
          # Replays written as videos (stuntgame replay --video): the FFmpeg libraries.
          libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
          fonts-dejavu-core fonts-roboto-unhinted fonts-font-awesome libpng-dev python3-glad
          # The layer graph picture of the README (tools/layer_graph.sh).
          graphviz
          # The window tests: a virtual X display, something to press its keys and something to
          # look at what the window shows.
          xvfb xauth xdotool x11-apps
          # The asset generators of tools/ (checked by a test) and the source format check.
          python3 clang-format-14
          # Keeps the builds' objects between test runs.
          ccache)
# --web: also what the browser build needs: Emscripten, Chromium for its browser test, Debian's
# source packages of the libraries (apt-get source: dpkg-dev and a deb-src entry), tclsh for
# SQLite's amalgamation, node and npm for the tests (puppeteer-core drives the system chromium).
web=0
[ "${1:-}" = "--web" ] && web=1
if [ "$web" = 1 ]; then
  packages+=(emscripten chromium dpkg-dev tcl binaryen)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
src_list=/etc/apt/sources.list.d/stuntgame-src.sources
if [ "$web" = 1 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "adding Debian's source packages to apt ($src_list)"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
    $sudo_cmd tee "$src_list" >/dev/null
  $sudo_cmd apt-get update -qq
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
