#!/usr/bin/env bash
# The committed assets are what their generators write: every program in tools/ (a .py file run as
# a script; the others are its modules) runs into a copy of assets/ of its own, and each file it
# adds or changes there is named with its generator. The fix is to run the generator and commit
# its output (or to mend the generator if it no longer writes what it should).
#   generated_assets_test.sh SOURCE_DIR
set -uo pipefail
src=${1:?usage: generated_assets_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No byte-code files in the source tree.
export PYTHONDONTWRITEBYTECODE=1

generators=()
for tool in "$src"/tools/*.py; do
  grep -q '^if __name__ == "__main__":' "$tool" && generators+=("$tool")
done
if [ ${#generators[@]} -eq 0 ]; then
  echo "no generators found in $src/tools" >&2
  exit 1
fi

failed=0
for tool in "${generators[@]}"; do
  name=tools/$(basename "$tool")
  copy=$work/$(basename "$tool" .py)
  cp -r "$src/assets" "$copy"
  if ! python3 "$tool" --assets "$copy" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "$name failed" >&2
    failed=1
    continue
  fi
  drift=()
  while IFS= read -r -d '' file; do
    rel=${file#"$copy"/}
    if [ ! -e "$src/assets/$rel" ]; then
      drift+=("assets/$rel (not committed)")
    elif ! cmp -s "$file" "$src/assets/$rel"; then
      drift+=("assets/$rel (differs)")
    fi
  done < <(find "$copy" -type f -print0 | sort -z)
  if [ ${#drift[@]} -gt 0 ]; then
    echo "$name writes other assets than the committed ones; run it and commit its output:" >&2
    printf '  %s\n' "${drift[@]}" >&2
    failed=1
  else
    echo "$name: its output is the committed one"
  fi
done
exit $failed
