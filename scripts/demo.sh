#!/usr/bin/env bash
# Prepares a demo workstation for a built program, keeping whatever is already there:
#   - an embedded database demo/Tavolin.fdb with a first user (login ADMIN, password ADMIN);
#   - the settings file Tavolin.ini beside the program, pointing at it;
#   - the stand-in seal stock library in the "DLLs" folder beside the program's folder, with a
#     stock of 1,000 seals (DEMO00001 to DEMO01000).
#
#   demo.sh [build folder]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
raiz="$(pwd)"
build="$(cd "${1:-build}" && pwd)"

programa="$build/src/app"
dlls="$build/src/DLLs"
demo="$raiz/demo"
banco="$demo/Tavolin.fdb"
ini="$programa/Tavolin.ini"

mkdir -p "$demo" "$dlls"
if [ ! -f "$banco" ]; then
    "$build/db/tavolin-criabanco" "$banco" --nome Administrador --login ADMIN --senha ADMIN
fi
if [ ! -f "$ini" ]; then
    # The embedded engine needs no account; CaminhoServer set means no search for a server.
    printf '[GERAL]\r\nCaminhoServer=%s\r\nDB=%s\r\n[DB]\r\nUser_Name=\r\nPassword=\r\n' "$banco" "$banco" > "$ini"
fi
# The stand-in as just built (the program itself never refreshes a library it already has).
cp -u "$build/nerixgeral/libNerixGeral.so" "$dlls/libNerixGeral.so"
if [ ! -f "$dlls/NerixGeral.ini" ]; then
    "$build/nerixgeral/nerix-estoque" --ini "$dlls/NerixGeral.ini" carrega DEMO00001-DEMO01000
fi
"$build/nerixgeral/nerix-estoque" --ini "$dlls/NerixGeral.ini" resumo
