// Loads the library named by its argument, says "pronto", then answers each line it reads with the
// library's value, as a program running with that library loaded.
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    void *biblioteca = dlopen(argv[1], RTLD_NOW);
    if (!biblioteca)
        return 3;
    auto valor = reinterpret_cast<int (*)()>(dlsym(biblioteca, "valor"));
    if (!valor)
        return 4;
    std::printf("pronto\n");
    std::fflush(stdout);
    char linha[64];
    while (std::fgets(linha, sizeof linha, stdin)) {
        std::printf("%d\n", valor());
        std::fflush(stdout);
    }
    return 0;
}
