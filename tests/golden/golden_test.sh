#!/usr/bin/env bash
# Runs one golden script and compares every picture it took with its golden:
#   golden_test.sh STUNTGAME GOLDEN_COMPARE SCRIPT.scn WORK_DIR
# The pictures are drawn into WORK_DIR (kept, to look at when one differs); every picture the
# script names must have been drawn, and every one drawn must match the committed one beside the
# script.
set -uo pipefail
game=$1
compare=$2
script=$3
work=$4
dir=$(cd "$(dirname "$script")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2
"$game" run "$dir/$(basename "$script")" --memory >"$work/run.log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  echo "the golden script failed (exit $status):" >&2
  tail -5 "$work/run.log" >&2
  exit 1
fi
mapfile -t named < <(awk '$1 == "snapshot" { print $2 }' "$dir/$(basename "$script")")
[ "${#named[@]}" -gt 0 ] || { echo "$script takes no pictures" >&2; exit 1; }
for p in "${named[@]}"; do
  [ -s "$work/$p" ] || { echo "golden $p: not drawn by $script" >&2; exit 1; }
done
exec "$compare" "$dir" "${named[@]/#/$work/}"
