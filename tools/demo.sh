#!/bin/bash
# The main job: builds the plug-in DLL, our test host and the demo patch tool
# (nothing else), writes the demo patch as the ".dat" file beside a copy of
# the DLL, and plays a short polyphonic sequence through the test host under
# wine64 into build/demo/demo.wav.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
tools/setup.sh
tools/build.sh win64 Kelvortan kv_testhost kv_make_demo_patch
OUT="$ROOT/build/demo"
rm -rf "$OUT"
mkdir -p "$OUT"
cp build/win64/plugin/Kelvortan.dll "$OUT/"
source tools/wine-session.sh build/win64
trap kv_wine_session_end EXIT
cd "$OUT"
/usr/lib/wine/wine64 "$ROOT/build/win64/tools/demo_patch/kv_make_demo_patch.exe" Kelvortan.dat
echo "demo: wrote the demo patch $OUT/Kelvortan.dat (Midi to CV -> Oscillator (saw) -> SV Filter, ADSR -> VCA -> Pan, 8 voices)"
# The chord sequence of the end-to-end test: A3 alone, two overlapping
# chords on all eight voices, a third chord over the second's release.
SEQUENCE="$ROOT/tools/demo_patch/demo_sequence.txt"
SECONDS_OF_AUDIO="$(sed -n 's/^seconds=//p' "$SEQUENCE")"
NOTES="$(sed -n 's/^notes=//p' "$SEQUENCE")"
PROBES="$(sed -n 's/^probes=//p' "$SEQUENCE")"
for block in 32 64; do
  /usr/lib/wine/wine64 "$ROOT/build/win64/tools/testhost/kv_testhost.exe" Kelvortan.dll "block$block.wav" \
    "$SECONDS_OF_AUDIO" 44100 "$block" --notes="$NOTES" --time | grep "^time:"
done
/usr/lib/wine/wine64 "$ROOT/build/win64/tools/testhost/kv_testhost.exe" Kelvortan.dll demo.wav \
  "$SECONDS_OF_AUDIO" 44100 512 --notes="$NOTES" --probe="$PROBES" --time
echo "demo: the rendered sound is $OUT/demo.wav"
