#!/usr/bin/env bash
# Checks that every C++ file of src/, app/, tests/ and bench/ is laid out as clang-format 14 lays it
# out with the .clang-format at the top, and names the files that are not. The generated GL loader
# (a glad/ folder, with its own .clang-format) keeps the layout glad wrote.
# Fix what it names with:  clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
command -v "$format" >/dev/null || { echo "$format is missing (scripts/setup.sh installs it)" >&2; exit 1; }
mapfile -d '' files < <(find src app tests bench -name glad -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P 4 "$format" --dry-run --Werror 2>&1 || true)
mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "clang-format: ${#unformatted[@]} file(s) not laid out as .clang-format says:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "fix them with: $format -i ${unformatted[*]}" >&2
  exit 1
fi
if [ -n "$report" ]; then
  # Not a layout difference: clang-format itself failed (a bad .clang-format, an unreadable file).
  echo "$report" >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files formatted"
