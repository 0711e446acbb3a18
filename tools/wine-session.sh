#!/bin/bash
# Starts a persistent wineserver for a build tree's prefix and boots the
# prefix with its output sent nowhere, so Wine's background services never
# hold a test's output pipe open. usage: source tools/wine-session.sh <build dir>
BUILD_DIR="${1:?build dir}"
export WINEPREFIX="$(cd "$BUILD_DIR" && pwd)/wineprefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver64 -p
/usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1 || true
