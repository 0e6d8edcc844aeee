#!/usr/bin/env bash
# Draws the golden pictures (every tests/golden/*.scn, each in its own folder), which are also the
# README's pictures, anew, with the game built in build/:
#   tools/make_pictures.sh [BUILD_DIR]
# Look at what changed before committing it: a golden is what the tests hold the screens to.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
game="$build/stuntgame"
[ -x "$game" ] || { echo "no $game: build first" >&2; exit 2; }
for script in "$top"/tests/golden/*.scn; do
  echo "goldens of $(basename "$script")"
  (cd "$top/tests/golden" && "$game" run "$script" --memory >/dev/null 2>&1)
done
