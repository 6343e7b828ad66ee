# Shared by scripts/run and docs/screenshots (sourced): a Wine session for running the
# program itself, with a virtual display where there is no real one.
#   wine_session_start PREFIX   sets DISPLAY (starting Xvfb when unset) and VIRTUAL=0/1
#   wine_session_stop           stops what wine_session_start started, by process id

wine_session_start() {
  export WINEPREFIX=$1
  source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
  # The program is made for a Russian system: code page 1251 and its fonts.
  export LC_ALL=ru_RU.UTF-8
  WINE_XVFB_PID=""
  if [ -z "${DISPLAY:-}" ]; then
    exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp </dev/null 2>/dev/null & echo "pid $!")
    read -r _ WINE_XVFB_PID <&3
    read -r display <&3
    export DISPLAY=":$display"
    VIRTUAL=1
  else
    VIRTUAL=0
  fi
  local server=$VRNL_WINESERVER
  mkdir -p "$WINEPREFIX"
  "$server" -k 2>/dev/null || true
  "$server" -w 2>/dev/null || true
  "$server" -p >/dev/null 2>&1 </dev/null
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the Wine prefix (once)..."
    "$VRNL_WINE" wineboot -i >/dev/null 2>&1 </dev/null
  fi
  "$(dirname "${BASH_SOURCE[0]}")/wine-fonts" "$WINEPREFIX"
  # No window manager on a virtual display: Wine draws the frames itself.
  local managed=Y
  [ "$VIRTUAL" = 0 ] || managed=N
  "$VRNL_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d $managed /f >/dev/null 2>&1 </dev/null
}

wine_session_stop() {
  "$VRNL_WINESERVER" -k 2>/dev/null || true
  [ -z "${WINE_XVFB_PID:-}" ] || kill "$WINE_XVFB_PID" 2>/dev/null || true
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
