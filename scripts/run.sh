#!/usr/bin/env bash
# Installs what the program needs, builds it, prepares the demo workstation when missing (an
# embedded database under demo/ with the user ADMIN, password ADMIN, and a stock of 1,000 seals;
# see scripts/demo.sh) and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DTAVOLIN_TESTS=OFF -DTAVOLIN_BENCH=OFF
bash scripts/demo.sh build
exec build/src/app/tavolin "$@"
