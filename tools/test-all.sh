#!/bin/bash
# Checks the layers (tools/check-layers.sh), then builds and runs every test:
# native under ASan/UBSan, the threaded plug-in tests under ThreadSanitizer,
# win64 under Wine and win32 under 32-bit Wine (each in our test host and the
# independent JUCE host), and the repeatable fuzzing pass. Where no 32-bit
# program runs (tools/wine32.sh says why, in one line) win32 is built and
# link-checked only. Each stage prints a timestamped line as it starts and
# ends; tools/ci-times.sh reads them back from the log.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
source tools/ci-stage.sh
JOBS="$(nproc)"
# Unset: the repeatable fuzzing pass; KV_FUZZ_SECONDS=n fuzzes n seconds a target.
FUZZ_SECONDS="${KV_FUZZ_SECONDS:-}"

kv_stage setup tools/setup.sh
mkdir -p build

# kv_stage_behind <name> <log> <command...>: a stage run in the background,
# its output in the log (shown by kv_stage_join); sets KV_BEHIND_PID.
kv_stage_behind() {
  local name="$1" log="$2"
  shift 2
  ( kv_stage_start "$name"; "$@" >"$log" 2>&1; kv_stage_end "$name" ) &
  KV_BEHIND_PID=$!
}
# kv_stage_join <pid> <log>: waits for it, shows its output, fails with it.
kv_stage_join() {
  local rc=0
  wait "$1" || rc=$?
  cat "$2"
  [ "$rc" = 0 ] || { echo "== failed: see the output above" >&2; exit "$rc"; }
}

echo "== layers (includes)"
kv_stage layers tools/check-layers.sh

echo "== native (ASan/UBSan)"
kv_stage "native build" tools/build.sh native
# The independent JUCE host builds from here until the win64 tree is
# configured (its configure fails without the host): beside the test stages
# it takes the time they leave idle.
kv_stage_behind "JUCE hosts" build/juce-hosts.log tools/juce-host.sh
JUCE_HOSTS_PID=$KV_BEHIND_PID
kv_stage "native tests" ctest --test-dir build/native --output-on-failure -j"$JOBS"

echo "== tsan (ThreadSanitizer: the plug-in tests that use several threads)"
kv_stage "tsan build" tools/build.sh tsan
kv_stage "tsan tests" ctest --test-dir build/tsan --output-on-failure -R '^plugin_tests$'

echo "== win64 (wine64), win32 (32-bit Wine)"
kv_stage_join "$JUCE_HOSTS_PID" build/juce-hosts.log
kv_stage "win64 build" tools/build.sh win64
WIN32_RUNS=yes
tools/wine32.sh >/dev/null || WIN32_RUNS=no

# The 32-bit JUCE host and then the win32 tree (whose configure needs the
# host) build while the win64 tests mostly wait on Wine. The win32 tests run
# by themselves, after the fuzzing pass: beside it, on two cores, Wine's
# hosts and editor scripts ran up to forty times slower.
win32_build() { tools/juce-host.sh win32 && tools/build.sh win32 && tools/check-win32.sh; }
win32_tests() (
  source tools/wine-session.sh build/win32
  trap kv_wine_session_end EXIT
  ctest --test-dir build/win32 --output-on-failure -j"$((JOBS * 2))"
)
if [ "$WIN32_RUNS" = yes ]; then
  kv_stage_behind "win32 build" build/win32-build.log win32_build
  WIN32_BUILD_PID=$KV_BEHIND_PID
fi

kv_stage_start "win64 tests"
source tools/wine-session.sh build/win64
trap kv_wine_session_end EXIT
# Twice the cores: many of these wait on Wine and its display, not the CPU.
ctest --test-dir build/win64 --output-on-failure -j"$((JOBS * 2))"
kv_wine_session_end
trap - EXIT
kv_stage_end "win64 tests"

if [ "$WIN32_RUNS" = yes ]; then
  kv_stage_join "$WIN32_BUILD_PID" build/win32-build.log
else
  echo "== win32: 32-bit tests not run: $(sed 's/^does not run: //' build/wine32.status); build and link check only"
  kv_stage win32 tools/check-win32.sh --build
fi

echo "== fuzz (${FUZZ_SECONDS:-fixed seed, bounded runs}${FUZZ_SECONDS:+s per target})"
kv_stage fuzz tools/fuzz.sh ${FUZZ_SECONDS:+"$FUZZ_SECONDS"}
if [ "$WIN32_RUNS" = yes ]; then
  echo "== win32 tests (32-bit Wine)"
  kv_stage "win32 tests" win32_tests
fi
echo "== all tests passed"
