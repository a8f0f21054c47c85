#!/usr/bin/env bash
# An SMB server (Debian's samba, smbd only) for the network enumeration tests: listening on
# 127.0.0.1 only, with its own configuration and state under /tmp/tavolin-samba, offering to guests
# the share KYV, the hidden share OCULTO$ and no printers.
#   samba.sh start   configure and start; nothing to do when it runs already
#   samba.sh stop    stop it; nothing to do when it does not run
#   samba.sh status  exit 0 when it answers on 127.0.0.1:445
set -euo pipefail

SMBD=/usr/sbin/smbd
BASE=/tmp/tavolin-samba
CONF=$BASE/smb.conf
PIDFILE=$BASE/run/smbd.pid
PORTA=445

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

responde() { (exec 3<>/dev/tcp/127.0.0.1/$PORTA) 2>/dev/null; }
rodando() { [ -f "$PIDFILE" ] && kill -0 "$(cat "$PIDFILE")" 2>/dev/null; }

configura() {
  $SUDO install -d -m 0755 "$BASE" "$BASE/run" "$BASE/lock" "$BASE/state" "$BASE/cache" "$BASE/private" "$BASE/log"
  $SUDO install -d -m 0755 "$BASE/kyv" "$BASE/oculto"
  $SUDO tee "$CONF" >/dev/null <<CONF
[global]
  workgroup = TAVOLINTESTE
  netbios name = TAVOLINTESTE
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = $PORTA
  disable netbios = yes
  server role = standalone server
  map to guest = bad user
  restrict anonymous = 0
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  pid directory = $BASE/run
  lock directory = $BASE/lock
  state directory = $BASE/state
  cache directory = $BASE/cache
  private dir = $BASE/private
  log file = $BASE/log/%m.log
  log level = 0

[KYV]
  path = $BASE/kyv
  guest ok = yes
  read only = yes

[OCULTO\$]
  path = $BASE/oculto
  guest ok = yes
  read only = yes
CONF
}

inicia() {
  if [ ! -x "$SMBD" ]; then
    echo "samba: samba is not installed; the SMB tests will be skipped" >&2
    return 0
  fi
  if rodando && responde; then
    echo "samba: already running on 127.0.0.1:$PORTA"
    return 0
  fi
  if responde; then
    echo "samba: another server holds 127.0.0.1:$PORTA; the SMB tests use it or skip" >&2
    return 0
  fi
  configura
  $SUDO "$SMBD" -D -s "$CONF"
  for _ in $(seq 1 100); do
    responde && { echo "samba: running on 127.0.0.1:$PORTA"; return 0; }
    sleep 0.2
  done
  echo "samba: the server did not answer on 127.0.0.1:$PORTA" >&2
  return 1
}

para() {
  if ! rodando; then
    echo "samba: not running"
    return 0
  fi
  $SUDO kill "$(cat "$PIDFILE")" 2>/dev/null || true
  for _ in $(seq 1 50); do
    rodando || break
    sleep 0.2
  done
  echo "samba: stopped"
}

case "${1:-}" in
  start) inicia ;;
  stop) para ;;
  status) responde ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
