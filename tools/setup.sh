#!/bin/bash
# Installs what the builds need (Debian 12, as root). Quick when all is there.
# Test data from the distribution: the real SoundFont banks TimGM6mb
# (timgm6mb-soundfont, 6 MB: files_tests and plugin_tests) and FluidR3
# (fluid-soundfont-gm, about 120 MB: files_tests reads it once, as the
# SoundFont tests ask for both); the 31 MIDI songs of openttd-openmsx
# (0.8 MB) for the MIDI player; sox and python3-mido read the files the
# recorders write. libz-mingw-w64-dev is the independent JUCE host's zlib,
# installed here so that its builds, which run behind other stages, never
# call apt-get themselves.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
          g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
          wine64 xvfb xauth clang libclang-rt-14-dev ccache python3
          timgm6mb-soundfont fluid-soundfont-gm openttd-openmsx sox python3-mido
          libc6-i386 fonts-dejavu-core fonts-dejavu-extra libz-mingw-w64-dev locales)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# 32-bit Wine for the win32 tree's tests, where the kernel starts 32-bit
# programs, with 32-bit OpenGL (Wine's DXGI needs it: without it the 32-bit
# JUCE host crashes opening an editor); without recommended packages, whose
# fonts would move the texts the editor scripts click (tools/wine-fonts.conf
# fixes the font set). tools/wine32.sh checks that a 32-bit program runs.
if /lib32/ld-linux.so.2 --version >/dev/null 2>&1; then
  missing=()
  for p in wine32:i386 libgl1:i386 libglx-mesa0:i386; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

# Locales with a decimal comma, for the tests that store and read numbers in
# one (de_DE.UTF-8, fr_FR.UTF-8). Made last and as the distribution keeps
# them, listed in /etc/locale.gen: an upgrade of the locales package (which
# libc6:i386 brings above) rebuilds the locale archive from that list.
for l in de_DE fr_FR; do
  line="$l.UTF-8 UTF-8"
  if ! grep -qx "$line" /etc/locale.gen; then
    if grep -qx "# *$line" /etc/locale.gen; then
      sed -i "s/^# *$line\$/$line/" /etc/locale.gen
    else
      echo "$line" >>/etc/locale.gen
    fi
  fi
done
has_locales() { for l in de_DE fr_FR; do locale -a | grep -qix "$l.utf-\?8" || return 1; done; }
has_locales || locale-gen >/dev/null
if ! has_locales; then
  echo "setup: error: de_DE.UTF-8 and fr_FR.UTF-8 are not both in 'locale -a' after locale-gen (/etc/locale.gen lists them)" >&2
  exit 1
fi
