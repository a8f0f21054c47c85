#!/usr/bin/env bash
# CUPS for the printing tests: starts cupsd without systemd (listening on localhost and its local
# socket only) and makes a PDF queue (printer-driver-cups-pdf) at 600 dpi the default printer.
#
#   cups.sh start | stop
#
# The queue is "Tavolin_PDF"; every job it prints becomes a PDF file in the folder
# /tmp/tavolin-cups-pdf (override with TAVOLIN_CUPS_PDF_DIR, the tests read the same variable).
# Idempotent: starting twice keeps the running scheduler and the queue; stopping a stopped one is fine.
set -euo pipefail

FILA=Tavolin_PDF
SAIDA="${TAVOLIN_CUPS_PDF_DIR:-/tmp/tavolin-cups-pdf}"
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
PIDFILE=/tmp/tavolin-cupsd.pid
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"

rodando() { lpstat -r 2>/dev/null | grep -q "is running"; }

start() {
    if ! command -v cupsd >/dev/null || [ ! -f "$PPD" ]; then
        echo "cups.sh: cupsd or cups-pdf is not installed; printing tests will skip" >&2
        return 0
    fi
    $SUDO mkdir -p /run/cups /var/spool/cups-pdf/ANONYMOUS
    # Only loopback (the Debian default; a "Port 631" line would listen on every interface).
    $SUDO sed -i -E 's/^Port 631$/Listen localhost:631/' /etc/cups/cupsd.conf
    if ! rodando; then
        # cupsd detaches by itself; keep its pid for stop.
        $SUDO /usr/sbin/cupsd
        for _ in $(seq 1 50); do rodando && break; sleep 0.2; done
        pgrep -o -x cupsd > "$PIDFILE" 2>/dev/null || true
    fi
    rodando || { echo "cups.sh: cupsd did not start" >&2; return 1; }

    $SUDO mkdir -p "$SAIDA"
    $SUDO chmod 0777 "$SAIDA"
    # cups-pdf reads a per-queue configuration named after the queue.
    $SUDO tee "/etc/cups/cups-pdf-$FILA.conf" >/dev/null <<CONF
Out $SAIDA
AnonDirName $SAIDA
Label 1
UserUMask 0000
Grp lp
CONF
    # The instance name in the device address selects cups-pdf-$FILA.conf.
    if ! lpstat -p "$FILA" >/dev/null 2>&1; then
        $SUDO lpadmin -p "$FILA" -E -v "cups-pdf:/$FILA" -P "$PPD" -o Resolution=600dpi -o PageSize=A4 2>/dev/null
    else
        $SUDO lpadmin -p "$FILA" -E -v "cups-pdf:/$FILA" -o Resolution=600dpi -o PageSize=A4 2>/dev/null
    fi
    $SUDO lpadmin -d "$FILA"
    $SUDO cupsenable "$FILA" 2>/dev/null || true
    $SUDO cupsaccept "$FILA" 2>/dev/null || true
    echo "cups.sh: default printer $FILA, PDF files in $SAIDA"
}

stop() {
    if [ -f "$PIDFILE" ]; then
        pid="$(cat "$PIDFILE")"
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            $SUDO kill "$pid" || true
            for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        fi
        rm -f "$PIDFILE"
    fi
    return 0
}

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
