// One draw-and-confirm round trip through the stand-in library (GerarSelo + ConfirmarSelo), for
// stocks of 1,000, 100,000 and 1,000,000 seals, fresh and with 90 % of the seals used, against the
// floor of the durable writes such a round trip cannot do without: two small record writes, each
// synced (pwrite of one record + fdatasync), the least a draw and a confirmation that survive a
// crash must cost. A ratio near 1 means the library adds little to those two syncs; the ratio must
// not grow with the stock's size or fill.
#include "RelatorioComPiso.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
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

// A stock of n seals, the first usados% of them used, made by the stock tool: written in the
// text form and converted, as an office's stock would be.
bool criaEstoque(const fs::path &arquivo, long n, long usados)
{
    {
        std::ofstream texto(arquivo, std::ios::binary);
        texto << "# estoque de selos NerixGeral\n";
        const long quantosUsados = n * usados / 100;
        char linha[256];
        for (long i = 1; i <= n; ++i) {
            if (i <= quantosUsados)
                std::snprintf(linha, sizeof linha,
                              "XB%07ld\tABC\tU\tESCREVENTE\t8\tTAVOLIN\t2026-01-01 10:00:00\t%ld\t12\t034V\t5\tE\tCC\t"
                              "ESCREVENTE\t2026-01-01 10:01:00\testacao\t1234\t5678\n",
                              i, i);
            else
                std::snprintf(linha, sizeof linha, "XB%07ld\tABC\tL\n", i);
            texto << linha;
        }
    }
    const std::string comando = std::string(NERIX_FERRAMENTA) + " --estoque '" + arquivo.string() + "' converte >/dev/null";
    return std::system(comando.c_str()) == 0;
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
    const long usados = state.range(1);
    const fs::path pasta = pastaBase() / ("biblioteca" + std::to_string(n) + "_" + std::to_string(usados));
    fs::create_directories(pasta);
    fs::copy_file(NERIX_BIBLIOTECA, pasta / "libNerixGeral.so", fs::copy_options::overwrite_existing);
    std::ofstream(pasta / "NerixGeral.ini", std::ios::binary) << "[Estoque]\r\nArquivo=estoque\r\n";
    if (!criaEstoque(pasta / "estoque", n, usados)) {
        state.SkipWithError("the stock tool failed");
        return;
    }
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
    const auto rodada = [&]() {
        unsigned char selo[256] = {0};
        gerar(selo, 8, usuario.b, 0, sistema.b);
        if (selo[0] != 13)
            return false;
        const Curto numero(std::string(reinterpret_cast<char *>(selo + 1), 9));
        const Curto codigo(std::string(reinterpret_cast<char *>(selo + 11), 3));
        return confirmar(numero.b, codigo.b, 8, usuario.b, ++registro, livro.b, folha.b, termo.b, vazio.b, tipo.b, 0,
                         0, cobranca.b) == 1;
    };
    // The first call reads and checks the whole stock once per process; not timed.
    if (!rodada()) {
        state.SkipWithError("first round trip refused");
        dlclose(lib);
        return;
    }
    for (auto _ : state) {
        if (!rodada()) {
            state.SkipWithError("draw or confirmation refused");
            break;
        }
    }
    using FinalizaFn = void (*)();
    if (auto finaliza = reinterpret_cast<FinalizaFn>(dlsym(lib, "FinalizaDLL")))
        finaliza();
    dlclose(lib);
    std::error_code erro;
    fs::remove_all(pasta, erro);
}

// The floor: two records of 256 bytes written in place, each followed by fdatasync, in a file
// of the size of a 1,000,000-seal stock.
void BM_PisoDuasGravacoes(benchmark::State &state)
{
    const fs::path arquivo = pastaBase() / "piso";
    const int fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    constexpr off_t kTamanho = 1024 + off_t(1000000) * 512;
    if (fd < 0 || ::ftruncate(fd, kTamanho) != 0) {
        state.SkipWithError("floor file");
        return;
    }
    unsigned char registro[256];
    std::memset(registro, 'x', sizeof registro);
    ::fsync(fd);
    off_t onde = 1024;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            registro[0] = static_cast<unsigned char>(onde);
            if (::pwrite(fd, registro, sizeof registro, onde) != ssize_t(sizeof registro) || ::fdatasync(fd) != 0)
                state.SkipWithError("write");
            onde = onde + 512 < kTamanho ? onde + 512 : 1024;
        }
    }
    ::close(fd);
    ::unlink(arquivo.c_str());
}

}  // namespace

BENCHMARK(BM_PisoDuasGravacoes)->Iterations(90)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SorteiaEConfirma)
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 90}})
    ->Iterations(90)  // a 1,000-seal stock 90 % used has 100 free seals
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    const int resultado = ExecutaComPiso(
        argc, argv,
        {{"BM_SorteiaEConfirma/1000/0", "BM_PisoDuasGravacoes"},
         {"BM_SorteiaEConfirma/100000/0", "BM_PisoDuasGravacoes"},
         {"BM_SorteiaEConfirma/1000000/0", "BM_PisoDuasGravacoes"},
         {"BM_SorteiaEConfirma/1000/90", "BM_PisoDuasGravacoes"},
         {"BM_SorteiaEConfirma/100000/90", "BM_PisoDuasGravacoes"},
         {"BM_SorteiaEConfirma/1000000/90", "BM_PisoDuasGravacoes"},
         {"BM_SorteiaEConfirma/100000/0", "BM_SorteiaEConfirma/1000/0"},
         {"BM_SorteiaEConfirma/1000000/0", "BM_SorteiaEConfirma/1000/0"},
         {"BM_SorteiaEConfirma/100000/90", "BM_SorteiaEConfirma/1000/90"},
         {"BM_SorteiaEConfirma/1000000/90", "BM_SorteiaEConfirma/1000/90"}},
        "Floor: a draw and a confirmation, each one record written in place and synced. The last four\n"
        "lines compare stock sizes with each other: near 1 means the cost does not grow with the stock.");
    std::error_code erro;
    fs::remove_all(pastaBase(), erro);
    return resultado;
}
