#!/bin/bash
# Whether this machine runs the win32 tree's programs: the kernel starts
# 32-bit programs, 32-bit Wine is installed, and a new 32-bit prefix answers
# `cmd /c exit 7`. Writes the answer to build/wine32.status ("runs", or
# "does not run: <why>"), prints it, and exits 0 only when 32-bit runs.
# usage: tools/wine32.sh
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
STATUS="$ROOT/build/wine32.status"
WINE=/usr/lib/wine/wine
mkdir -p "$ROOT/build"
why=""
if [ ! -e /lib32/ld-linux.so.2 ]; then
  why="no 32-bit C library (/lib32/ld-linux.so.2, package libc6-i386)"
elif ! out="$(/lib32/ld-linux.so.2 --version 2>&1)"; then
  why="the kernel starts no 32-bit program (/lib32/ld-linux.so.2: ${out##*: })"
elif [ ! -x "$WINE" ]; then
  why="32-bit Wine is not installed ($WINE, package wine32:i386)"
else
  dir="$(mktemp -d)"
  env -u DISPLAY WINEARCH=win32 WINEPREFIX="$dir/prefix" WINEDEBUG=-all \
    timeout 180 "$WINE" cmd.exe /c exit 7 </dev/null >"$dir/log" 2>&1
  rc=$?
  WINEPREFIX="$dir/prefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1
  if [ "$rc" != 7 ]; then
    why="a 32-bit Windows program does not start (cmd /c exit 7 gave $rc: $(tail -n 1 "$dir/log"))"
  fi
  rm -rf "$dir"
fi
if [ -z "$why" ]; then
  echo runs >"$STATUS"
  echo "wine32: 32-bit Windows programs run here"
  exit 0
fi
echo "does not run: $why" >"$STATUS"
echo "wine32: $why"
exit 1
