#!/bin/bash
# The win32 link check: the plug-in, our test host and one test program
# (every core library, the test-side writers, the host library and the demo
# patch, so most lines meet 32-bit pointers) linked as i386 PE files, and the
# plug-in exports its entry points. Where 32-bit programs run
# (tools/wine32.sh), the test command runs the whole win32 tree under 32-bit
# Wine instead; this check is what is left where they do not.
# usage: tools/check-win32.sh [--build]   (--build: build those targets
# first, registering no test to run)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build/win32"
# target:file in the tree
PROGRAMS=(
  Kelvortan:plugin/Kelvortan.dll
  kv_testhost:tools/testhost/kv_testhost.exe
  plugin_tests:tests/plugin_tests.exe
)
if [ "${1:-}" = --build ]; then
  "$ROOT/tools/build.sh" win32 "${PROGRAMS[@]%%:*}" -DKV_NO_RUN=ON
fi
for entry in "${PROGRAMS[@]}"; do
  file="$BUILD/${entry#*:}"
  [ -f "$file" ] || { echo "win32: ${entry%%:*} was not built ($file)"; exit 1; }
  i686-w64-mingw32-objdump -f "$file" | grep -q "file format pei-i386" || { echo "not a win32 program: $file"; exit 1; }
done
echo "win32: ${#PROGRAMS[@]} programs linked as pei-i386 (${PROGRAMS[*]%%:*})"
DLL="$BUILD/plugin/Kelvortan.dll"
exports="$(i686-w64-mingw32-objdump -p "$DLL")"
for name in main VSTPluginMain; do
  grep -qE "^[[:space:]]*\[ *[0-9]+\] $name$" <<<"$exports" || { echo "win32 DLL does not export $name"; exit 1; }
done
echo "win32: Kelvortan.dll exports main and VSTPluginMain"
