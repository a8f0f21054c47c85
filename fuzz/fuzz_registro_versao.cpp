// libFuzzer target: the version record reader.
#include "AlvosFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (!FuzzRegistroVersao(dados, tamanho))
        std::abort();
    return 0;
}
