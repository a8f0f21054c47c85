#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UBSan in its own folder (clang, so that the
# libFuzzer targets are built too), runs the tests there, then fuzzes each reader of outside input
# for a bounded time. Services the tests need must already run (scripts/test.sh starts them).
#   TAVOLIN_SANITIZER_DIR   build folder (default build-sanitizers)
#   TAVOLIN_FUZZ_SEGUNDOS   seconds per fuzzing target (default 30)
# Extra arguments go to ctest (e.g. -L unit). A fuzzing target that fails leaves its input in
# <build folder>/fuzz-falhas/: copy it to fuzz/corpus/<target>/ so the test fuzz_Corpus keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz="$PWD"
dir="${TAVOLIN_SANITIZER_DIR:-build-sanitizers}"
segundos="${TAVOLIN_FUZZ_SEGUNDOS:-30}"

lancador=()
if command -v ccache >/dev/null; then
  lancador=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# As scripts/test.sh: the program under test trusts the test key that signs the update archives.
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVOLIN_SANITIZERS=ON \
  -DTAVOLIN_BENCH=OFF -DTAVOLIN_CHAVE_ATUALIZACAO="$(cat tests/atualizacao/chaves/teste.pub)" "${lancador[@]}"
cmake --build "$dir" -j"$(nproc)"

# The leak check does not follow the thread-local storage of libraries loaded at run time (it
# crashes reading the entries of the Firebird engine once unloaded); their blocks are still
# ordinary heap memory, reachable from the thread that owns them.
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$raiz/scripts/sanitizers/lsan.supp:print_suppressions=0"

ctest --test-dir "$dir" --output-on-failure -j2 "$@"

falhas="$dir/fuzz-falhas"
mkdir -p "$falhas"
resultado=0
for alvo in arquivo_ini registro_versao desempacota; do
  trabalho="$dir/fuzz-corpus/$alvo"
  mkdir -p "$trabalho"
  echo "== fuzz_$alvo: ${segundos}s"
  if ! "$dir/fuzz/fuzz_$alvo" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$falhas/$alvo-" -print_final_stats=1 "$trabalho" "fuzz/corpus/$alvo"; then
    echo "fuzz_$alvo failed: input in $falhas" >&2
    resultado=1
  fi
done
exit $resultado
