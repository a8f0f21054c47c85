#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors, starts the services the tests use
# (each script in scripts/services/ on loopback), runs every test and stops the services again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
dir="${TAVOLIN_BUILD_DIR:-build-tests}"
bash scripts/build.sh "$dir" -DTAVOLIN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

servicos=(scripts/services/*.sh)
para() { for s in "${servicos[@]}"; do [ -f "$s" ] && bash "$s" stop || true; done; }
trap para EXIT
for s in "${servicos[@]}"; do [ -f "$s" ] && bash "$s" start; done

ctest --test-dir "$dir" --output-on-failure -j2 "$@"
