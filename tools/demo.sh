#!/bin/bash
# The main job: builds the plug-in DLL, writes the demo patch as the ".dat"
# file beside a copy of it, and plays a short polyphonic sequence through our
# test host under wine64 into build/demo/demo.wav.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
tools/setup.sh
tools/build.sh win64
OUT="$ROOT/build/demo"
rm -rf "$OUT"
mkdir -p "$OUT"
cp build/win64/plugin/Kelvortan.dll "$OUT/"
source tools/wine-session.sh build/win64
trap kv_wine_session_end EXIT
cd "$OUT"
/usr/lib/wine/wine64 "$ROOT/build/win64/tools/demo_patch/kv_make_demo_patch.exe" Kelvortan.dat
echo "demo: wrote the demo patch $OUT/Kelvortan.dat (Midi to CV -> Oscillator, ADSR -> VCA -> Pan, 8 voices)"
# A3 alone, then a C major chord, then a second chord overlapping it.
NOTES="57:0.1:0.8,60:1.0:1.2,64:1.0:1.2,67:1.0:1.2,62:2.0:1.0,65:2.0:1.0,69:2.0:1.0,72:2.0:1.0"
for block in 32 64; do
  /usr/lib/wine/wine64 "$ROOT/build/win64/tools/testhost/kv_testhost.exe" Kelvortan.dll "block$block.wav" 4 44100 "$block" \
    --notes="$NOTES" --time | grep "^time:"
done
/usr/lib/wine/wine64 "$ROOT/build/win64/tools/testhost/kv_testhost.exe" Kelvortan.dll demo.wav 4 44100 512 \
  --notes="$NOTES" --probe=0.3:0.4,3.6:0.4 --time
echo "demo: the rendered sound is $OUT/demo.wav"
