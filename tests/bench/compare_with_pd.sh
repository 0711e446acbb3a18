#!/bin/bash
# The subtractive voice side by side with Pure Data's, in one run (not part
# of CI). Kelvortan is tried as a new user would: the voice patch
# (tools/demo_patch/voice_patch: "Midi to CV" -> 2 x "Oscillator" (saw) ->
# "SV Filter" (cutoff from an "ADSR") -> "VCA" (a second "ADSR"), and the
# same voice without the filter) as the ".dat" beside a copy of the win64
# DLL, played by kv_testhost under wine64 with every note held. Pure Data
# (Debian's puredata-core, installed here when missing) runs the same
# voices with -batch: 2 x phasor~ -> vcf~ -> *~ line~ (cutoff from a line~),
# and 2 x phasor~ -> *~ line~. Each side's cost per voice-sample is its time
# with N voices minus its time with none, over N voices x frames; each
# figure is the best of a few runs (the machine is shared).
#
# usage: tests/bench/compare_with_pd.sh [seconds of audio per run, default 20]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$ROOT"
SECONDS_OF_AUDIO="${1:-20}"
RUNS=3
RATE=44100
if ! command -v pd >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends puredata-core >/dev/null
fi
KV_JOBS="${KV_JOBS:-3}" tools/build.sh win64 >/dev/null
OUT="$ROOT/build/compare_pd"
rm -rf "$OUT"
mkdir -p "$OUT"
cp build/win64/plugin/Kelvortan.dll "$OUT/"
source tools/wine-session.sh build/win64
trap kv_wine_session_end EXIT
cd "$OUT"
WINE=/usr/lib/wine/wine64
FRAMES=$((SECONDS_OF_AUDIO * RATE))

# ---- Pure Data -------------------------------------------------------------
# One voice; $1 and $2 the two phasors' frequencies.
cat > voice_filtered.pd <<'PD'
#N canvas 0 0 500 400 12;
#X obj 10 10 loadbang;
#X obj 10 40 t b b;
#X msg 10 70 0.7 10;
#X obj 10 100 line~;
#X msg 150 70 14080 \, 1760 200;
#X obj 150 100 line~;
#X obj 10 150 phasor~ \$1;
#X obj 120 150 phasor~ \$2;
#X obj 10 200 vcf~ 2;
#X obj 10 250 *~;
#X obj 10 290 throw~ mix;
#X connect 0 0 1 0;
#X connect 1 0 2 0;
#X connect 1 1 4 0;
#X connect 2 0 3 0;
#X connect 4 0 5 0;
#X connect 6 0 8 0;
#X connect 7 0 8 0;
#X connect 5 0 8 1;
#X connect 8 1 9 0;
#X connect 3 0 9 1;
#X connect 9 0 10 0;
PD
cat > voice_plain.pd <<'PD'
#N canvas 0 0 500 400 12;
#X obj 10 10 loadbang;
#X msg 10 70 0.7 10;
#X obj 10 100 line~;
#X obj 10 150 phasor~ \$1;
#X obj 120 150 phasor~ \$2;
#X obj 10 250 *~;
#X obj 10 290 throw~ mix;
#X connect 0 0 1 0;
#X connect 1 0 2 0;
#X connect 3 0 5 0;
#X connect 4 0 5 0;
#X connect 2 0 5 1;
#X connect 5 0 6 0;
PD

# The main patch with `voices` voices of `kind`: DSP on, the elapsed real
# time of `ms` logical milliseconds printed, then quit.
pd_patch() {
  local kind=$1 voices=$2 ms=$3
  {
    echo "#N canvas 0 0 500 400 12;"
    echo "#X obj 10 10 loadbang;"
    echo "#X obj 10 40 t b b b;"
    echo "#X msg 10 70 \\; pd dsp 1;"
    echo "#X obj 150 100 realtime;"
    echo "#X obj 150 130 print elapsed_ms;"
    echo "#X obj 250 70 delay $ms;"
    echo "#X obj 250 100 t b b;"
    echo "#X msg 250 160 \\; pd quit;"
    echo "#X obj 10 200 catch~ mix;"
    echo "#X obj 10 230 dac~;"
    for ((v = 0; v < voices; v++)); do
      local f1 f2
      f1=$(awk -v n=$((30 + v)) 'BEGIN { printf "%.3f", 440 * 2 ^ ((n - 69) / 12) }')
      f2=$(awk -v f="$f1" 'BEGIN { printf "%.3f", f * 1.003 }')
      echo "#X obj 10 $((260 + v)) voice_$kind $f1 $f2;"
    done
    echo "#X connect 0 0 1 0;"
    echo "#X connect 1 2 2 0;"
    echo "#X connect 1 1 3 0;"
    echo "#X connect 1 0 5 0;"
    echo "#X connect 5 0 6 0;"
    echo "#X connect 6 1 3 1;"
    echo "#X connect 6 0 7 0;"
    echo "#X connect 3 0 4 0;"
    echo "#X connect 8 0 9 0;"
    echo "#X connect 8 0 9 1;"
  } > "main_${kind}_${voices}.pd"
}

# Best elapsed milliseconds of a few runs.
pd_ms() {
  local kind=$1 voices=$2 best=""
  pd_patch "$kind" "$voices" $((SECONDS_OF_AUDIO * 1000))
  for ((r = 0; r < RUNS; r++)); do
    local ms
    ms=$(pd -nogui -batch -nosound -nomidi -r $RATE "main_${kind}_${voices}.pd" 2>&1 | sed -n 's/^elapsed_ms: //p')
    [ -n "$ms" ] || { echo "pd printed no time for $kind x $voices" >&2; exit 1; }
    best=$(awk -v a="$ms" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}

# ---- Kelvortan -----------------------------------------------------------------
# Best nanoseconds per frame of a few runs, `voices` notes held throughout.
kv_ns_per_frame() {
  local kind=$1 voices=$2 block=$3 best="" notes=""
  "$WINE" "$ROOT/build/win64/tools/demo_patch/kv_make_voice_patch.exe" "$((voices > 0 ? voices : 1))" "$kind" Kelvortan.dat
  for ((v = 0; v < voices; v++)); do notes+="${notes:+,}$((30 + v)):0:$SECONDS_OF_AUDIO"; done
  for ((r = 0; r < RUNS; r++)); do
    local line ns
    line=$("$WINE" "$ROOT/build/win64/tools/testhost/kv_testhost.exe" Kelvortan.dll out.wav "$SECONDS_OF_AUDIO" $RATE \
      "$block" ${notes:+--notes=$notes} --time | grep '^time:')
    ns=$(sed -n 's/.*(\([0-9.]*\) ns per frame).*/\1/p' <<<"$line")
    best=$(awk -v a="$ns" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}

per_voice() { awk -v t="$1" -v z="$2" -v n="$3" 'BEGIN { printf "%.2f", (t - z) / n }'; }

echo "compare: $SECONDS_OF_AUDIO s of audio at $RATE Hz per run, best of $RUNS runs; ns per voice-sample"
printf "%-9s %6s %7s %14s %14s %12s\n" voice voices block Kelvortan "Pure Data" "Pd / Kv"
for kind in plain filtered; do
  pd_zero=$(pd_ms "$kind" 0)
  for voices in 8 48; do
    pd_n=$(pd_ms "$kind" "$voices")
    pd_cost=$(awk -v t="$pd_n" -v z="$pd_zero" -v n="$voices" -v f=$FRAMES 'BEGIN { printf "%.2f", (t - z) * 1e6 / (n * f) }')
    for block in 64 512; do
      kv_zero=$(kv_ns_per_frame "$kind" 0 "$block")
      kv_n=$(kv_ns_per_frame "$kind" "$voices" "$block")
      kv_cost=$(per_voice "$kv_n" "$kv_zero" "$voices")
      ratio=$(awk -v p="$pd_cost" -v k="$kv_cost" 'BEGIN { printf "%.2f", p / k }')
      printf "%-9s %6d %7d %14s %14s %12s\n" "$kind" "$voices" "$block" "$kv_cost" "$pd_cost" "$ratio"
    done
  done
done
