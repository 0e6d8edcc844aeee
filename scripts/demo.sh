#!/usr/bin/env bash
# Installs what is missing, builds, and plays the headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSG_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target stuntgame
./build/stuntgame demo "$@"
