#!/bin/bash
# The main job: builds the plug-in and plays a demo patch through the test
# host into a WAVE file.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
tools/setup.sh
tools/build.sh win64
tools/build.sh native
if [ ! -f build/win64/plugin/Kelvortan.dll ]; then
  echo "demo: the core libraries are built (build/native, build/win64)."
  echo "demo: the plug-in DLL and the test host do not exist yet, so there is no demo patch to play."
  exit 0
fi
