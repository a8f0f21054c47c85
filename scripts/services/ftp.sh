#!/usr/bin/env bash
# The update servers for the self-update tests (Debian's python3-pyftpdlib): a primary, a
# secondary and a slow (1 MB/s) FTP server listening on 127.0.0.1 only, with the test accounts of
# ftp_servidor.py and their folders under $TAVOLIN_FTP_BASE
# (default /tmp/tavolin-ftp/<primario|secundario|lento>/<account>).
#   ftp.sh start   start both; nothing to do when they run already
#   ftp.sh stop    stop them; nothing to do when they do not run
#   ftp.sh status  exit 0 when all answer
# The ports come from TAVOLIN_FTP_PORTA1, _PORTA2 and _PORTA3 (defaults 2121, 2122, 2123).
set -euo pipefail

DIR="$(cd "$(dirname "$0")" && pwd)"
BASE="${TAVOLIN_FTP_BASE:-/tmp/tavolin-ftp}"
PORTA1="${TAVOLIN_FTP_PORTA1:-2121}"
PORTA2="${TAVOLIN_FTP_PORTA2:-2122}"
PORTA3="${TAVOLIN_FTP_PORTA3:-2123}"
PIDFILE="$BASE/ftp-$PORTA1.pid"
LOG="$BASE/ftp-$PORTA1.log"
# Debian's interpreter, which has the package, whatever python3 comes first in PATH.
PY=/usr/bin/python3; [ -x "$PY" ] || PY=python3

responde() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
rodando() { [ -f "$PIDFILE" ] && kill -0 "$(cat "$PIDFILE")" 2>/dev/null; }

inicia() {
  if ! "$PY" -c 'import pyftpdlib' 2>/dev/null; then
    echo "ftp: python3-pyftpdlib is not installed; the update tests fail under CI" >&2
    return 0
  fi
  if rodando && responde "$PORTA1" && responde "$PORTA2" && responde "$PORTA3"; then
    echo "ftp: already running on 127.0.0.1:$PORTA1, :$PORTA2 and :$PORTA3"
    return 0
  fi
  mkdir -p "$BASE"
  nohup "$PY" "$DIR/ftp_servidor.py" "$BASE" "$PORTA1" "$PORTA2" "$PORTA3" >"$LOG" 2>&1 &
  echo $! >"$PIDFILE"
  for _ in $(seq 1 100); do
    if responde "$PORTA1" && responde "$PORTA2" && responde "$PORTA3"; then
      echo "ftp: running on 127.0.0.1:$PORTA1, :$PORTA2 and :$PORTA3 (folders under $BASE)"
      return 0
    fi
    rodando || break
    sleep 0.1
  done
  echo "ftp: the servers did not answer on 127.0.0.1:$PORTA1, :$PORTA2 and :$PORTA3" >&2
  cat "$LOG" >&2 || true
  return 1
}

para() {
  if ! rodando; then
    echo "ftp: not running"
    return 0
  fi
  kill "$(cat "$PIDFILE")" 2>/dev/null || true
  for _ in $(seq 1 50); do
    rodando || break
    sleep 0.1
  done
  rm -f "$PIDFILE"
  echo "ftp: stopped"
}

case "${1:-}" in
  start) inicia ;;
  stop) para ;;
  status) responde "$PORTA1" && responde "$PORTA2" && responde "$PORTA3" ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
