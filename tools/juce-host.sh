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
# Only the host, its plug-in hosting module and the test plug-ins read the
# pin record: after the first build, the others link the first build's
# objects of the other JUCE modules (the same sources and flags) and compile
# the rest. The host's make takes the object list from MAKEFLAGS; where its
# Makefile names them otherwise, it builds them all.
SHARED_MODULES=(juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
                juce_gui_extra juce_audio_basics juce_audio_formats)
module_objects() {  # <first build> <this build>
  local objects="" module
  for module in "${SHARED_MODULES[@]}"; do objects+="$1/obj/$module.o\\ "; done
  echo "MODULE_OBJS=$objects$2/obj/juce_audio_processors.o"
}
# The host compiles at -O1 (its Makefile's flags with -O1 for -O2): what it
# checks is the same code, at two thirds of the compile time.
common="$(sed -n 's/^COMMON := //p' "$SOURCE/Makefile")"
lowered="$(sed -E 's/(^| )-O2( |$)/\1-O1\2/' <<<"$common")"
optimise=""
[ "$lowered" = "$common" ] || optimise="COMMON=${lowered// /\\ }"
mkdir -p "$OUT"
first=""
for record in "${RECORDS[@]}"; do
  log="$OUT/build-$record.log"
  start=$(date +%s)
  shared=""
  if [ -n "$first" ] && [[ "$OUT" != *" "* ]]; then
    shared="$(module_objects "$OUT/$first" "$OUT/$record")"
  fi
  if ! MAKEFLAGS="$optimise $shared" ARCH="$ARCH" BUILD="$OUT/$record" PIN_RECORD="$record" JOBS="${KV_JOBS:-$(nproc)}" "$SOURCE/build.sh" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "juce-host: building the $BITS-bit host with the $record-byte pin record failed (log: $log)" >&2
    exit 1
  fi
  echo "juce-host: the $BITS-bit host with the $record-byte pin record is ready ($(( $(date +%s) - start )) s)"
  first="${first:-$record}"
done
