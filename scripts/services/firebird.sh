#!/usr/bin/env bash
# The Firebird 3 server (Debian's firebird3.0-server) for the tests that reach a database through
# a server: listening on 127.0.0.1 only, SYSDBA's password set to the setting value, started
# without systemd (the guardian fbguard runs the server as the user firebird).
#   firebird.sh start   configure and start; nothing to do when it runs already
#   firebird.sh stop    stop it; nothing to do when it does not run
#   firebird.sh status  exit 0 when it answers on 127.0.0.1:3050
# The SYSDBA password is the one the setup writes into Tavolin.ini ([DB] Password); another value
# can be given in TAVOLIN_DB_SENHA.
set -euo pipefail

FBGUARD=/usr/sbin/fbguard
FBSERVER=/usr/sbin/firebird
CONF=/etc/firebird/3.0/firebird.conf
SECDB=/var/lib/firebird/3.0/system/security3.fdb
RUN=/var/run/firebird3.0
PIDFILE=$RUN/firebird.pid
PORTA=3050
SENHA="${TAVOLIN_DB_SENHA:-pivotlamp}"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

responde() { (exec 3<>/dev/tcp/127.0.0.1/$PORTA) 2>/dev/null; }
# The server accepts SYSDBA with the setting's password (SQLSTATE 28000 is a refused login).
aceitaSenha() {
  local saida
  saida=$(echo "quit;" | isql-fb -q -user SYSDBA -password "$SENHA" "127.0.0.1:/tavolin/sem-banco.fdb" 2>&1 || true)
  [[ "$saida" != *28000* ]]
}
rodando() { pidof -q "$FBGUARD" || pidof -q "$FBSERVER"; }

configura() {
  # Loopback only: replace the active RemoteBindAddress line, or add one.
  if grep -qE '^[[:space:]]*RemoteBindAddress[[:space:]]*=' "$CONF"; then
    $SUDO sed -i -E 's/^[[:space:]]*RemoteBindAddress[[:space:]]*=.*/RemoteBindAddress = 127.0.0.1/' "$CONF"
  else
    echo 'RemoteBindAddress = 127.0.0.1' | $SUDO tee -a "$CONF" >/dev/null
  fi
  # Folders the package's init script would make (and systemd-tmpfiles the lock folder).
  $SUDO install -d -o firebird -g firebird -m 0770 "$RUN" /tmp/firebird
  # Lock files left by embedded use as another user would keep the server out.
  $SUDO chown -R firebird:firebird /tmp/firebird
  # The security database is opened directly (embedded) while the server is down.
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "${SENHA//\'/\'\'}" |
    $SUDO isql-fb -q -user SYSDBA "$SECDB" >/dev/null
  $SUDO chown firebird:firebird "$SECDB"
}

inicia() {
  if [ ! -x "$FBGUARD" ] || [ ! -x "$FBSERVER" ]; then
    echo "firebird: firebird3.0-server is not installed; the server tests will be skipped" >&2
    return 0
  fi
  if rodando && responde && aceitaSenha; then
    echo "firebird: already running on 127.0.0.1:$PORTA"
    return 0
  fi
  # Running as someone else left it (another password, another address): configure it again.
  rodando && para
  configura
  $SUDO rm -f "$PIDFILE"
  $SUDO start-stop-daemon --start --quiet --chuid firebird --pidfile "$PIDFILE" \
    --exec "$FBGUARD" -- -daemon -forever -pidfile "$PIDFILE"
  for _ in $(seq 1 150); do
    responde && { echo "firebird: running on 127.0.0.1:$PORTA"; return 0; }
    sleep 0.2
  done
  echo "firebird: the server did not answer on 127.0.0.1:$PORTA" >&2
  return 1
}

para() {
  if ! rodando; then
    echo "firebird: not running"
    return 0
  fi
  # The guardian first, or it restarts the server.
  $SUDO start-stop-daemon --stop --quiet --oknodo --retry 10 --exec "$FBGUARD" || true
  $SUDO start-stop-daemon --stop --quiet --oknodo --retry 15 --exec "$FBSERVER" || true
  $SUDO rm -f "$PIDFILE"
  echo "firebird: stopped"
}

case "${1:-}" in
  start) inicia ;;
  stop) para ;;
  status) responde ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
