#!/bin/bash
# The win32 tree is never run here: check that its programs linked as i386
# PE files and that the plug-in exports its entry points.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build/win32"
count=0
while IFS= read -r exe; do
  i686-w64-mingw32-objdump -f "$exe" | grep -q "file format pei-i386" || { echo "not a win32 program: $exe"; exit 1; }
  count=$((count + 1))
done < <(find "$BUILD" -maxdepth 3 -name '*.exe' -not -path '*/CMakeFiles/*')
echo "win32: $count programs linked as pei-i386"
DLL="$BUILD/plugin/Kelvortan.dll"
if [ -f "$DLL" ]; then
  exports="$(i686-w64-mingw32-objdump -p "$DLL")"
  for name in main VSTPluginMain; do
    grep -qE "^[[:space:]]*\[ *[0-9]+\] $name$" <<<"$exports" || { echo "win32 DLL does not export $name"; exit 1; }
  done
  echo "win32: Kelvortan.dll exports main and VSTPluginMain"
fi
