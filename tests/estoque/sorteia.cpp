// Test helper: loads the seal stock library by path and draws seals, one per output line.
//   sorteia BIBLIOTECA QUANTIDADE [MODO]   (a negative quantity draws until the stock is empty)
// MODO "reserva" (the default) prints each seal drawn and leaves it reserved; "confirma" confirms
// each one, printing "S <seal>" after the draw and "C <seal>" after the confirmation; "longo"
// draws under a user name of 255 characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>

using GerarSeloFn = void (*)(unsigned char *, std::int32_t, const unsigned char *, std::int32_t, const unsigned char *);
using ConfirmarSeloFn = std::int32_t (*)(const unsigned char *, const unsigned char *, std::int32_t,
                                         const unsigned char *, std::int64_t, const unsigned char *,
                                         const unsigned char *, const unsigned char *, const unsigned char *,
                                         const unsigned char *, std::int32_t, std::int32_t, const unsigned char *);

namespace {
struct Curto {
    explicit Curto(const std::string &s)
    {
        b[0] = static_cast<unsigned char>(s.size());
        std::memcpy(b + 1, s.data(), s.size());
    }
    unsigned char b[256]{};
};
}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    const std::string modo = argc == 4 ? argv[3] : "reserva";
    void *biblioteca = dlopen(argv[1], RTLD_NOW);
    if (!biblioteca) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto gerar = reinterpret_cast<GerarSeloFn>(dlsym(biblioteca, "GerarSelo"));
    auto confirmar = reinterpret_cast<ConfirmarSeloFn>(dlsym(biblioteca, "ConfirmarSelo"));
    if (!gerar || !confirmar)
        return 1;
    const long quantidade = std::strtol(argv[2], nullptr, 10);
    const Curto usuario(modo == "longo" ? std::string(255, 'L') : std::string("TESTE"));
    const Curto sistema("TAVOLIN"), livro("12"), folha("034V"), termo("5"), vazio(""), tipo("E"), cobranca("CC");
    for (long i = 0; quantidade < 0 || i < quantidade; ++i) {
        unsigned char selo[256] = {0};
        gerar(selo, 8, usuario.b, 0, sistema.b);
        if (selo[0] == 0)
            break;
        const std::string texto(reinterpret_cast<char *>(selo + 1), selo[0]);
        if (modo != "confirma") {
            std::printf("%s\n", texto.c_str());
            std::fflush(stdout);
            continue;
        }
        std::printf("S %s\n", texto.c_str());
        std::fflush(stdout);
        const Curto numero(texto.substr(0, 9)), codigo(texto.substr(10, 3));
        if (confirmar(numero.b, codigo.b, 8, usuario.b, i + 1, livro.b, folha.b, termo.b, vazio.b, tipo.b, 0, 0,
                      cobranca.b) != 1)
            return 3;
        std::printf("C %s\n", texto.c_str());
        std::fflush(stdout);
    }
    dlclose(biblioteca);
    return 0;
}
