#!/bin/sh
# Runs a Windows program under 64-bit Wine, in a Wine prefix of the build's
# own (TVKR_WINEPREFIX, else ~/.cache/tvkr/wine), quietly. Debian's `wine`
# wrapper wants the 32-bit loader, which a 64-bit-only install lacks.
export WINEPREFIX="${TVKR_WINEPREFIX:-${HOME:-/tmp}/.cache/tvkr/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$WINEPREFIX"
exec /usr/lib/wine/wine64 "$@"
