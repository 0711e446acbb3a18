#!/bin/bash
# Checks the layers (tools/check-layers.sh), then builds and runs every test:
# native under ASan/UBSan, the threaded plug-in tests under ThreadSanitizer,
# win64 under Wine (our test host and the independent JUCE host), the win32
# link check, and the repeatable fuzzing pass. Each stage prints a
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

echo "== layers (includes)"
kv_stage layers tools/check-layers.sh

echo "== native (ASan/UBSan)"
kv_stage "native build" tools/build.sh native
kv_stage "native tests" ctest --test-dir build/native --output-on-failure -j"$JOBS"

echo "== tsan (ThreadSanitizer: the plug-in tests that use several threads)"
kv_stage "tsan build" tools/build.sh tsan
kv_stage "tsan tests" ctest --test-dir build/tsan --output-on-failure -R '^plugin_tests$'

echo "== win64 (wine64)"
# The independent JUCE host first: the win64 tests run the DLL in it.
kv_stage "JUCE hosts" tools/juce-host.sh
kv_stage "win64 build" tools/build.sh win64
kv_stage_start "win64 tests"
source tools/wine-session.sh build/win64
trap kv_wine_session_end EXIT
# Twice the cores: many of these wait on Wine and its display, not the CPU.
ctest --test-dir build/win64 --output-on-failure -j"$((JOBS * 2))"
kv_wine_session_end
trap - EXIT
kv_stage_end "win64 tests"

echo "== win32 (build and link check)"
kv_stage win32 tools/check-win32.sh --build

echo "== fuzz (${FUZZ_SECONDS:-fixed seed, bounded runs}${FUZZ_SECONDS:+s per target})"
kv_stage fuzz tools/fuzz.sh ${FUZZ_SECONDS:+"$FUZZ_SECONDS"}
echo "== all tests passed"
