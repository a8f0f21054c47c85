#!/usr/bin/env bash
# Puts the stand-in seal stock library where a built Tavolin looks for it and, when that folder has
# no stock yet, loads a demo stock of 1,000 seals (XBCD00001-XBCD01000) with the stock tool.
#   bash nerixgeral/demo-estoque.sh BUILD_DIR [DLLS_DIR]
# DLLS_DIR defaults to the "DLLs" folder beside the program's folder (BUILD_DIR/src/DLLs for
# BUILD_DIR/src/app/tavolin). Safe to run again: an existing stock is left as it is.
set -euo pipefail
build="${1:?usage: demo-estoque.sh BUILD_DIR [DLLS_DIR]}"
dlls="${2:-$build/src/DLLs}"
biblioteca="$build/nerixgeral/libNerixGeral.so"
ferramenta="$build/nerixgeral/nerix-estoque"
for f in "$biblioteca" "$ferramenta"; do
  [ -f "$f" ] || { echo "demo-estoque: $f is missing; build the project first" >&2; exit 1; }
done
mkdir -p "$dlls"
# Written beside and renamed, so a running Tavolin never maps a half-copied library.
cp "$biblioteca" "$dlls/libNerixGeral.so.novo"
mv -f "$dlls/libNerixGeral.so.novo" "$dlls/libNerixGeral.so"
if [ -f "$dlls/NerixGeral.ini" ] && "$ferramenta" --ini "$dlls/NerixGeral.ini" resumo >/dev/null 2>&1; then
  echo "demo-estoque: stock already in $dlls"
else
  "$ferramenta" --ini "$dlls/NerixGeral.ini" carrega XBCD00001-XBCD01000
fi
"$ferramenta" --ini "$dlls/NerixGeral.ini" resumo
