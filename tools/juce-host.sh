#!/bin/bash
# Builds the independent VST 2 check host on JUCE's hosting code (kept
# beside this repository in ../shared/tools/juce-host) twice, into
# build/juce-host/80 and build/juce-host/128: as it comes, with the 80-byte
# pin record of the declarations many Linux hosts are built on, and with
# the published 128-byte record. The win64 tests run Kelvortan.dll in both.
# `tools/juce-host.sh win32` builds the 32-bit host (its README's "The
# 32-bit host") with the 80-byte record into build/juce-host32/80, for the
# win32 tests. Without that folder it says so and builds nothing.
# usage: tools/juce-host.sh [win64|win32]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SOURCE="${KV_JUCE_HOST_SOURCE:-$ROOT/../shared/tools/juce-host}"
ARCH="${1:-win64}"
case "$ARCH" in
  win64) OUT="$ROOT/build/juce-host"; RECORDS=(80 128); BITS=64 ;;
  win32) OUT="$ROOT/build/juce-host32"; RECORDS=(80); BITS=32 ;;
  *) echo "juce-host: win64 or win32, not $ARCH" >&2; exit 2 ;;
esac
if [ ! -x "$SOURCE/build.sh" ]; then
  echo "juce-host: no JUCE host sources at $SOURCE; the independent-host tests are not run"
  exit 0
fi
mkdir -p "$OUT"
for record in "${RECORDS[@]}"; do
  log="$OUT/build-$record.log"
  start=$(date +%s)
  if ! ARCH="$ARCH" BUILD="$OUT/$record" PIN_RECORD="$record" JOBS="${KV_JOBS:-$(nproc)}" "$SOURCE/build.sh" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "juce-host: building the $BITS-bit host with the $record-byte pin record failed (log: $log)" >&2
    exit 1
  fi
  echo "juce-host: the $BITS-bit host with the $record-byte pin record is ready ($(( $(date +%s) - start )) s)"
done
