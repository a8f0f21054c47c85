// Test helper: loads the seal stock library by path and draws seals, one per output line.
//   sorteia BIBLIOTECA QUANTIDADE   (a negative quantity draws until the stock is empty)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlfcn.h>

using GerarSeloFn = void (*)(unsigned char *, std::int32_t, const unsigned char *, std::int32_t, const unsigned char *);

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    void *biblioteca = dlopen(argv[1], RTLD_NOW);
    if (!biblioteca) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto gerar = reinterpret_cast<GerarSeloFn>(dlsym(biblioteca, "GerarSelo"));
    if (!gerar)
        return 1;
    const long quantidade = std::strtol(argv[2], nullptr, 10);
    const unsigned char usuario[] = "\x05TESTE";
    const unsigned char sistema[] = "\x07TAVOLIN";
    for (long i = 0; quantidade < 0 || i < quantidade; ++i) {
        unsigned char selo[256] = {0};
        gerar(selo, 8, usuario, 0, sistema);
        if (selo[0] == 0)
            break;
        std::fwrite(selo + 1, 1, selo[0], stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    dlclose(biblioteca);
    return 0;
}
