#!/usr/bin/env bash
# A desktop for the end-to-end tests (ctest label "desktop"): an X server in memory (Xvfb) with a
# real window manager (openbox) on one fixed display, reached only through its local socket.
#   desktop.sh start   start both; nothing to do when they run already
#   desktop.sh stop    stop both; nothing to do when they do not run
#   desktop.sh status  exit 0 when the display answers and a window manager runs on it
# The display is TAVOLIN_DESKTOP_DISPLAY (default :77); the tests read the same variable.
set -euo pipefail

TELA="${TAVOLIN_DESKTOP_DISPLAY:-:77}"
NUMERO="${TELA#:}"
BASE="/tmp/tavolin-desktop-$NUMERO"
PID_X="$BASE/xvfb.pid"
PID_WM="$BASE/openbox.pid"

vivo() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }
responde() { DISPLAY="$TELA" xdpyinfo >/dev/null 2>&1; }
# The window manager announces itself on the root window (EWMH).
gerenciado() { DISPLAY="$TELA" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

inicia() {
  for programa in Xvfb openbox xdpyinfo xprop xdotool; do
    if ! command -v "$programa" >/dev/null; then
      echo "desktop: $programa is not installed; the desktop tests will fail under CI and skip elsewhere" >&2
      return 0
    fi
  done
  mkdir -p "$BASE"
  if ! vivo "$PID_X"; then
    if responde; then
      echo "desktop: display $TELA is already taken by another X server" >&2
      return 1
    fi
    # No TCP listener: only the local socket /tmp/.X11-unix/X$NUMERO.
    Xvfb "$TELA" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$BASE/xvfb.log" 2>&1 &
    echo $! >"$PID_X"
    for _ in $(seq 1 100); do responde && break; sleep 0.1; done
    responde || { echo "desktop: Xvfb did not start on $TELA (see $BASE/xvfb.log)" >&2; return 1; }
  fi
  if ! vivo "$PID_WM"; then
    DISPLAY="$TELA" openbox >"$BASE/openbox.log" 2>&1 &
    echo $! >"$PID_WM"
    for _ in $(seq 1 100); do gerenciado && break; sleep 0.1; done
    gerenciado || { echo "desktop: openbox did not start on $TELA (see $BASE/openbox.log)" >&2; return 1; }
  fi
  echo "desktop: Xvfb and openbox on $TELA"
}

termina() {
  local arquivo="$1" pid
  vivo "$arquivo" || { rm -f "$arquivo"; return 0; }
  pid="$(cat "$arquivo")"
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null || true
  rm -f "$arquivo"
}

para() {
  termina "$PID_WM"
  termina "$PID_X"
}

case "${1:-}" in
  start) inicia ;;
  stop) para ;;
  status) responde && gerenciado ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
