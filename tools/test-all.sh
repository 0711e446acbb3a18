#!/bin/bash
# Checks the layers (tools/check-layers.sh), then builds and runs every test:
# native under ASan/UBSan, the threaded plug-in tests under ThreadSanitizer,
# win64 under Wine and win32 under 32-bit Wine (each in our test host and the
# independent JUCE host), and the repeatable fuzzing pass. Where no 32-bit
# program runs (tools/wine32.sh says why, in one line) win32 is built and
# link-checked only. The builds after the native one run one after another
# behind the test stages, at the lowest priority, so that they take only
# the time the tests leave idle (Wine's hosts and editor scripts mostly
# wait); each test stage waits for the build it needs. Each stage prints a
# timestamped line as it starts and ends; tools/ci-times.sh reads them back
# from the log.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
source tools/ci-stage.sh
JOBS="$(nproc)"
# Unset: the repeatable fuzzing pass; KV_FUZZ_SECONDS=n fuzzes n seconds a target.
FUZZ_SECONDS="${KV_FUZZ_SECONDS:-}"

kv_stage setup tools/setup.sh
mkdir -p build

echo "== layers (includes)"
kv_stage layers tools/check-layers.sh

echo "== native (ASan/UBSan)"
kv_stage "native build" tools/build.sh native

WIN32_RUNS=yes
tools/wine32.sh >/dev/null || WIN32_RUNS=no

# The builds behind the tests, in the order the tests need them. Each writes
# its output to build/<slug>-build.log and its exit code to build/ci-built/
# <slug>; the first that fails stops the others.
BUILT=build/ci-built
rm -rf "$BUILT"
mkdir -p "$BUILT"
kv_build() {  # <slug> <stage name> <command...>
  local slug="$1" name="$2" rc=0
  shift 2
  kv_stage_start "$name"
  "$@" >"build/$slug-build.log" 2>&1 || rc=$?
  [ "$rc" != 0 ] || kv_stage_end "$name"
  echo "$rc" >"$BUILT/$slug.part" && mv "$BUILT/$slug.part" "$BUILT/$slug"
  return "$rc"
}
# The 32-bit JUCE host, then the win32 tree (whose configure needs it).
win32_build() { tools/juce-host.sh win32 && tools/build.sh win32 && tools/check-win32.sh; }
builds() {
  renice -n 19 -p "$BASHPID" >/dev/null
  kv_build tsan "tsan build" tools/build.sh tsan
  # The win64 tree's configure fails without the independent JUCE host.
  kv_build juce "JUCE hosts" tools/juce-host.sh
  kv_build win64 "win64 build" tools/build.sh win64
  if [ "$WIN32_RUNS" = yes ]; then
    kv_build win32 "win32 build" win32_build
  else
    kv_build win32 win32 tools/check-win32.sh --build
  fi
  kv_build fuzz "fuzz build" tools/build.sh fuzz
}
( builds ) &
BUILDS_PID=$!
# kv_wait_built <slug>: waits for that build, shows its output, fails with it.
kv_wait_built() {
  while [ ! -e "$BUILT/$1" ]; do
    if ! kill -0 "$BUILDS_PID" 2>/dev/null && [ ! -e "$BUILT/$1" ]; then
      echo "== the builds stopped before $1" >&2
      exit 1
    fi
    sleep 1
  done
  cat "build/$1-build.log"
  local rc
  rc="$(cat "$BUILT/$1")"
  [ "$rc" = 0 ] || { echo "== failed: see the output above" >&2; exit "$rc"; }
}
# On the way out (a failed stage among them) the builds behind stop too.
kv_stop_tree() {  # <pid>: that process and all below it
  local child children
  children="$(cat /proc/"$1"/task/*/children 2>/dev/null || true)"
  kill "$1" 2>/dev/null || true
  for child in $children; do kv_stop_tree "$child"; done
}
WINE_SESSION=no
kv_on_exit() {
  [ "$WINE_SESSION" = no ] || kv_wine_session_end
  kv_stop_tree "$BUILDS_PID"
}
trap kv_on_exit EXIT

kv_stage "native tests" ctest --test-dir build/native --output-on-failure -j"$JOBS"

echo "== tsan (ThreadSanitizer: the plug-in tests that use several threads)"
kv_wait_built tsan
kv_stage "tsan tests" ctest --test-dir build/tsan --output-on-failure -R '^plugin_tests$'

echo "== win64 (wine64), win32 (32-bit Wine)"
kv_wait_built juce
kv_wait_built win64
kv_stage_start "win64 tests"
source tools/wine-session.sh build/win64
WINE_SESSION=yes
# Twice the cores: many of these wait on Wine and its display, not the CPU.
ctest --test-dir build/win64 --output-on-failure -j"$((JOBS * 2))"
kv_wine_session_end
WINE_SESSION=no
kv_stage_end "win64 tests"

kv_wait_built win32
if [ "$WIN32_RUNS" = yes ]; then
  echo "== win32 tests (32-bit Wine)"
  kv_stage_start "win32 tests"
  source tools/wine-session.sh build/win32
  WINE_SESSION=yes
  ctest --test-dir build/win32 --output-on-failure -j"$((JOBS * 2))"
  kv_wine_session_end
  WINE_SESSION=no
  kv_stage_end "win32 tests"
else
  echo "== win32: 32-bit tests not run: $(sed 's/^does not run: //' build/wine32.status); build and link check only"
fi

echo "== fuzz (${FUZZ_SECONDS:-fixed seed, bounded runs}${FUZZ_SECONDS:+s per target})"
kv_wait_built fuzz
kv_stage fuzz tools/fuzz.sh ${FUZZ_SECONDS:+"$FUZZ_SECONDS"}
echo "== all tests passed"
