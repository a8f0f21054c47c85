#!/usr/bin/env bash
# Takes the screenshots of docs/ under Xvfb: the main window in each theme, the print window and
# the windows of the clerk guide (docs/guia-do-escrevente.md), on the demo workstation
# (scripts/demo.sh). The guide's seal pictures issue one demo seal, recorded in the demo database.
#
#   capturas.sh [build folder]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target tavolin tavolin-capturas tavolin-criabanco nerix-estoque NerixGeral
bash scripts/demo.sh "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/src/app/tavolin-capturas" docs
