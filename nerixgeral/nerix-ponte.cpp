// nerix-ponte: hosts the seal stock library in a process of its own and serves its six calls over
// standard input and output, so that a program of another bitness (a 64-bit program and the
// maker's 32-bit library on Windows) or one that must survive the library's crash can use it.
//
//   nerix-ponte LIBRARY
//
// The protocol (PonteProtocolo.h) answers one request at a time. The process ends when its input
// closes. A frame that cannot be read whole, or is larger than any request can be, ends it too
// (code 3): the stream can no longer be followed. Whatever the library writes to standard output
// goes to standard error, so it never mixes with the answers.
#include "PonteProtocolo.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define NERIX_CHAMADA __stdcall
#else
#define NERIX_CHAMADA
#endif

using namespace nerix::ponte;

extern "C" {
using GerarSeloFn = void(NERIX_CHAMADA *)(unsigned char *, std::int32_t, const unsigned char *, std::int32_t,
                                          const unsigned char *);
using ConfirmarSeloFn = std::int32_t(NERIX_CHAMADA *)(const unsigned char *, const unsigned char *, std::int32_t,
                                                      const unsigned char *, std::int64_t, const unsigned char *,
                                                      const unsigned char *, const unsigned char *,
                                                      const unsigned char *, const unsigned char *, std::int32_t,
                                                      std::int32_t, const unsigned char *);
using CancelarSeloFn = std::int32_t(NERIX_CHAMADA *)(const unsigned char *, std::int32_t, std::int32_t,
                                                     const unsigned char *);
using FinalizaDLLFn = void(NERIX_CHAMADA *)();
// The two batch entry points take no arguments in the form this bridge serves them.
using LoteFn = std::int32_t(NERIX_CHAMADA *)();
}

namespace {

// The answers' own channel: the original standard output, taken before the library can write.
#if defined(_WIN32)
HANDLE g_saida = INVALID_HANDLE_VALUE;
HANDLE g_entrada = INVALID_HANDLE_VALUE;

void preparaCanais()
{
    g_entrada = GetStdHandle(STD_INPUT_HANDLE);
    // A handle of its own: moving the C runtime's stdout below closes the original one.
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &g_saida, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    // The library's printf and its WriteFile on the output handle both land on standard error.
    HANDLE erro = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, erro);
    std::fflush(stdout);
    _dup2(_fileno(stderr), _fileno(stdout));
}

// Reads exactly n bytes; the count read before the end of the input.
std::size_t leTudo(void *destino, std::size_t n)
{
    std::size_t feito = 0;
    auto *p = static_cast<unsigned char *>(destino);
    while (feito < n) {
        DWORD lidos = 0;
        if (!ReadFile(g_entrada, p + feito, DWORD(n - feito), &lidos, nullptr) || lidos == 0)
            break;
        feito += lidos;
    }
    return feito;
}

bool gravaTudo(const void *origem, std::size_t n)
{
    std::size_t feito = 0;
    const auto *p = static_cast<const unsigned char *>(origem);
    while (feito < n) {
        DWORD gravados = 0;
        if (!WriteFile(g_saida, p + feito, DWORD(n - feito), &gravados, nullptr) || gravados == 0)
            return false;
        feito += gravados;
    }
    return true;
}
#else
int g_saida = -1;

void preparaCanais()
{
    g_saida = ::dup(1);
    std::fflush(stdout);
    ::dup2(2, 1);
}

std::size_t leTudo(void *destino, std::size_t n)
{
    std::size_t feito = 0;
    auto *p = static_cast<unsigned char *>(destino);
    while (feito < n) {
        const ssize_t r = ::read(0, p + feito, n - feito);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        feito += std::size_t(r);
    }
    return feito;
}

bool gravaTudo(const void *origem, std::size_t n)
{
    std::size_t feito = 0;
    const auto *p = static_cast<const unsigned char *>(origem);
    while (feito < n) {
        const ssize_t r = ::write(g_saida, p + feito, n - feito);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        feito += std::size_t(r);
    }
    return true;
}
#endif

bool envia(const std::string &conteudo)
{
    const std::string quadro = Quadro(conteudo);
    return gravaTudo(quadro.data(), quadro.size());
}

struct Biblioteca {
    GerarSeloFn gerar = nullptr;
    ConfirmarSeloFn confirmar = nullptr;
    CancelarSeloFn cancelar = nullptr;
    FinalizaDLLFn finaliza = nullptr;
    LoteFn reserva = nullptr;
    LoteFn cancelaLote = nullptr;

    std::uint8_t Entradas() const
    {
        return std::uint8_t((gerar ? kTemGerarSelo : 0) | (confirmar ? kTemConfirmarSelo : 0) |
                            (cancelar ? kTemCancelarSelo : 0) | (finaliza ? kTemFinalizaDLL : 0) |
                            (reserva ? kTemReservaDescriminada : 0) | (cancelaLote ? kTemCancelarLoteSelo : 0));
    }
};

// Loads the library and looks its entry points up by name; the loader's message when it fails.
bool carrega(const char *caminho, Biblioteca &b, std::string &erro)
{
#if defined(_WIN32)
    HMODULE h = LoadLibraryA(caminho);
    if (!h) {
        erro = "LoadLibrary falhou (erro " + std::to_string(GetLastError()) + ")";
        return false;
    }
    auto procura = [h](const char *nome) { return reinterpret_cast<void *>(GetProcAddress(h, nome)); };
#else
    void *h = ::dlopen(caminho, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char *e = ::dlerror();
        erro = e ? e : "dlopen falhou";
        return false;
    }
    auto procura = [h](const char *nome) { return ::dlsym(h, nome); };
#endif
    b.gerar = reinterpret_cast<GerarSeloFn>(procura("GerarSelo"));
    b.confirmar = reinterpret_cast<ConfirmarSeloFn>(procura("ConfirmarSelo"));
    b.cancelar = reinterpret_cast<CancelarSeloFn>(procura("CancelarSelo"));
    b.finaliza = reinterpret_cast<FinalizaDLLFn>(procura("FinalizaDLL"));
    b.reserva = reinterpret_cast<LoteFn>(procura("ReservaDescriminada"));
    b.cancelaLote = reinterpret_cast<LoteFn>(procura("CancelarLoteSelo"));
    return true;
}

// One length-prefixed text argument as the library reads it.
struct Curto {
    unsigned char b[256]{};
    explicit Curto(const std::string &s)
    {
        b[0] = static_cast<unsigned char>(s.size());
        std::memcpy(b + 1, s.data(), s.size());
    }
};

std::string ausente() { return std::string(1, char(kAusente)); }

// Answers one request.
std::string atende(const Biblioteca &b, const std::string &pedido)
{
    Leitor l(pedido);
    const std::uint8_t chamada = l.Byte();
    switch (chamada) {
    case kGerarSelo: {
        const std::int32_t codigo = l.Int32();
        const Curto usuario(l.Texto());
        const std::int32_t n = l.Int32();
        const Curto sistema(l.Texto());
        if (!l.Fim())
            break;
        if (!b.gerar)
            return ausente();
        unsigned char resultado[256] = {0};
        b.gerar(resultado, codigo, usuario.b, n, sistema.b);
        Escritor e;
        e.Byte(kOk);
        e.Texto(std::string(reinterpret_cast<const char *>(resultado + 1), resultado[0]));
        return e.conteudo;
    }
    case kConfirmarSelo: {
        const Curto numero(l.Texto()), aleatorio(l.Texto());
        const std::int32_t codigo = l.Int32();
        const Curto usuario(l.Texto());
        const std::int64_t registro = l.Int64();
        const Curto livro(l.Texto()), folha(l.Texto()), termo(l.Texto()), vazio(l.Texto()), tipo(l.Texto());
        const std::int32_t zero1 = l.Int32(), zero2 = l.Int32();
        const Curto cobranca(l.Texto());
        if (!l.Fim())
            break;
        if (!b.confirmar)
            return ausente();
        Escritor e;
        e.Byte(kOk);
        e.Int32(b.confirmar(numero.b, aleatorio.b, codigo, usuario.b, registro, livro.b, folha.b, termo.b, vazio.b,
                            tipo.b, zero1, zero2, cobranca.b));
        return e.conteudo;
    }
    case kCancelarSelo: {
        const Curto numero(l.Texto());
        const std::int32_t zero1 = l.Int32(), zero2 = l.Int32();
        const Curto usuario(l.Texto());
        if (!l.Fim())
            break;
        if (!b.cancelar)
            return ausente();
        Escritor e;
        e.Byte(kOk);
        e.Int32(b.cancelar(numero.b, zero1, zero2, usuario.b));
        return e.conteudo;
    }
    case kFinalizaDLL:
        if (!l.Fim())
            break;
        if (!b.finaliza)
            return ausente();
        b.finaliza();
        return std::string(1, char(kOk));
    case kReservaDescriminada:
    case kCancelarLoteSelo: {
        if (!l.Fim())
            break;
        const LoteFn f = chamada == kReservaDescriminada ? b.reserva : b.cancelaLote;
        if (!f)
            return ausente();
        Escritor e;
        e.Byte(kOk);
        e.Int32(f());
        return e.conteudo;
    }
    default: {
        Escritor e;
        e.Byte(kPedidoInvalido);
        e.Texto("chamada desconhecida " + std::to_string(chamada));
        return e.conteudo;
    }
    }
    Escritor e;
    e.Byte(kPedidoInvalido);
    e.Texto("argumentos inválidos para a chamada " + std::to_string(chamada));
    return e.conteudo;
}

}  // namespace

int main(int argc, char **argv)
{
    preparaCanais();
    if (argc != 2) {
        std::fprintf(stderr, "uso: nerix-ponte BIBLIOTECA\n");
        return 2;
    }

    Biblioteca b;
    std::string erro;
    const bool carregou = carrega(argv[1], b, erro);
    Escritor saudacao;
    saudacao.conteudo = kSaudacao;
    saudacao.Byte(carregou ? kOk : kNaoCarregou);
    saudacao.Byte(b.Entradas());
    saudacao.Texto(erro.substr(0, 255));
    if (!envia(saudacao.conteudo) || !carregou)
        return carregou ? 1 : 0;

    for (;;) {
        unsigned char cabecalho[4];
        const std::size_t n = leTudo(cabecalho, sizeof cabecalho);
        if (n == 0)
            return 0;  // the program closed the pipe
        if (n < sizeof cabecalho) {
            std::fprintf(stderr, "nerix-ponte: quadro incompleto (cabeçalho de %zu bytes)\n", n);
            return 3;
        }
        const std::uint32_t tamanho = LeU32(cabecalho);
        if (tamanho == 0 || tamanho > kMaiorQuadro) {
            std::fprintf(stderr, "nerix-ponte: quadro de %u bytes recusado (máximo %u)\n", unsigned(tamanho),
                         unsigned(kMaiorQuadro));
            return 3;
        }
        std::string pedido(tamanho, '\0');
        const std::size_t lidos = leTudo(pedido.data(), tamanho);
        if (lidos < tamanho) {
            std::fprintf(stderr, "nerix-ponte: quadro incompleto (%zu de %u bytes)\n", lidos, unsigned(tamanho));
            return 3;
        }
        if (!envia(atende(b, pedido)))
            return 1;
    }
}
