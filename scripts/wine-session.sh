# A Wine session: a private prefix, booted once, a warm wineserver and a display. One
# start for the test fixture and for the scripts (sourced by both).
#   wine_session_start PREFIX [own-display]
#       sets DISPLAY (starting Xvfb when DISPLAY is unset or own-display is given),
#       VIRTUAL=0/1, and keeps the display and Xvfb's pid in PREFIX.session/
#   wine_session_stop [PREFIX]
#       stops what wine_session_start started, by process id (also from another shell)
#   wine_set_dpi DPI
#       sets the display scale of the session's prefix
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

wine_session_start() {
  export WINEPREFIX=$1
  local state=$WINEPREFIX.session
  mkdir -p "$WINEPREFIX" "$state"
  if [ -z "${DISPLAY:-}" ] || [ "${2:-}" = own-display ]; then
    # The display number comes back on a pipe; Xvfb's own output goes nowhere.
    local xpid display
    exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp </dev/null 2>/dev/null & echo "pid $!")
    read -r _ xpid <&3
    read -r display <&3
    exec 3<&-
    echo "$xpid" > "$state/xvfb.pid"
    export DISPLAY=":$display"
    VIRTUAL=1
  else
    VIRTUAL=0
  fi
  echo "$DISPLAY" > "$state/display"
  # End a leftover server of this prefix first, or a lingering first-boot server races
  # the new one; then a warm, persistent server. Every output is sent away, so that no
  # Wine process holds a caller's pipe.
  "$VRNL_WINESERVER" -k 2>/dev/null || true
  "$VRNL_WINESERVER" -w 2>/dev/null || true
  "$VRNL_WINESERVER" -p >/dev/null 2>&1 </dev/null
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the Wine prefix (once)..."
  fi
  "$VRNL_WINE" wineboot -i >/dev/null 2>&1 </dev/null
  "$(dirname "${BASH_SOURCE[0]}")/wine-fonts" "$WINEPREFIX"
  # Wine has no "Microsoft Sans Serif", the TrueType face the program asks for beyond
  # 96 pixels per inch and off the Russian code page: its raster twin of the same
  # design stands in for it, so that what is measured is the design's metrics.
  "$VRNL_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft Sans Serif' /d 'MS Sans Serif' /f \
    >/dev/null 2>&1 </dev/null
  # No window manager on a virtual display: Wine draws the frames itself, and windows
  # show and hide quickly.
  local managed=Y
  [ "$VIRTUAL" = 0 ] || managed=N
  "$VRNL_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d $managed /f >/dev/null 2>&1 </dev/null
}

wine_session_stop() {
  [ -z "${1:-}" ] || export WINEPREFIX=$1
  local state=$WINEPREFIX.session
  "$VRNL_WINESERVER" -k 2>/dev/null || true
  "$VRNL_WINESERVER" -w 2>/dev/null || true
  if [ -f "$state/xvfb.pid" ]; then
    kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
    rm -f "$state/xvfb.pid"
  fi
  rm -f "$state/display"
}

# The prefix's display scale in pixels per inch (96 is 100 %). Each program reads it at
# its start, but newer Wines take the monitors' scale only when the session starts:
# start the session again after a change (tests/wine-fixture rescale).
wine_set_dpi() {
  "$VRNL_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 </dev/null
}

# Waits for a top-level window by its exact caption; prints its X window id.
wait_window() {
  timeout 60 xdotool search --sync --name "^$1\$" | head -n 1
}

# Waits until process $1 has ended (at most 10 s); fails otherwise.
wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
