#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors, starts the services the tests use
# (each script in scripts/services/ on loopback), runs every test, then the sanitizer job
# (scripts/sanitizers.sh), and stops the services again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
dir="${TAVOLIN_BUILD_DIR:-build-tests}"
# The tests sign update archives with the test key pair; the program under test trusts its public half.
bash scripts/build.sh "$dir" -DTAVOLIN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVOLIN_CHAVE_ATUALIZACAO="$(cat tests/atualizacao/chaves/teste.pub)"

servicos=(scripts/services/*.sh)
para() { for s in "${servicos[@]}"; do [ -f "$s" ] && bash "$s" stop || true; done; }
trap para EXIT
for s in "${servicos[@]}"; do [ -f "$s" ] && bash "$s" start; done
# Every service is running now: a test that finds one missing fails rather than skips.
export CI=true

ctest --test-dir "$dir" --output-on-failure -j2 "$@"

# The stand-in library, its tool and the seal library bridge cross-built for Windows (32 and 64
# bits) and tested under Wine.
bash scripts/windows.sh "$dir"

# Then the same tests under AddressSanitizer and UBSan, and the fuzzing targets for a bounded time
# (about 15 minutes on two cores); TAVOLIN_SANITIZERS=0 leaves them out.
if [ "${TAVOLIN_SANITIZERS:-1}" != 0 ]; then
  bash scripts/sanitizers.sh "$@"
fi
