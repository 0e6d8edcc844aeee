#!/usr/bin/env bash
# Builds the browser build's libraries from Debian's own source packages (apt-get source) with
# Emscripten, into a cache outside the clone that later runs reuse: Bullet (LinearMath, collision,
# dynamics), the SQLite amalgamation, zlib and libpng, SDL2 and SDL2_mixer (WAV only: the game's
# clips are WAV), googletest, and the header-only JSON and font libraries of the desktop build.
# Every library is built with the code-generation flags of the game (threads, exceptions),
# which the game's build reads back from the prefix (flags.txt).
#   scripts/web_deps.sh      prints the cache's install prefix on its last line
# STUNTGAME_WEB_CACHE chooses the cache (default ~/.cache/stuntgame-web).
set -euo pipefail
cache=${STUNTGAME_WEB_CACHE:-$HOME/.cache/stuntgame-web}
# The flags every library shares with the game. Objects built with other flags do not mix (JS
# exceptions and wasm exceptions do not link together), so each set of flags and each compiler
# has a prefix and build folder of its own, and a change builds a fresh set beside the old one.
# No flag that changes floating point results: the game's runs must match the native ones.
# Exceptions are wasm's own (-fwasm-exceptions): with Emscripten's JavaScript exceptions every call
# that may throw leaves wasm through an invoke_ wrapper, and the stunt drive's frame in chromium
# took a median 8.3 to 9.1 ms against 5.9 to 6.0 ms with wasm's (web_bench, side by side). Debian's clang 14 and Emscripten 3.1.6 disagree on where a landing pad hands its
# catch clauses to the personality routine in a threaded program, so that no typed catch clause
# matched; the game's build links its own hand-over, which agrees with the compiler
# (web/wasm_landing_pad.cpp). C++ libraries built here with typed catch clauses (googletest) use it.
codegen="-pthread -fwasm-exceptions -ffp-contract=off"
opt="-O3"
flags="$opt $codegen"
flags_id=$(echo "$flags $(emcc --version | head -1)" | md5sum | cut -c1-12)
# The CMake builds take the optimisation through their Release flags, which their configure
# checks leave out: a check linked at -O3 takes three times as long.
cmake_c_flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS=$codegen" "-DCMAKE_C_FLAGS_RELEASE=$opt -DNDEBUG")
cmake_cxx_flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=$codegen" "-DCMAKE_CXX_FLAGS_RELEASE=$opt -DNDEBUG")
src=$cache/src
prefix=$cache/$flags_id/prefix
build=$cache/$flags_id/build
mkdir -p "$prefix/include" "$prefix/lib" "$src" "$build"
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
# Debian's Emscripten finds its JavaScript tools (acorn) through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
log=$cache/$flags_id/build.log
: >"$log"

# fetch PACKAGE: the unpacked Debian source tree of PACKAGE (with Debian's patches), once.
fetch() {
  local pkg=$1 dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "${pkg}-[0-9]*" 2>/dev/null | head -1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -qq "$pkg" >>"$log" 2>&1) || {
      echo "web_deps: apt-get source $pkg failed (is a deb-src entry configured? scripts/setup.sh --web adds one)" >&2
      tail -5 "$log" >&2
      exit 1
    }
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "${pkg}-[0-9]*" | head -1)
  fi
  echo "$dir"
}

# done_already NAME: true when NAME was built from this source with these flags.
stamp() { echo "$build/$1.$flags_id.done"; }
done_already() { [ -f "$(stamp "$1")" ]; }
mark_done() { touch "$(stamp "$1")"; }

# compile_lib NAME SRCDIR CFLAGS FILE...: compiles FILEs (relative to SRCDIR) in parallel into
# lib/libNAME.a.
compile_lib() {
  local name=$1 dir=$2 cflags=$3
  shift 3
  local out=$build/$name
  rm -rf "$out"
  mkdir -p "$out"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'f={}; o="$0/$(echo "$f" | tr / _).o"; case "$f" in *.cpp) c=em++;; *) c=emcc;; esac; cd "$1" && $c $2 $3 -c "$f" -o "$o"' \
    "$out" "$dir" "$flags" "$cflags" >>"$log" 2>&1 || {
    echo "web_deps: compiling $name failed; see $log" >&2
    exit 1
  }
  rm -f "$prefix/lib/lib$name.a"
  emar rcs "$prefix/lib/lib$name.a" "$out"/*.o
}

start=$(date +%s)
if ! done_already bullet; then
  echo "web_deps: Bullet" >&2
  dir=$(fetch bullet)
  mapfile -t files < <(cd "$dir/src" && find LinearMath BulletCollision BulletDynamics -name '*.cpp' | sort)
  compile_lib bullet "$dir/src" "-I$dir/src -w" "${files[@]}"
  (cd "$dir/src" && find LinearMath BulletCollision BulletDynamics -name '*.h' -exec cp --parents {} "$prefix/include/" \;
   cp btBulletCollisionCommon.h btBulletDynamicsCommon.h "$prefix/include/")
  mark_done bullet
fi

if ! done_already sqlite; then
  echo "web_deps: SQLite" >&2
  dir=$(fetch sqlite3)
  # The amalgamation is generated from the source tree by its own native build (tclsh).
  rm -rf "$build/sqlite-gen" && mkdir -p "$build/sqlite-gen"
  (cd "$build/sqlite-gen" && "$dir/configure" >>"$log" 2>&1 && make sqlite3.c >>"$log" 2>&1) || {
    echo "web_deps: generating the SQLite amalgamation failed; see $log" >&2
    exit 1
  }
  cp "$build/sqlite-gen/sqlite3.h" "$prefix/include/"
  compile_lib sqlite3 "$build/sqlite-gen" "-DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -w" sqlite3.c
  mark_done sqlite
fi

if ! done_already png; then
  echo "web_deps: zlib and libpng" >&2
  dir=$(fetch zlib)
  mapfile -t files < <(cd "$dir" && ls adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
    infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)
  compile_lib z "$dir" "-DHAVE_UNISTD_H -w" "${files[@]}"
  cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
  dir=$(fetch libpng1.6)
  cp "$dir/scripts/pnglibconf.h.prebuilt" "$dir/pnglibconf.h"
  mapfile -t files < <(cd "$dir" && ls png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c \
    pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
  compile_lib png "$dir" "-I$prefix/include -DPNG_ARM_NEON_OPT=0 -w" "${files[@]}"
  cp "$dir/png.h" "$dir/pngconf.h" "$dir/pnglibconf.h" "$prefix/include/"
  mark_done png
fi

if ! done_already sdl2; then
  echo "web_deps: SDL2 and SDL2_mixer" >&2
  dir=$(fetch libsdl2)
  rm -rf "$build/sdl2"
  emcmake cmake -S "$dir" -B "$build/sdl2" "${cmake_c_flags[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON -DSDL_THREADS=ON \
    >>"$log" 2>&1
  cmake --build "$build/sdl2" -j"$jobs" >>"$log" 2>&1
  cmake --install "$build/sdl2" >>"$log" 2>&1
  dir=$(fetch libsdl2-mixer)
  rm -rf "$build/sdl2_mixer"
  emcmake cmake -S "$dir" -B "$build/sdl2_mixer" "${cmake_c_flags[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_INSTALL=ON \
    >>"$log" 2>&1
  cmake --build "$build/sdl2_mixer" -j"$jobs" >>"$log" 2>&1
  cmake --install "$build/sdl2_mixer" >>"$log" 2>&1
  mark_done sdl2
fi

if ! done_already gtest; then
  echo "web_deps: googletest" >&2
  dir=$(fetch googletest)
  rm -rf "$build/gtest"
  emcmake cmake -S "$dir" -B "$build/gtest" "${cmake_cxx_flags[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >>"$log" 2>&1
  cmake --build "$build/gtest" -j"$jobs" >>"$log" 2>&1
  cmake --install "$build/gtest" >>"$log" 2>&1
  mark_done gtest
fi

# Header-only libraries come from the desktop build's own Debian packages.
mkdir -p "$prefix/include/nlohmann"
cp -r /usr/include/nlohmann/. "$prefix/include/nlohmann/"
cp /usr/include/stb/stb_truetype.h "$prefix/include/"
# The game takes the code-generation flags; its optimisation is its own build type's.
echo "$codegen" >"$prefix/flags.txt"
end=$(date +%s)
echo "web_deps: libraries ready in $((end - start)) s" >&2
echo "$prefix"
