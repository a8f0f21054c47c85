#!/usr/bin/env bash
# Renders the program's SVG drawings (src/app/icones) into the PNG files its resources hold, after
# a drawing changed or a size was added to src/app/Icones.h. The test TesteIcones fails until
# this has been run and the PNG files committed.
#
#   icones.sh [build folder]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target tavolin-icones
QT_QPA_PLATFORM=offscreen "$build/src/app/tavolin-icones" src/app/icones
