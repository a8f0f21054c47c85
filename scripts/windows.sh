#!/usr/bin/env bash
# Windows builds of what has no Qt: the stand-in seal stock library, its stock tool and the seal
# library bridge, cross-built with Debian's mingw-w64 for i686 and x86_64, then:
#   - the 32-bit DLL's export table: the six entry points, undecorated, each a __stdcall function
#     with the size of its arguments (the maker's DLL is found by these names);
#   - under Wine (64-bit and 32-bit), the bridge's tests (calls, two bridges drawing at once,
#     protocol errors) and the stock tool's tests, driven by the Linux build's test programs.
#
#   scripts/windows.sh [LINUX_BUILD]     (default: build; the Windows builds go into LINUX_BUILD/windows)
#
# Wine 32-bit runs only on a kernel that runs 32-bit x86 programs. Where it cannot (some virtual
# machines are built without it) the 32-bit run is left out with a notice, unless
# TAVOLIN_WINE32=exige makes that a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
linux="${1:-build}"
linux="$(cd "$linux" && pwd)"
saida="$linux/windows"
jobs="${TAVOLIN_JOBS:-2}"

for teste in estoque_tst_PonteSelos estoque_tst_FerramentaEstoque; do
  [ -x "$linux/tests/estoque/$teste" ] || { echo "windows.sh: $linux/tests/estoque/$teste não foi construído" >&2; exit 1; }
done

# 1. Cross builds.
for arq in i686 x86_64; do
  cmake -S nerixgeral -B "$saida/$arq" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows/mingw-$arq.cmake" \
    -DCMAKE_BUILD_TYPE=Release ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
  cmake --build "$saida/$arq" -j"$jobs" -- --no-print-directory >/dev/null
done

# The program's parts that build without Qt (tests/windows): the network header beside
# <winnetwk.h>, the version resource and the icon through windres, the version reader.
cmake -S tests/windows -B "$saida/programa" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$saida/programa" -j"$jobs" -- --no-print-directory >/dev/null

# 2. The 32-bit DLL's exports.
dll32="$saida/i686/NerixGeral.dll"
exportados="$(i686-w64-mingw32-objdump -p "$dll32" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[/ {print $NF}' | sort | tr '\n' ' ')"
esperados="CancelarLoteSelo CancelarSelo ConfirmarSelo FinalizaDLL GerarSelo ReservaDescriminada "
if [ "$exportados" != "$esperados" ]; then
  echo "windows.sh: $dll32 exporta [$exportados], esperado [$esperados]" >&2
  exit 1
fi
# __stdcall: the symbol carries the bytes the callee takes off the stack (texts and 32-bit numbers
# 4 each, the 64-bit record number 8).
simbolos="$(i686-w64-mingw32-objdump -t "$dll32")"
for s in GerarSelo@20 ConfirmarSelo@56 CancelarSelo@16 FinalizaDLL@0 ReservaDescriminada@0 CancelarLoteSelo@0; do
  grep -q " _$s\$" <<<"$simbolos" || { echo "windows.sh: $dll32 sem a função __stdcall _$s" >&2; exit 1; }
done
echo "windows.sh: $dll32 exporta as seis entradas sem decoração, __stdcall"

# 3. Wine: one prefix in the build tree, no display needed for console programs.
export WINEPREFIX="$saida/wine" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  WINELOADER=$wine64 $wine64 wineboot -i >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w  # the registry is written when the server ends
  [ -f "$WINEPREFIX/system.reg" ] || { echo "windows.sh: wineboot não criou $WINEPREFIX" >&2; exit 1; }
fi

# One server for the whole run: a server ending between two programs (its idle exit) makes the
# next one fail to connect now and then.
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

roda() {  # architecture, loader
  local arq=$1 carregador=$2 falhou=0
  local w="$saida/$arq"
  for teste in estoque_tst_PonteSelos estoque_tst_FerramentaEstoque; do
    echo "windows.sh: $teste sob Wine ($arq)"
    (cd "$linux/tests/estoque" &&
      WINELOADER=$carregador NERIX_PONTE_PREFIXO=$carregador \
      NERIX_PONTE_PROGRAMA="$w/nerix-ponte.exe" NERIX_PONTE_BIBLIOTECA="$w/NerixGeral.dll" \
      NERIX_PONTE_FERRAMENTA="$w/nerix-estoque.exe" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
      "./$teste" -silent) || falhou=1
  done
  return $falhou
}

resultado=0
# The version reader on the program's resource (FileVersion and Comments as the title shows them),
# on a file without a resource and on one without the 040904E4 table.
(cd "$saida/programa" && WINELOADER=$wine64 $wine64 le-versao.exe com-versao.exe sem-versao.exe sem-tabela.exe) \
  >"$saida/programa/versoes.txt"
esperado="existe=1 tabela=1 FileVersion=[2.0.2.2005] Comments=[16/03/2014]
existe=0 tabela=0 FileVersion=- Comments=-
existe=1 tabela=0 FileVersion=- Comments=-"
if [ "$(tr -d '\r' <"$saida/programa/versoes.txt")" != "$esperado" ]; then
  echo "windows.sh: o leitor de versão leu:" >&2
  cat "$saida/programa/versoes.txt" >&2
  resultado=1
else
  echo "windows.sh: leitor de versão confere com o recurso do programa"
fi
roda x86_64 $wine64 || resultado=1
if "$wine32" --version >/dev/null 2>&1; then
  roda i686 $wine32 || resultado=1
elif [ "${TAVOLIN_WINE32:-}" = exige ]; then
  echo "windows.sh: Wine 32-bit não roda aqui ($wine32)" >&2
  resultado=1
else
  echo "windows.sh: AVISO: Wine 32-bit não roda nesta máquina (o núcleo não executa programas x86 de 32 bits);" \
       "os testes da DLL de 32 bits sob Wine ficaram de fora" >&2
fi
exit $resultado
