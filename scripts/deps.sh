#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: deps.sh [run|test|pictures|bench|package|windows]
set -euo pipefail
want=(cmake g++ make pkg-config libwxgtk3.2-dev)
# GTK's accessibility calls name controls and show the character list to
# screen readers (platform/Accessible.cpp).
want+=(libgtk-3-dev)
# libcurl is loaded at run time by the update check; its headers give the
# build the types only. The certificates let it check the update server.
want+=(libcurl4-openssl-dev libcurl4 ca-certificates)
# wx's own texts (buttons, file dialogs) in the user's language.
want+=(wx3.2-i18n)
# Spelling is checked through gspell, loaded at run time; the program runs
# without it (platform/SpellCheck.cpp).
want+=(libgspell-1-2)
# The tests: GoogleTest, a virtual display with a window manager, and for
# the screen-reader test a session bus, the accessibility bus, the system
# Python's AT-SPI bindings and a key sender.
if [ "${1:-run}" = test ]; then
  want+=(libgtest-dev libgmock-dev xvfb xauth openbox)
  want+=(python3 python3-pyatspi at-spi2-core dbus dbus-x11 xdotool)
  # The translation test: its catalog is compiled with msgfmt, and it runs
  # under a German locale made from the locales package's sources.
  want+=(gettext locales)
  # The spelling tests check English words.
  want+=(libgspell-1-2 hunspell-en-us)
fi
# The guide's pictures (scripts/help-pictures.sh): a virtual display with a
# window manager, and a screen grabber.
if [ "${1:-run}" = pictures ]; then
  want+=(libgtest-dev libgmock-dev xvfb xauth openbox imagemagick)
fi
# The benchmarks (README, Benchmarks): Google Benchmark, and a virtual
# display for the one that drives the window.
if [ "${1:-run}" = bench ]; then
  want+=(libbenchmark-dev xvfb xauth)
fi
# The Debian package (scripts/package.sh): dpkg-shlibdeps finds the
# dependencies, rsvg-convert draws the PNG icons, and the rest check the
# package.
if [ "${1:-run}" = package ]; then
  want+=(dpkg-dev file librsvg2-bin lintian appstream desktop-file-utils)
  # msgfmt compiles the translations in po/.
  want+=(gettext)
fi
# The Windows build (scripts/windows.sh): mingw-w64 with POSIX threads, its
# zlib, GoogleTest's sources, Wine to run the tests and the program, a
# virtual display, screen grabber and window finder for it, NSIS for the
# installer, and apt-get source's unpacker for Debian's wxWidgets and libpng
# sources.
if [ "${1:-run}" = windows ]; then
  want+=(g++-mingw-w64-x86-64 libz-mingw-w64-dev googletest wine64 xvfb xauth
         imagemagick librsvg2-bin xdotool nsis zip dpkg-dev)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The translation test runs under German, a locale a fresh system lacks.
if [ "${1:-run}" = test ] && ! locale -a | grep -qix 'de_DE\.utf-\?8'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
