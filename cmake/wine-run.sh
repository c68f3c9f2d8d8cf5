#!/bin/sh
# Runs a Windows program under Wine quietly, in a Wine prefix of Velmora's own (made on first
# use), without Wine's offers to install Mono or Gecko. The cross build's emulator.
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
