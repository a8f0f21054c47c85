// A seal stock library that fails on purpose, for the bridge's tests: it forwards every call to the
// real stand-in (libNerixReal.so beside it, which finds its NerixGeral.ini there) and, as the
// environment variable NERIX_QUEDA says, crashes or hangs:
//   gerar-queda / gerar-trava       after GerarSelo has reserved the seal
//   confirmar-queda                 before ConfirmarSelo reaches the stock
//   fala                            writes to standard output on every call, then goes on
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

void *real(const char *nome)
{
    static void *biblioteca = [] {
        Dl_info info{};
        dladdr(reinterpret_cast<void *>(&real), &info);
        std::string pasta = info.dli_fname ? info.dli_fname : "";
        pasta = pasta.substr(0, pasta.find_last_of('/') + 1);
        return dlopen((pasta + "libNerixReal.so").c_str(), RTLD_NOW);
    }();
    return biblioteca ? dlsym(biblioteca, nome) : nullptr;
}

bool modo(const char *m)
{
    const char *v = std::getenv("NERIX_QUEDA");
    if (v && std::strcmp(v, "fala") == 0) {
        std::printf("ruido da biblioteca\n");
        std::fflush(stdout);
    }
    return v && std::strcmp(v, m) == 0;
}

}  // namespace

EXPORTA void GerarSelo(unsigned char *resultado, std::int32_t codigo, const unsigned char *usuario, std::int32_t n,
                       const unsigned char *sistema)
{
    using F = void (*)(unsigned char *, std::int32_t, const unsigned char *, std::int32_t, const unsigned char *);
    reinterpret_cast<F>(real("GerarSelo"))(resultado, codigo, usuario, n, sistema);
    if (modo("gerar-queda"))
        std::abort();
    if (modo("gerar-trava"))
        for (;;)
            ::pause();
}

EXPORTA std::int32_t ConfirmarSelo(const unsigned char *a, const unsigned char *b, std::int32_t c,
                                   const unsigned char *d, std::int64_t e, const unsigned char *f,
                                   const unsigned char *g, const unsigned char *h, const unsigned char *i,
                                   const unsigned char *j, std::int32_t k, std::int32_t l, const unsigned char *m)
{
    if (modo("confirmar-queda"))
        std::abort();
    using F = std::int32_t (*)(const unsigned char *, const unsigned char *, std::int32_t, const unsigned char *,
                               std::int64_t, const unsigned char *, const unsigned char *, const unsigned char *,
                               const unsigned char *, const unsigned char *, std::int32_t, std::int32_t,
                               const unsigned char *);
    return reinterpret_cast<F>(real("ConfirmarSelo"))(a, b, c, d, e, f, g, h, i, j, k, l, m);
}

EXPORTA std::int32_t CancelarSelo(const unsigned char *a, std::int32_t b, std::int32_t c, const unsigned char *d)
{
    modo("");
    using F = std::int32_t (*)(const unsigned char *, std::int32_t, std::int32_t, const unsigned char *);
    return reinterpret_cast<F>(real("CancelarSelo"))(a, b, c, d);
}

EXPORTA void FinalizaDLL()
{
    using F = void (*)();
    reinterpret_cast<F>(real("FinalizaDLL"))();
}
