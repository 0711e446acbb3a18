#!/bin/bash
# Builds the fuzz targets and runs each over the seeds written by the
# test-side writers (past findings among them).
#   tools/fuzz.sh            the repeatable run (CI): a fixed seed and a fixed
#                            number of runs per target, so it passes or fails
#                            the same way every time
#   tools/fuzz.sh SECONDS    random fuzzing for that long per target; the
#                            inputs it finds interesting are kept in
#                            build/fuzz/corpus for the next such run
# Findings are written to the current folder as crash-*, oom-*, leak-* or
# timeout-* files; replay one with build/fuzz/tests/fuzz/<target> <file>.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_PER_TARGET="${1:-}"
"$ROOT/tools/build.sh" fuzz
BUILD="$ROOT/build/fuzz"

# Runs of the repeatable pass: 2 to 75 s of one core here for each target.
runs_of() {
  case "$1" in
    fuzz_archive) echo 5000 ;;
    fuzz_chunk) echo 4000 ;;
    fuzz_fx_file) echo 4000 ;;
    fuzz_riff) echo 30000 ;;
    fuzz_sf2) echo 15000 ;;
    fuzz_smf) echo 20000 ;;
    fuzz_wav) echo 15000 ;;
    *) echo 5000 ;;
  esac
}

# Addresses change from run to run while the system randomises them, and
# with them every order keyed by address and the compared values the fuzzer
# learns from: the repeatable pass turns that off where the system lets it,
# and runs each target in an environment of PATH alone (its size moves the
# stack).
same_addresses=()
if [ -z "$SECONDS_PER_TARGET" ]; then
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    same_addresses=(setarch "$(uname -m)" -R)
  else
    echo "fuzz: address randomisation cannot be turned off here; runs may differ" >&2
  fi
  same_addresses+=(env -i PATH="$PATH")
fi

# fuzz_one <target>: writes its seeds and fuzzes it, its output in
# $BUILD/logs/<name>.log.
fuzz_one() {
  local target="$1" name seeds
  name="$(basename "$target")"
  seeds="$BUILD/seeds/$name"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  "$BUILD/tests/fuzz/write_seeds" "$name" "$seeds"
  # No single block above 512 MB, whatever the input claims.
  local limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1)
  if [ -z "$SECONDS_PER_TARGET" ]; then
    local runs
    runs="$(runs_of "$name")"
    echo "fuzz: $name, $runs runs from seed 1"
    # The seeds folder is written afresh each time, so the inputs this pass
    # adds to it never reach the next one.
    "${same_addresses[@]}" "$target" -seed=1 -runs="$runs" -reload=0 "${limits[@]}" "$seeds" 2>&1 |
      grep -v '# Uses: ' | tail -n 12
  else
    local corpus="$BUILD/corpus/$name"
    mkdir -p "$corpus"
    echo "fuzz: $name for ${SECONDS_PER_TARGET}s"
    "$target" -max_total_time="$SECONDS_PER_TARGET" "${limits[@]}" "$corpus" "$seeds" 2>&1 |
      grep -v '# Uses: ' | tail -n 12
  fi
}

# The targets run side by side, one a core (each is one process on one
# core); their outputs are shown in turn, and any that failed fails the pass.
LOGS="$BUILD/logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"
JOBS="${KV_JOBS:-$(nproc)}"
names=()
pids=()
for target in "$BUILD"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  name="$(basename "$target")"
  ( fuzz_one "$target" >"$LOGS/$name.log" 2>&1 ) &
  names+=("$name")
  pids+=($!)
done
failed=()
for i in "${!names[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  cat "$LOGS/${names[$i]}.log"
  [ "$rc" = 0 ] || failed+=("${names[$i]}")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
