// libFuzzer target: the update archive's unpacking.
#include "AlvosFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (!FuzzDesempacota(dados, tamanho))
        std::abort();
    return 0;
}
