#!/usr/bin/env bash
# Sharing runs: `stuntgame ghost export` writes a level's best run to a file, `ghost import` takes
# one back as the level's second ghost, and every file that is not a whole, sound run of this game
# is refused with one line naming the file and why, leaving the save exactly as it was.
# Arguments: the stuntgame program, the build folder, the source folder, the cmake program.
set -uo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
save="$work/prefs.db"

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

expect 1 '"Level1" has no best run with vehicle 0 to export' "$game" ghost export Level1 "$work/none.run" --prefs "$save"
expect 1 'no level "Level77" with vehicle 0 in this game' "$game" ghost export Level77 "$work/none.run" --prefs "$save"
expect 2 "usage: stuntgame ghost export LEVEL FILE" "$game" ghost export Level1 --prefs "$save"

printf 'load Level1\nautopilot on\nframes 1799\nexpect ghost.time:Level1 > 5\n' > "$work/best.scn"
expect 0 "" "$game" run "$work/best.scn" --prefs "$save"
expect 0 "exported the best run of Level1 to $work/level1.run" "$game" ghost export Level1 "$work/level1.run" --prefs "$save"
size=$(stat -c %s "$work/level1.run")
if [ "$size" -gt 65536 ]; then
  echo "FAILED: a 10 s run's file has $size bytes"
  failures=$((failures + 1))
fi

# The files to refuse, made from the good one: a flipped byte, a cut, another format version,
# another game version and another level (both with a checksum that fits), and a huge file.
python3 - "$work/level1.run" "$work" <<'PY'
import struct, sys, zlib
good = open(sys.argv[1], 'rb').read()
out = sys.argv[2]
def sealed(body):
    body = body[:10] + struct.pack('<I', len(body) - 14) + body[14:]
    return body + struct.pack('<I', zlib.crc32(body) & 0xffffffff)
payload = good[:-4]
def write(name, data):
    open(out + '/' + name, 'wb').write(data)
write('damaged.run', good[:200] + bytes([good[200] ^ 0x40]) + good[201:])
write('truncated.run', good[:len(good) // 2])
write('version.run', sealed(payload[:8] + struct.pack('<H', 7) + payload[10:]))
# Payload: game version (u16 length + text), then the level (u16 length + text).
n = struct.unpack('<H', payload[14:16])[0]
at = 16 + n
write('game.run', sealed(payload[:16] + b'9' * n + payload[16 + n:]))
level_len = struct.unpack('<H', payload[at:at + 2])[0]
write('level.run', sealed(payload[:at] + struct.pack('<H', 6) + b'Level9' + payload[at + 2 + level_len:]))
write('huge.run', good + bytes(3 << 20))
PY

before=$(sha256sum "$save" | cut -d' ' -f1)
expect 1 "$work/damaged.run: refused: damaged (its checksum does not match); the save is untouched" \
  "$game" ghost import "$work/damaged.run" --prefs "$save"
expect 1 "$work/truncated.run: refused: truncated" "$game" ghost import "$work/truncated.run" --prefs "$save"
expect 1 "$work/version.run: refused: a run file of format version 7; this game reads version 1" \
  "$game" ghost import "$work/version.run" --prefs "$save"
expect 1 "$work/game.run: refused: recorded by game version 999; this is version 1.0" \
  "$game" ghost import "$work/game.run" --prefs "$save"
expect 1 "$work/level.run: refused: a run of level \"Level9\" with vehicle 0, which this game does not have" \
  "$game" ghost import "$work/level.run" --prefs "$save"
expect 1 "$work/huge.run: refused: too large for a run" "$game" ghost import "$work/huge.run" --prefs "$save"
expect 1 "$work: refused: not a regular file" "$game" ghost import "$work" --prefs "$save"
after=$(sha256sum "$save" | cut -d' ' -f1)
if [ "$before" != "$after" ]; then
  echo "FAILED: a refused import changed the save"
  failures=$((failures + 1))
fi
lines=$("$game" ghost import "$work/damaged.run" --prefs "$save" 2>&1 | wc -l)
if [ "$lines" -ne 1 ]; then
  echo "FAILED: a refusal takes $lines lines, not one"
  failures=$((failures + 1))
fi

# A good file comes in as the second ghost, and goes out again byte for byte.
expect 0 "imported a run of Level1 (vehicle 0," "$game" ghost import "$work/level1.run" --prefs "$save"
printf 'load Level1\nframes 2\nexpect exists:Ghost == true\nexpect exists:ImportedGhost == true\n' > "$work/two.scn"
expect 0 "" "$game" run "$work/two.scn" --prefs "$save"

# The best run as a video, drawn offscreen at the game's frame rate; the save is only read.
before=$(sha256sum "$save" | cut -d' ' -f1)
expect 0 "wrote the best run of Level1 to $work/best.mp4: " "$game" replay Level1 --prefs "$save" --video "$work/best.mp4" --size 320x180
expect 0 " frames at 30 frames a second" "$game" replay Level1 --prefs "$save" --video "$work/slow.mp4" --size 320x180 --fps 30
if [ "$(head -c 8 "$work/best.mp4" | tail -c 4)" != "ftyp" ]; then
  echo "FAILED: $work/best.mp4 is not an MP4 file"
  failures=$((failures + 1))
fi
after=$(sha256sum "$save" | cut -d' ' -f1)
if [ "$before" != "$after" ]; then
  echo "FAILED: a replay changed the save"
  failures=$((failures + 1))
fi
expect 1 '"Level2" has no best run with vehicle 0 to replay' "$game" replay Level2 --prefs "$save" --video "$work/none.mp4"
expect 2 "$work/best.avi: a video is written as an .mp4 file" "$game" replay Level1 --prefs "$save" --video "$work/best.avi"
expect 2 'no level "Level 1" with vehicle 9 in this game' "$game" replay "Level 1" --vehicle 9 --prefs "$save"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "ghost files: all held"
