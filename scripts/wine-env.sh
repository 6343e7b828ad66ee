# Sourced by every script that runs Wine: 64-bit Wine, quiet, and without the Mono,
# Gecko and menu-builder helpers that a fresh prefix would otherwise fetch or run.
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
