#!/bin/bash
# Checks the layers (tools/check-layers.sh), then builds and runs every test:
# native under ASan/UBSan, win64 under Wine (our test host and the
# independent JUCE host), the win32 link check, and a short fuzzing run.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
tools/setup.sh
JOBS="$(nproc)"
FUZZ_SECONDS="${KV_FUZZ_SECONDS:-20}"

echo "== layers (includes)"
tools/check-layers.sh

echo "== native (ASan/UBSan)"
tools/build.sh native
ctest --test-dir build/native --output-on-failure -j"$JOBS"

echo "== win64 (wine64)"
# The independent JUCE host first: the win64 tests run the DLL in it.
tools/juce-host.sh
tools/build.sh win64
source tools/wine-session.sh build/win64
trap kv_wine_session_end EXIT
# Twice the cores: many of these wait on Wine and its display, not the CPU.
ctest --test-dir build/win64 --output-on-failure -j"$((JOBS * 2))"

echo "== win32 (build and link check)"
tools/build.sh win32
tools/check-win32.sh

echo "== fuzz (${FUZZ_SECONDS}s per target)"
tools/fuzz.sh "$FUZZ_SECONDS"
echo "== all tests passed"
