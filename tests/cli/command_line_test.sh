#!/usr/bin/env bash
# stuntgame as a user and a packager meet it: exit codes and messages for bad arguments, another
# asset folder, and an installed tree that is moved and still finds its own assets.
# Arguments: the stuntgame program, the build folder, the source folder, the cmake program.
set -uo pipefail
game=$1 build=$2 source=$3 cmake=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect CODE TEXT COMMAND...: the command exits with CODE and its output contains TEXT.
# The output stays in $out for further checks.
out=""
expect() {
  local code=$1 text=$2
  shift 2
  out=$("$@" 2>&1)
  local got=$?
  if [ "$got" -ne "$code" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAILED: $* -> exit $got (wanted $code), output:"
    echo "$out" | head -5
    echo "  (wanted it to contain: $text)"
    failures=$((failures + 1))
  fi
}

# one_line WHAT: the last command's output was a single line.
one_line() {
  if [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ]; then
    echo "FAILED: $1 printed more than one line:"
    echo "$out" | head -5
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

# The demo's autopilots finish at both ends of the frame rates the demo takes, and it refuses the
# rest at once, before it opens the save.
expect 0 "race levels finished: 5 of 5" "$game" demo --memory --fps 20
[[ "$out" == *"levels finished: 3 of 3"* ]] || { echo "FAILED: the demo at 20 fps: $out" | tail -3; failures=$((failures + 1)); }
expect 0 "race levels finished: 5 of 5" "$game" demo --memory --fps 240
[[ "$out" == *"levels finished: 3 of 3"* ]] || { echo "FAILED: the demo at 240 fps: $out" | tail -3; failures=$((failures + 1)); }
for fps in 1 2 5 19.9 241 500 1000; do
  expect 2 "stuntgame demo: --fps: the demo's autopilots drive at 20 to 240 frames a second, not $fps (run and" \
    "$game" demo --prefs "$work/demo-save.db" --fps "$fps"
  one_line "the demo at $fps fps"
done
[ ! -e "$work/demo-save.db" ] || { echo "FAILED: a refused demo made a save"; failures=$((failures + 1)); }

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

# Asset files that are not regular files are refused at once with the file named: a FIFO used to
# hang the game for ever, a link to /dev/zero to fill its memory. (timeout: so that a hang fails.)
for kind in fifo zero; do
  cp -r "$work/mod" "$work/$kind"
done
rm "$work/fifo/scenes/scene_list.json"
mkfifo "$work/fifo/scenes/scene_list.json"
expect 2 "$work/fifo/scenes/scene_list.json: cannot read the scene list (it is a FIFO, not a regular file)" \
  timeout 20 "$game" run "$work/tiny.scn" --memory --assets "$work/fifo"
one_line "a FIFO as the scene list"
ln -sf /dev/zero "$work/zero/audio/clips.json"
expect 2 "$work/zero/audio/clips.json: cannot read the file (it is a device, not a regular file)" \
  timeout 20 "$game" run "$work/tiny.scn" --memory --assets "$work/zero"
one_line "a link to /dev/zero as the clip list"
rm "$work/fifo/scenes/scene_list.json" "$work/fifo/scenes/Tiny.json"
cp "$work/mod/scenes/scene_list.json" "$work/fifo/scenes/scene_list.json"
mkfifo "$work/fifo/scenes/Tiny.json"
expect 2 "$work/fifo/scenes/Tiny.json: cannot read the scene file (it is a FIFO, not a regular file)" \
  timeout 20 "$game" run "$work/tiny.scn" --memory --assets "$work/fifo"
# The demo reaches the level through its menus and stops there with the same line.
cp -r "$source/assets" "$work/fifo-level"
rm "$work/fifo-level/scenes/Level1.json"
mkfifo "$work/fifo-level/scenes/Level1.json"
expect 2 "stuntgame demo: $work/fifo-level/scenes/Level1.json: cannot read the scene file (it is a FIFO" \
  timeout 60 "$game" demo --memory --assets "$work/fifo-level"

# An install, moved elsewhere, plays its own assets (here with the levels in another order).
"$cmake" --install "$build" --prefix "$work/first" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }
mv "$work/first" "$work/moved"
assets="$work/moved/share/stuntgame/assets"
[ -f "$assets/templates/StuntCar.json" ] || { echo "FAILED: the templates were not installed"; failures=$((failures + 1)); }
echo '["Level2", "Level1", "Level3"]' > "$assets/scenes/scene_list.json"
printf 'start\nexpect scene == Level2\n' > "$work/installed.scn"
expect 0 "" env -C / "$work/moved/bin/stuntgame" run "$work/installed.scn" --memory

# An installed tree without its assets stops and says where it looked; it never plays the clone's.
rm -rf "$work/moved/share"
expect 2 "$work/moved/share/stuntgame/assets: no such asset folder" env -C / "$work/moved/bin/stuntgame" run "$work/start.scn" --memory
one_line "an install without its assets"
expect 2 "$work/moved/share/stuntgame/assets: no such asset folder" env -C / "$work/moved/bin/stuntgame" demo --memory
# So does the program copied out of the build folder on its own; --assets still plays a folder.
mkdir -p "$work/lone/bin"
cp "$game" "$work/lone/bin/stuntgame"
expect 2 "$work/lone/share/stuntgame/assets: no such asset folder" "$work/lone/bin/stuntgame" run "$work/start.scn" --memory
expect 0 "" "$work/lone/bin/stuntgame" run "$work/tiny.scn" --memory --assets "$work/mod"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
