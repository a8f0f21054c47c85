// One draw-and-confirm round trip through the stand-in library, against the floor of one locked
// read, change and rename of a stock file of the same size, for stocks of 1,000 and 100,000 seals.
// A round trip makes two changes of the stock (the draw and the confirmation), so a ratio near 2
// means the library costs little beyond the file work it must do; the ratio should not grow
// with the stock's size.
#include "RelatorioComPiso.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using GerarSeloFn = void (*)(unsigned char *, std::int32_t, const unsigned char *, std::int32_t, const unsigned char *);
using ConfirmarSeloFn = std::int32_t (*)(const unsigned char *, const unsigned char *, std::int32_t,
                                         const unsigned char *, std::int64_t, const unsigned char *,
                                         const unsigned char *, const unsigned char *, const unsigned char *,
                                         const unsigned char *, std::int32_t, std::int32_t, const unsigned char *);

namespace fs = std::filesystem;

fs::path pastaBase()
{
    static const fs::path base = [] {
        char modelo[] = "/tmp/bench_estoque_XXXXXX";
        const char *p = mkdtemp(modelo);
        if (!p)
            throw std::runtime_error("mkdtemp");
        return fs::path(p);
    }();
    return base;
}

// A stock of n free seals: XB0000001 ABC ...
void escreveEstoque(const fs::path &arquivo, long n)
{
    std::string texto = "# estoque de selos NerixGeral\n";
    char linha[64];
    for (long i = 1; i <= n; ++i) {
        std::snprintf(linha, sizeof linha, "XB%07ld\t%c%c%c\tL\n", i, 'A' + int(i % 26), 'A' + int(i / 26 % 26), '0' + int(i % 10));
        texto += linha;
    }
    std::ofstream(arquivo, std::ios::binary) << texto;
}

struct Curto {
    explicit Curto(const std::string &s)
    {
        b[0] = static_cast<unsigned char>(s.size());
        std::memcpy(b + 1, s.data(), s.size());
    }
    unsigned char b[256]{};
};

void BM_SorteiaEConfirma(benchmark::State &state)
{
    const long n = state.range(0);
    const fs::path pasta = pastaBase() / ("biblioteca" + std::to_string(n));
    fs::create_directories(pasta);
    fs::copy_file(NERIX_BIBLIOTECA, pasta / "libNerixGeral.so", fs::copy_options::overwrite_existing);
    std::ofstream(pasta / "NerixGeral.ini", std::ios::binary) << "[Estoque]\r\nArquivo=estoque.txt\r\n";
    escreveEstoque(pasta / "estoque.txt", n);

    void *lib = dlopen((pasta / "libNerixGeral.so").c_str(), RTLD_NOW);
    if (!lib) {
        state.SkipWithError(dlerror());
        return;
    }
    auto gerar = reinterpret_cast<GerarSeloFn>(dlsym(lib, "GerarSelo"));
    auto confirmar = reinterpret_cast<ConfirmarSeloFn>(dlsym(lib, "ConfirmarSelo"));
    const Curto usuario("ESCREVENTE"), sistema("TAVOLIN"), livro("12"), folha("034V"), termo("5"),
        vazio(""), tipo("E"), cobranca("CC");
    std::int64_t registro = 0;
    for (auto _ : state) {
        unsigned char selo[256] = {0};
        gerar(selo, 8, usuario.b, 0, sistema.b);
        if (selo[0] != 13) {
            state.SkipWithError("stock ran out");
            break;
        }
        const Curto numero(std::string(reinterpret_cast<char *>(selo + 1), 9));
        const Curto codigo(std::string(reinterpret_cast<char *>(selo + 11), 3));
        if (confirmar(numero.b, codigo.b, 8, usuario.b, ++registro, livro.b, folha.b, termo.b, vazio.b, tipo.b, 0,
                      0, cobranca.b) != 1) {
            state.SkipWithError("confirmation refused");
            break;
        }
    }
    dlclose(lib);
}

// The least any change of the stock must do: lock, read the whole file, change a byte, write the
// new file, flush it and rename it over the old one.
void BM_PisoTrocaDoArquivo(benchmark::State &state)
{
    const long n = state.range(0);
    const fs::path pasta = pastaBase() / ("piso" + std::to_string(n));
    fs::create_directories(pasta);
    const std::string arquivo = (pasta / "estoque.txt").string();
    escreveEstoque(arquivo, n);
    const std::string trava = arquivo + ".lock";
    const std::string novo = arquivo + ".novo";
    std::string texto;
    std::size_t posicao = 0;
    for (auto _ : state) {
        const int ft = ::open(trava.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ::flock(ft, LOCK_EX);
        texto.clear();
        const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
        char bloco[65536];
        for (ssize_t r; (r = ::read(fd, bloco, sizeof bloco)) > 0;)
            texto.append(bloco, std::size_t(r));
        ::close(fd);
        posicao = texto.find("\tL\n", posicao);
        if (posicao == std::string::npos)
            posicao = texto.find("\tR\n");
        texto[posicao + 1] = texto[posicao + 1] == 'L' ? 'R' : 'L';
        const int fn = ::open(novo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (::write(fn, texto.data(), texto.size()) != ssize_t(texto.size()))
            state.SkipWithError("write");
        ::fsync(fn);
        ::close(fn);
        ::rename(novo.c_str(), arquivo.c_str());
        ::close(ft);
    }
}

}  // namespace

BENCHMARK(BM_PisoTrocaDoArquivo)->Arg(1000)->Arg(100000)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SorteiaEConfirma)->Arg(1000)->Arg(100000)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    const int resultado =
        ExecutaComPiso(argc, argv,
                       {{"BM_SorteiaEConfirma/1000", "BM_PisoTrocaDoArquivo/1000"},
                        {"BM_SorteiaEConfirma/100000", "BM_PisoTrocaDoArquivo/100000"}},
                       "A draw and a confirmation each rewrite the stock: about 2 x the floor is the least.");
    std::error_code erro;
    fs::remove_all(pastaBase(), erro);
    return resultado;
}
