#!/usr/bin/env bash
# stuntgame as a user and a packager meet it: exit codes and messages for bad arguments, another
# asset folder, and an installed tree that is moved and still finds its own assets.
# Arguments: the stuntgame program, the build folder, the source folder, the cmake program.
set -uo pipefail
game=$1 build=$2 cmake=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect CODE TEXT COMMAND...: the command exits with CODE and its output contains TEXT.
expect() {
  local code=$1 text=$2
  shift 2
  local out
  out=$("$@" 2>&1)
  local got=$?
  if [ "$got" -ne "$code" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAILED: $* -> exit $got (wanted $code), output:"
    echo "$out" | head -5
    echo "  (wanted it to contain: $text)"
    failures=$((failures + 1))
  fi
}

printf 'start\nexpect scene == Splash\n' > "$work/start.scn"

# A folder reads as an empty script on Linux: it must not pass as one in which everything held.
expect 2 "$work: cannot read the script (it is a folder)" "$game" run "$work" --memory
expect 2 "cannot read the script (No such file or directory)" "$game" run "$work/none.scn" --memory

# Frame rates from 1 to 1000 only; 1e-20 used to hang the first frame for ever.
for fps in 0 1e-20 0.99 1001 -5; do
  expect 2 "must be from 1 to 1000 frames a second, not $fps" "$game" run "$work/start.scn" --memory --fps "$fps"
done
expect 2 'malformed frame rate "sixty"' "$game" run "$work/start.scn" --memory --fps sixty
expect 2 'malformed frame rate "1e999"' "$game" run "$work/start.scn" --memory --fps 1e999
expect 0 "" "$game" run "$work/start.scn" --memory --fps 1
expect 0 "" "$game" run "$work/start.scn" --memory --fps 1000

# `play` with no display to open a window on stops at once with exit 2, rather than running
# unseen until killed.
expect 2 "no display to open a window on" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
  timeout 20 "$game" play --memory

# Output is line-buffered: a demo's first line is there while it still runs.
( "$game" demo --memory >"$work/demo.out" 2>&1 & echo $! >"$work/demo.pid" )
for _ in $(seq 1 100); do
  [ -s "$work/demo.out" ] && break
  sleep 0.1
done
kill "$(cat "$work/demo.pid")" 2>/dev/null
[ -s "$work/demo.out" ] || { echo "FAILED: the demo printed nothing within 10 s through a pipe"; failures=$((failures + 1)); }

# A save path that is not a regular file is refused and left alone.
mkdir "$work/save-folder"
touch "$work/save-folder/keep"
expect 2 "$work/save-folder is a folder, not a preferences file" "$game" run "$work/start.scn" --prefs "$work/save-folder"
[ -f "$work/save-folder/keep" ] || { echo "FAILED: the folder given as --prefs was changed"; failures=$((failures + 1)); }

# --assets plays another asset folder.
mkdir -p "$work/mod/scenes" "$work/mod/audio" "$work/mod/templates"
echo '["Tiny"]' > "$work/mod/scenes/scene_list.json"
echo '{"objects": [{"name": "Only"}]}' > "$work/mod/scenes/Tiny.json"
echo '{}' > "$work/mod/audio/clips.json"
printf 'start\nexpect scene == Tiny\nexpect active:Only == true\n' > "$work/tiny.scn"
expect 0 "" "$game" run "$work/tiny.scn" --memory --assets "$work/mod"
expect 2 "$work/nowhere: no such asset folder" "$game" run "$work/tiny.scn" --memory --assets "$work/nowhere"

# An install, moved elsewhere, plays its own assets (here with the levels in another order).
"$cmake" --install "$build" --prefix "$work/first" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }
mv "$work/first" "$work/moved"
assets="$work/moved/share/stuntgame/assets"
[ -f "$assets/templates/StuntCar.json" ] || { echo "FAILED: the templates were not installed"; failures=$((failures + 1)); }
echo '["Level2", "Level1", "Level3"]' > "$assets/scenes/scene_list.json"
printf 'start\nexpect scene == Level2\n' > "$work/installed.scn"
expect 0 "" env -C / "$work/moved/bin/stuntgame" run "$work/installed.scn" --memory

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
