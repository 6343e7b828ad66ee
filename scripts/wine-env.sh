# Sourced by every script that runs Wine: quiet, and without the Mono, Gecko and
# menu-builder helpers that a fresh prefix would otherwise fetch or run.
# VRNL_WINE_ARCH picks the Wine: win64 (default, on this machine) or win32 (the
# 32-bit build, inside scripts/win32-env).
export WINEARCH="${VRNL_WINE_ARCH:-win64}"
case "$WINEARCH" in
  win32) VRNL_WINE=/usr/lib/wine/wine ;;
  win64) VRNL_WINE=/usr/lib/wine/wine64 ;;
  *) echo "wine-env: VRNL_WINE_ARCH must be win32 or win64, not '$WINEARCH'" >&2; return 1 ;;
esac
VRNL_WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
