#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Tavolin need.
# Idempotent: apt-get skips what is already there.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

BUILD_PKGS=(
  build-essential cmake pkg-config git dpkg-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6sql6-ibase libgl-dev qt6-translations-l10n
  libsodium-dev libcurl4-openssl-dev libarchive-dev libsmbclient-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  fonts-liberation2 fontconfig libfontconfig-dev libcups2-dev
)
TEST_PKGS=(
  xvfb xauth libbenchmark-dev hyperfine curl
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  firebird3.0-server python3-pyftpdlib samba
  clang libclang-rt-dev
  openbox xdotool x11-utils imagemagick xclip
  # Windows builds of the stand-in library, its tool and the bridge, run under Wine (scripts/windows.sh)
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64
)

# Whether this kernel runs 32-bit x86 programs: a 93-byte static ELF that only calls exit(0)
# (ELF header, one loadable segment, then mov eax,1; xor ebx,ebx; int 0x80). Some virtual machines
# are built without it; Wine 32-bit (and the i386 half of the archive it needs) is then useless.
corre_32bits() {
  local f rc=0
  f="$(mktemp)"
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$f"
  printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' >>"$f"
  printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00' >>"$f"
  printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' >>"$f"
  printf '\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' >>"$f"
  printf '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >>"$f"
  chmod +x "$f"
  "$f" 2>/dev/null || rc=$?
  rm -f "$f"
  return "$rc"
}
if corre_32bits; then
  TEST_PKGS+=(wine32:i386)
fi

want=("${BUILD_PKGS[@]}")
if [ "${1:-}" = "--tests" ]; then want+=("${TEST_PKGS[@]}"); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  # Wine 32-bit comes from the i386 architecture of the archive.
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update
  # firebird3.0-server asks for a SYSDBA password through debconf; answer it non-interactively.
  echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections || true
  # The servers these packages bring (Firebird, CUPS, Samba) must not start on their own on every
  # interface: the test services start them on loopback. Keep the install from starting services.
  guarda=""
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
    $SUDO chmod +x /usr/sbin/policy-rc.d
    guarda=1
  fi
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}" || { [ -n "$guarda" ] && $SUDO rm -f /usr/sbin/policy-rc.d; exit 1; }
  [ -n "$guarda" ] && $SUDO rm -f /usr/sbin/policy-rc.d
  # On a machine run by systemd the units are enabled anyway; the tests start their own instances.
  if command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
    for u in smbd nmbd firebird3.0; do $SUDO systemctl disable --now "$u" >/dev/null 2>&1 || true; done
  fi
fi
