#!/usr/bin/env bash
# The game in a real window under X (scripts/test.sh starts Xvfb): the window opens, a click on a
# button's rectangle presses it, Escape is the back key, the arrow keys drive the car, and the
# screenshot key writes the window's picture.
#   window_test.sh STUNTGAME CASE      CASE: opens | click | pause | escape | drive | screenshot | redraw | replay
set -uo pipefail
game=$1
case_name=$2
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "no X display or no xdotool: run scripts/test.sh, which starts Xvfb" >&2
  exit 77
fi
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- game output:" >&2
  cat "$work/out" >&2
  exit 1
}

start() {
  "$game" play --memory --report --screenshots "$work/shots" "$@" >"$work/out" 2>&1 &
  pid=$!
  wid=""
  for _ in $(seq 1 100); do
    wid=$(xdotool search --name "^Stunt Game$" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its window opened"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window named Stunt Game"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  sleep 0.5
}

# Closing the window ends the game, which then reports where it ended up.
finish() {
  kill -TERM "$pid"
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the game did not end when its window was closed"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "the game exited with status $status"
}

report() { awk -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print }' "$work/out" | tail -1; }

# Where widgets are: the layout of a headless run of the same scene (from the bottom left).
# rects SCRIPT-LINES... prints one "x0 y0 x1 y1" per `print rect:NAME` of the script.
rects() {
  printf '%s\n' "$@" >"$work/rects.scn"
  "$game" run "$work/rects.scn" --memory | grep -E '^-?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+$'
}
# Clicks the middle of a rectangle of a 720-pixel-high window.
click_rect() {
  read -r x0 y0 x1 y1 <<<"$1"
  xdotool mousemove --window "$wid" $(((x0 + x1) / 2)) $((720 - (y0 + y1) / 2)) click 1
  sleep 0.5
}
has_word() { [[ " $1 " == *" $2 "* ]]; }

# A first start of the main menu: the daily bonus is taken (day3), then BUTTON is clicked.
menu_then() {
  # The rectangles once the daily bonus has risen and the menu has slid into place.
  mapfile -t at < <(rects "load Mainmenu" "frames 60" "print rect:day3" "click day3" "frames 60" "print rect:$1")
  [ "${#at[@]}" -eq 2 ] || fail "no rectangles for day3 and $1: ${at[*]}"
  start --scene Mainmenu
  # Give the daily bonus time to rise and the menu to slide in (slow builds draw fewer frames).
  sleep 1.5
  click_rect "${at[0]}"
  sleep 1
  click_rect "${at[1]}"
}

case "$case_name" in
  opens)
    start --scene Level1 --size 800x450
    geometry=$(xdotool getwindowgeometry "$wid")
    echo "$geometry" | grep -q "800x450" || fail "window geometry: $geometry"
    finish
    [ "$(report scene)" = "Level1" ] || fail "scene $(report scene)"
    ;;
  click)
    # "Play" moves the menu on to the player garage.
    menu_then Play
    finish
    [ "$(report screen)" = "playerSelectionMenu" ] || fail "the menu did not move on: screen $(report screen)"
    has_word "$(report shown)" PlayerSelection || fail "no player garage: $(report shown)"
    ;;
  pause)
    start --scene Level1
    # The pause button's rectangle, top right of a 1280x720 screen.
    click_rect "$(rects "load Level1" "print rect:Pause")"
    finish
    [ "$(report timescale)" = "0" ] || fail "not paused after the click: timescale $(report timescale)"
    ;;
  escape)
    # The back key in the showroom garage of the main menu: back to the menu.
    menu_then Showroom
    xdotool key Escape
    sleep 0.5
    finish
    has_word "$(report opened)" ShowroomGarage || fail "the showroom never opened: $(report opened)"
    has_word "$(report shown)" ShowroomGarage && fail "Escape left the showroom open: $(report shown)"
    has_word "$(report shown)" MainMenu || fail "not back on the main menu: $(report shown)"
    # In a level, the back key pauses.
    start --scene Level1
    xdotool key Escape
    sleep 0.5
    finish
    [ "$(report timescale)" = "0" ] || fail "Escape did not pause the level: timescale $(report timescale)"
    ;;
  drive)
    start --scene Level1
    # Held a full second: a loaded machine draws few frames in a shorter press.
    xdotool keydown Left
    sleep 1.0
    xdotool keyup Left
    sleep 1.0
    finish
    read -r x y z <<<"$(report player)"
    awk -v x="$x" -v z="$z" 'BEGIN { exit !(x < -0.5 && z > 2) }' || fail "the car did not go left: $x $y $z"
    ;;
  screenshot)
    start --scene Level1
    xdotool key g
    sleep 1
    finish
    shot="$work/shots/ScreenShot-1280X720-0size_1_.png"
    [ -s "$shot" ] || fail "no screenshot $shot: $(ls "$work/shots" 2>&1)"
    # Width and height, big-endian, in the PNG header: 1280 and 720.
    size=$(head -c 24 "$shot" | tail -c 8 | od -An -tu1 | tr -s ' ')
    [ "$size" = " 0 0 5 0 0 0 2 208" ] || fail "the screenshot is not 1280x720: $size"
    # The key's resolution request resized the window.
    [ "$(report window)" = "640x1136" ] || fail "the window is $(report window), not 640x1136"
    ;;
  redraw)
    # After the screenshot key's own resolution request the window goes on showing the game:
    # the race clock moves between two looks at it.
    command -v xwd >/dev/null || { echo "no xwd (x11-apps)" >&2; exit 77; }
    start --scene Level1
    xdotool key g
    sleep 1.5
    xwd -silent -id "$wid" >"$work/a.xwd" || fail "xwd cannot read the window"
    sleep 1
    xwd -silent -id "$wid" >"$work/b.xwd"
    cmp -s "$work/a.xwd" "$work/b.xwd" && fail "the window shows the same picture for a second after the resize"
    finish
    [ "$(report window)" = "640x1136" ] || fail "the window is $(report window), not 640x1136"
    ;;
  replay)
    # A level's best run played back in the window, to its end; the window closes by itself.
    pid=""
    printf 'load Level1\nautopilot on\nframes 1799\nexpect ghost.time:Level1 > 5\n' >"$work/best.scn"
    "$game" run "$work/best.scn" --prefs "$work/prefs.db" >"$work/out" 2>&1 || fail "no best run to replay"
    timeout 50 "$game" replay Level1 --prefs "$work/prefs.db" >"$work/out" 2>&1
    status=$?
    [ "$status" -eq 0 ] || fail "the replay exited with status $status"
    grep -q "replaying the best run of Level1" "$work/out" || fail "the replay did not say what it plays"
    ;;
  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok: $case_name"
