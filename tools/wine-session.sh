#!/bin/bash
# Prepares a Wine session for a build tree's tests: one virtual display for
# the whole session (Wine's desktop process keeps the display it first met),
# a persistent wineserver, and the prefix booted with its output sent nowhere
# so Wine's background services never hold a test's output pipe open.
# The win32 tree's loader is 32-bit Wine and its prefixes are 32-bit
# (WINEARCH=win32, passed on to every prefix its tests make).
# usage: source tools/wine-session.sh <build dir>; kv_wine_session_end
BUILD_DIR="${1:?build dir}"
export WINEPREFIX="$(cd "$BUILD_DIR" && pwd)/wineprefix" WINEDEBUG=-all
KV_WINE="$(sed -n 's/^KV_WINE_LOADER:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null)"
KV_WINE="${KV_WINE:-/usr/lib/wine/wine64}"
if [ "$KV_WINE" = /usr/lib/wine/wine ]; then export WINEARCH=win32; else unset WINEARCH; fi
# One font set for every text Wine draws (the editor scripts click by pixel).
export FONTCONFIG_FILE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-fonts.conf"
mkdir -p "$WINEPREFIX"
KV_XVFB_PID=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    KV_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    break
  done
fi
# A prefix that a cut-off run or a full disk left half made fails every
# start ("could not load kernel32.dll"): the session checks that a program
# runs in it, makes it again once if not, and stops with Wine's words.
kv_wine_boot() {
  /usr/lib/wine/wineserver64 -p
  "$KV_WINE" wineboot -i </dev/null >"$WINEPREFIX.boot.log" 2>&1 || true
  local rc=0
  "$KV_WINE" cmd.exe /c exit 7 </dev/null >>"$WINEPREFIX.boot.log" 2>&1 || rc=$?
  [ "$rc" = 7 ]
}
if ! kv_wine_boot; then
  echo "wine-session: $WINEPREFIX does not run a program; making it again" >&2
  /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
  if ! kv_wine_boot; then
    echo "wine-session: Wine does not start in $WINEPREFIX:" >&2
    tail -n 20 "$WINEPREFIX.boot.log" >&2
    df -h "$WINEPREFIX" >&2
    return 1 2>/dev/null || exit 1
  fi
fi

kv_wine_session_end() {
  /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
  # The display-less prefix the renders share (its server stays up until
  # the tests stop it; here too, when they were cut short).
  if [ -d "$WINEPREFIX-headless" ]; then
    WINEPREFIX="$WINEPREFIX-headless" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
  fi
  if [ -n "$KV_XVFB_PID" ]; then
    kill "$KV_XVFB_PID" >/dev/null 2>&1 || true
    unset DISPLAY
  fi
  unset WINEARCH FONTCONFIG_FILE
}
