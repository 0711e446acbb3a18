#!/bin/bash
# The main job: builds the plug-in DLL, our test host and the demo patch tool
# (nothing else), writes the demo patch as the ".dat" file beside a copy of
# the DLL, and plays a short polyphonic sequence through the test host under
# wine64 into build/demo/demo.wav, "Saw Lead" for the first note and "Acid
# Bass" for the chords; then opens the editor and writes its picture into
# build/demo/editor.png. It runs no test, so it configures the win64 tree
# without the independent JUCE host's runs (tools/test-all.sh builds the host
# and configures them again).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
tools/setup.sh
tools/build.sh win64 Kelvortan kv_testhost kv_make_demo_patch -DKV_JUCE_HOST=OFF
OUT="$ROOT/build/demo"
rm -rf "$OUT"
mkdir -p "$OUT"
cp build/win64/plugin/Kelvortan.dll "$OUT/"
source tools/wine-session.sh build/win64
trap kv_wine_session_end EXIT
cd "$OUT"
/usr/lib/wine/wine64 "$ROOT/build/win64/tools/demo_patch/kv_make_demo_patch.exe" Kelvortan.dat
echo "demo: wrote the demo patch $OUT/Kelvortan.dat (knobs, a waveform list, a level meter and 8 programs around 8 voices of Midi to CV -> Oscillator -> VCA (ADSR) -> SV Filter -> Pan)"
# The chord sequence of the end-to-end test: A3 alone, two overlapping
# chords on all eight voices, a third chord over the second's release; the
# host selects program 5 in the silence after the first note.
SEQUENCE="$ROOT/tools/demo_patch/demo_sequence.txt"
SECONDS_OF_AUDIO="$(sed -n 's/^seconds=//p' "$SEQUENCE")"
NOTES="$(sed -n 's/^notes=//p' "$SEQUENCE")"
PROBES="$(sed -n 's/^probes=//p' "$SEQUENCE")"
for block in 32 64; do
  /usr/lib/wine/wine64 "$ROOT/build/win64/tools/testhost/kv_testhost.exe" Kelvortan.dll "block$block.wav" \
    "$SECONDS_OF_AUDIO" 44100 "$block" --notes="$NOTES" --time | grep "^time:"
done
/usr/lib/wine/wine64 "$ROOT/build/win64/tools/testhost/kv_testhost.exe" Kelvortan.dll demo.wav \
  "$SECONDS_OF_AUDIO" 44100 512 --notes="$NOTES" --probe="$PROBES" --programs=0:0,1.1:5 --time
echo "demo: the rendered sound is $OUT/demo.wav"
# The editor on the session's display, a note sounding on the first program.
echo "save-picture editor.png" > editor-script.txt
/usr/lib/wine/wine64 "$ROOT/build/win64/tools/testhost/kv_testhost.exe" Kelvortan.dll editor.wav 1 44100 512 \
  --notes=57:0:1 --editor-script=editor-script.txt | grep "^picture:"
rm -f editor.wav editor-script.txt
echo "demo: the editor's picture is $OUT/editor.png"
