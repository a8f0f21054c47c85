// libFuzzer target: the settings file reader and writer.
#include "AlvosFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (!FuzzArquivoIni(dados, tamanho))
        std::abort();
    return 0;
}
