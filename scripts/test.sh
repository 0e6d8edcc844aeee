#!/usr/bin/env bash
# Installs what is missing, checks the source layout (scripts/check_format.sh), builds, and runs
# every test (unit tests, scenario scripts, the command line and an install): once in a normal
# build, once under AddressSanitizer + UndefinedBehaviorSanitizer, and once with clang under both
# sanitizers, where each libFuzzer target then fuzzes its parser for 30 s from the committed seed
# corpus; then the browser build's unit tests and scenario scripts as wasm under node and its page
# in headless chromium; last, the toast and rewarded-video tests, whose toasts cross to Android's
# UI thread, under ThreadSanitizer.
# Warnings are errors in every build. Every option is given, so a build folder left by another
# script (demo.sh leaves the benchmarks off) cannot change what is built here.
#   scripts/test.sh            everything
#   scripts/test.sh --no-web   everything but the browser build
set -euo pipefail
cd "$(dirname "$0")/.."
run_web=1
for arg in "$@"; do
  case "$arg" in
    --no-web) run_web=0 ;;
    *) echo "usage: scripts/test.sh [--no-web]" >&2; exit 2 ;;
  esac
done
if [ "$run_web" = 1 ]; then scripts/setup.sh --web; else scripts/setup.sh; fi
# The source layout first: it takes a second and names the files to reformat.
scripts/check_format.sh
# The window tests run on a virtual X display of their own, on a free display number.
xvfb_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$xvfb_log" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; rm -f "$xvfb_log"' EXIT
for _ in $(seq 1 100); do
  [ -s "$xvfb_log" ] && break
  sleep 0.1
done
[ -s "$xvfb_log" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$xvfb_log")"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# ccache keeps every build's objects for the next run, also of a fresh clone in the same place:
# a second run compiles only what changed.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
sanitizer_env=(ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp")

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSG_BENCH=ON -DSG_WERROR=ON -DSG_SANITIZE=OFF -DSG_FUZZ=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSG_BENCH=OFF -DSG_WERROR=ON -DSG_SANITIZE=ON -DSG_FUZZ=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build-asan -j"$jobs"
env "${sanitizer_env[@]}" ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The browser build (scripts/web.sh): the unit tests and every scenario script as wasm under node,
# and the page in headless chromium. Its libraries are built from Debian's sources once, into a
# cache outside the clone (~/.cache/stuntgame-web) that later runs reuse.
if [ "$run_web" = 1 ]; then
  web_start=$(date +%s)
  scripts/web.sh
  ctest --test-dir build-web --output-on-failure -j"$jobs"
  echo "web: built and tested in $(($(date +%s) - web_start)) s"
fi

# clang: the game and the fuzz targets only (the unit tests ran twice above).
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSG_BENCH=OFF -DSG_WERROR=ON \
  -DSG_SANITIZE=ON -DSG_FUZZ=ON "${launcher[@]}" >/dev/null
targets=(scenario scene prefs_file)
cmake --build build-fuzz -j"$jobs" --target stuntgame "${targets[@]/#/fuzz_}"
work=build-fuzz/fuzz-runs
rm -rf "$work"
for target in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  mkdir -p "$work/$target"
  if ! env "${sanitizer_env[@]}" "build-fuzz/fuzz_$target" -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$target-" "$work/$target" "tests/fuzz/corpus/$target" >"$work/$target.log" 2>&1; then
    tail -n 40 "$work/$target.log"
    echo "fuzz_$target found a fault; the input is in $work (add it to tests/fuzz/regressions/$target)" >&2
    exit 1
  fi
  echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$target.log"), no fault"
done

# ThreadSanitizer: only the program of the toast and rewarded-video tests.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DSG_BENCH=OFF -DSG_WERROR=ON -DSG_SANITIZE=OFF -DSG_FUZZ=OFF \
  -DSG_TSAN=ON "${launcher[@]}" >/dev/null
cmake --build build-tsan -j"$jobs" --target stuntgame_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/stuntgame_thread_tests
