#!/bin/bash
# Configures and builds one tree: native (sanitizers on), win64, win32, fuzz,
# bench, or tsan (ThreadSanitizer: only the test programs that drive the
# plug-in from several threads); all of it, or only the named targets (and
# what they need).
# usage: tools/build.sh <native|win64|win32|fuzz|bench|tsan> [target...] [extra cmake args, each starting with -]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
KIND="${1:?native, win64, win32, fuzz, bench or tsan}"
shift || true
BUILD="$ROOT/build/$KIND"
JOBS="${KV_JOBS:-$(nproc)}"
ARGS=(-G Ninja -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
DEFAULT_TARGETS=()
WINDOWS_FLAGS=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
case "$KIND" in
  # The sanitizer trees at -O1 with line tables: what the sanitizers advise,
  # reports still name functions and lines, and less than half the compile
  # time of -O2 with full debug information.
  native) ARGS+=(-DKV_SANITIZE=ON "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                 "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG") ;;
  bench)  ARGS+=(-DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON) ;;
  # The Windows trees at -O2 with line tables: the DLL's separate symbol
  # file still names functions and lines, at three quarters of the compile
  # time of full debug information.
  # The Windows trees run the DLL in the independent JUCE host unless the
  # arguments say -DKV_JUCE_HOST=OFF (tools/demo.sh does): set each time, so
  # that a tree configured without it once has it again.
  win64)  ARGS+=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" -DKV_JUCE_HOST=ON "${WINDOWS_FLAGS[@]}") ;;
  win32)  ARGS+=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DKV_NO_RUN=OFF -DKV_JUCE_HOST=ON
                 "${WINDOWS_FLAGS[@]}") ;;
  # The fuzz tree without optimisation, with line tables: findings still
  # name lines, and its compile takes under half the time of -O1 (the
  # repeatable pass runs a fixed number of inputs, in about a minute more).
  fuzz)   ARGS+=(-DKV_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG"
                 "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG") ;;
  tsan)   ARGS+=(-DKV_TSAN=ON "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                 "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
          DEFAULT_TARGETS=(plugin_tests) ;;
  *) echo "unknown build kind $KIND" >&2; exit 2 ;;
esac
TARGETS=()
for arg in "$@"; do
  case "$arg" in
    -*) ARGS+=("$arg") ;;
    *) TARGETS+=("$arg") ;;
  esac
done
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=("${DEFAULT_TARGETS[@]}")
# Only the configure's errors are shown (on standard error): a missing JUCE
# host build, for one, stops the build here.
cmake "${ARGS[@]}" >/dev/null
if [ ${#TARGETS[@]} -gt 0 ]; then
  cmake --build "$BUILD" -j"$JOBS" --target "${TARGETS[@]}"
else
  cmake --build "$BUILD" -j"$JOBS"
fi
