#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DTAVOLIN_TESTS=OFF -DTAVOLIN_BENCH=OFF
exec build/src/app/tavolin "$@"
