#!/bin/bash
# Builds the independent VST 2 check host on JUCE's hosting code (kept
# beside this repository in ../shared/tools/juce-host) twice, into
# build/juce-host/80 and build/juce-host/128: as it comes, with the 80-byte
# pin record of the declarations many Linux hosts are built on, and with
# the published 128-byte record. The win64 tests run Kelvortan.dll in both.
# Without that folder it says so and builds nothing.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SOURCE="${KV_JUCE_HOST_SOURCE:-$ROOT/../shared/tools/juce-host}"
OUT="$ROOT/build/juce-host"
if [ ! -x "$SOURCE/build.sh" ]; then
  echo "juce-host: no JUCE host sources at $SOURCE; the independent-host tests are not run"
  exit 0
fi
mkdir -p "$OUT"
for record in 80 128; do
  log="$OUT/build-$record.log"
  start=$(date +%s)
  if ! BUILD="$OUT/$record" PIN_RECORD="$record" JOBS="${KV_JOBS:-$(nproc)}" "$SOURCE/build.sh" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "juce-host: building the host with the $record-byte pin record failed (log: $log)" >&2
    exit 1
  fi
  echo "juce-host: the host with the $record-byte pin record is ready ($(( $(date +%s) - start )) s)"
done
