#!/bin/bash
# Builds the fuzz targets and runs each for a bounded time on seeds written
# by the test-side archive writer. usage: tools/fuzz.sh [seconds per target]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_PER_TARGET="${1:-60}"
tools_dir="$ROOT/tools"
"$tools_dir/build.sh" fuzz
BUILD="$ROOT/build/fuzz"
for target in "$BUILD"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus"
  "$BUILD/tests/fuzz/write_seeds" "$name" "$corpus"
  echo "fuzz: $name for ${SECONDS_PER_TARGET}s"
  "$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
done
