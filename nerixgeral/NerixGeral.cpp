// The stand-in for the maker's seal stock library. Its entry points keep the maker's argument lists:
// texts by address as one length byte and up to 255 Windows-1252 bytes, 32-bit whole numbers, a
// 64-bit record number, C linkage (__stdcall on 32-bit Windows). No call lets an error reach the
// caller: a stock that cannot be read gives an empty seal or 0, and a line in the failure log.
#include "Estoque.h"
#include "EstoqueFixo.h"
#include "Processo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "Sistema.h"

#if defined(_WIN32)
#include <windows.h>
#define NERIX_EXPORTA extern "C" __declspec(dllexport)
#else
#include <dlfcn.h>
#define NERIX_EXPORTA extern "C" __attribute__((visibility("default")))
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define NERIX_CHAMADA __stdcall
#else
#define NERIX_CHAMADA
#endif

namespace {

std::string texto(const unsigned char *curto)
{
    if (!curto)
        return {};
    return nerix::Utf8DeWindows1252(std::string_view(reinterpret_cast<const char *>(curto + 1), curto[0]));
}

// The bytes of a length-prefixed text as given (seal numbers and codes are plain ASCII).
std::string bruto(const unsigned char *curto)
{
    if (!curto)
        return {};
    return std::string(reinterpret_cast<const char *>(curto + 1), curto[0]);
}

// This library's own file, so that its ini is found beside it whatever folder it was loaded from.
std::string arquivoDaBiblioteca()
{
#if defined(_WIN32)
    HMODULE modulo = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&arquivoDaBiblioteca), &modulo))
        return {};
    char caminho[MAX_PATH];
    const DWORD n = GetModuleFileNameA(modulo, caminho, MAX_PATH);
    return n ? std::string(caminho, n) : std::string();
#else
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&arquivoDaBiblioteca), &info) || !info.dli_fname)
        return {};
    return info.dli_fname;
#endif
}

std::string iniDaBiblioteca()
{
    const std::string biblioteca = arquivoDaBiblioteca();
    const std::size_t barra = biblioteca.find_last_of("/\\");
    const std::string pasta = barra == std::string::npos ? std::string() : biblioteca.substr(0, barra + 1);
    return pasta + "NerixGeral.ini";
}

std::string pastaDe(const std::string &arquivo)
{
    const std::size_t barra = arquivo.find_last_of("/\\");
    return barra == std::string::npos ? std::string() : arquivo.substr(0, barra + 1);
}

// The interface can only answer with an empty seal or 0, so each failure is also written, one
// line each, to a log the office can read: the ini's Log, else NerixGeral.log beside the stock
// (beside the ini when the stock is not known). Created with the stock's permissions, so that
// every clerk's workstation can add to it.
void registraFalha(const nerix::Configuracao &c, const std::string &ini, const char *entrada, const std::string &texto)
{
    const std::string log = !c.log.empty()       ? c.log
                            : !c.arquivo.empty() ? pastaDe(c.arquivo) + "NerixGeral.log"
                                                 : pastaDe(ini) + "NerixGeral.log";
    const std::string linha = nerix::HoraAtual() + " " + nerix::NomeEstacao() + " processo " +
                              std::to_string(nerix::ProcessoAtual()) + " " + entrada + ": " + texto + "\n";
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size == 0)
        nerix::CopiaPermissoes(fd, !c.arquivo.empty() && ::access(c.arquivo.c_str(), F_OK) == 0 ? c.arquivo : ini);
    if (::write(fd, linha.data(), linha.size()) < 0) {
        // Nowhere left to report to.
    }
    ::close(fd);
}

// The stock of this process in the form of records changed in place, kept open between calls so
// that the whole-stock check runs once, when it is first used.
std::mutex g_mutex;
nerix::EstoqueFixo *g_fixo = nullptr;

void fechaFixo()
{
    delete g_fixo;
    g_fixo = nullptr;
}

// A program that unloads the library without FinalizaDLL still gets the stock closed.
struct AoDescarregar {
    ~AoDescarregar() { fechaFixo(); }
} g_aoDescarregar;

// The open stock for the file, or nullptr when the file is in the text form.
nerix::EstoqueFixo *fixoPara(const nerix::Configuracao &c)
{
    if (g_fixo && g_fixo->Aberto() && g_fixo->Nome() == c.arquivo)
        return g_fixo;
    fechaFixo();
    if (!nerix::EstoqueFixo::EhFormaFixa(c.arquivo))
        return nullptr;
    auto fixo = std::make_unique<nerix::EstoqueFixo>();
    fixo->Abre(c.arquivo, true, c.esperaMs, true);
    g_fixo = fixo.release();
    return g_fixo;
}

// Runs one call against the stock named by the ini; failures are logged and give the result
// falha. The stock is checked whole again on the next call after a failure.
template <typename R, typename F>
R comEstoque(const char *entrada, R falha, F &&operacao)
{
    const std::lock_guard<std::mutex> guarda(g_mutex);
    const std::string ini = iniDaBiblioteca();
    nerix::Configuracao c;
    try {
        c = nerix::LeConfiguracao(ini);
        if (!c.iniExiste)
            throw nerix::ErroEstoque("não foi possível ler " + ini);
        if (c.arquivo.empty())
            throw nerix::ErroEstoque(ini + " não indica o arquivo do estoque ([Estoque] Arquivo=)");
        try {
            return operacao(c, fixoPara(c));
        } catch (const nerix::EstoqueConvertido &) {
            // Converted by the tool while this call waited for the text form's lock.
            return operacao(c, fixoPara(c));
        }
    } catch (const std::exception &e) {
        fechaFixo();
        registraFalha(c, ini, entrada, e.what());
    } catch (...) {
        fechaFixo();
        registraFalha(c, ini, entrada, "falha desconhecida");
    }
    return falha;
}

// In the text form: reservations of this workstation whose process has ended are handed back.
bool liberaEncerradasTexto(nerix::Estoque &estoque)
{
    bool liberou = false;
    const std::string estacao = nerix::NomeEstacao();
    for (std::size_t p = estoque.Primeira(); p != nerix::Estoque::npos; p = estoque.Seguinte(p)) {
        if (estoque.Estado(p) != 'R')
            continue;
        const std::vector<std::string> c = estoque.Campos(p);
        if (c.size() >= 10 && c[7] == estacao &&
            nerix::ProcessoEncerrado(std::atoll(c[8].c_str()), std::strtoull(c[9].c_str(), nullptr, 10))) {
            estoque.Troca(p, {c[0], c[1], "D", c[3], nerix::HoraAtual(),
                              "liberado: processo " + c[8] + " encerrado em " + estacao});
            liberou = true;
        }
    }
    return liberou;
}

}  // namespace

NERIX_EXPORTA void NERIX_CHAMADA GerarSelo(unsigned char *resultado, std::int32_t codigoSistema,
                                           const unsigned char *usuario, std::int32_t /*n*/,
                                           const unsigned char *sistema)
{
    if (!resultado)
        return;
    resultado[0] = 0;
    const std::string selo = comEstoque("GerarSelo", std::string(), [&](const nerix::Configuracao &c, nerix::EstoqueFixo *fixo) {
        if (fixo) {
            nerix::Selo s;
            return fixo->Sorteia(texto(usuario), codigoSistema, texto(sistema), s) ? s.numero + " " + s.codigo
                                                                                    : std::string();
        }
        std::string sorteado;
        nerix::AlteraEstoque(
            c.arquivo, false,
            [&](nerix::Estoque &estoque) {
                const bool liberou = liberaEncerradasTexto(estoque);
                const std::size_t i = estoque.PrimeiroLivre();
                if (i == nerix::Estoque::npos)
                    return liberou;
                const std::string numero(estoque.Numero(i));
                const std::string codigo(estoque.Codigo(i));
                const std::int64_t pid = nerix::ProcessoAtual();
                estoque.Troca(i, {numero, codigo, "R", texto(usuario), std::to_string(codigoSistema), texto(sistema),
                                  nerix::HoraAtual(), nerix::NomeEstacao(), std::to_string(pid),
                                  std::to_string(nerix::InicioProcessoAtual())});
                sorteado = numero + " " + codigo;
                return true;
            },
            c.esperaMs);
        return sorteado;
    });
    resultado[0] = static_cast<unsigned char>(selo.size());
    std::memcpy(resultado + 1, selo.data(), selo.size());
}

NERIX_EXPORTA std::int32_t NERIX_CHAMADA ConfirmarSelo(
    const unsigned char *numeroSelo, const unsigned char *aleatorio, std::int32_t /*codigoSistema*/,
    const unsigned char *usuario, std::int64_t numeroRegistro, const unsigned char *livro,
    const unsigned char *folha, const unsigned char *termo, const unsigned char * /*vazio*/,
    const unsigned char *tipoAto, std::int32_t /*zero1*/, std::int32_t /*zero2*/,
    const unsigned char *codigoCobranca)
{
    const std::string numero = bruto(numeroSelo);
    const std::string codigo = bruto(aleatorio);
    const std::vector<std::string> ato{std::to_string(numeroRegistro), texto(livro), texto(folha), texto(termo),
                                       texto(tipoAto), texto(codigoCobranca), texto(usuario), nerix::HoraAtual()};
    return comEstoque("ConfirmarSelo", std::int32_t(0), [&](const nerix::Configuracao &c, nerix::EstoqueFixo *fixo) {
        if (fixo)
            return std::int32_t(fixo->Confirma(numero, codigo, ato) ? 1 : 0);
        bool confirmado = false;
        nerix::AlteraEstoque(
            c.arquivo, false,
            [&](nerix::Estoque &estoque) {
                const std::size_t i = estoque.Procura(numero);
                if (i == nerix::Estoque::npos || estoque.Estado(i) != 'R' || estoque.Codigo(i) != codigo)
                    return false;
                // The draw's data stays; the act's data follows it, then the holder of the draw.
                const std::vector<std::string> reserva = estoque.Campos(i);
                std::vector<std::string> campos{numero, codigo, std::string(1, 'U')};
                for (std::size_t k = 3; k < 7; ++k)
                    campos.push_back(k < reserva.size() ? reserva[k] : std::string());
                campos.insert(campos.end(), ato.begin(), ato.end());
                for (std::size_t k = 7; k < reserva.size() && k < 10; ++k)
                    campos.push_back(reserva[k]);
                estoque.Troca(i, campos);
                confirmado = true;
                return true;
            },
            c.esperaMs);
        return std::int32_t(confirmado ? 1 : 0);
    });
}

NERIX_EXPORTA std::int32_t NERIX_CHAMADA CancelarSelo(const unsigned char *numeroSelo, std::int32_t /*zero1*/,
                                                      std::int32_t /*zero2*/, const unsigned char *usuario)
{
    const std::string numero = bruto(numeroSelo);
    const std::string quem = texto(usuario);
    return comEstoque("CancelarSelo", std::int32_t(0), [&](const nerix::Configuracao &c, nerix::EstoqueFixo *fixo) {
        if (fixo)
            return std::int32_t(fixo->Devolve(numero, quem) ? 1 : 0);
        bool devolvido = false;
        nerix::AlteraEstoque(
            c.arquivo, false,
            [&](nerix::Estoque &estoque) {
                const std::size_t i = estoque.Procura(numero);
                if (i == nerix::Estoque::npos || estoque.Estado(i) != 'R')
                    return false;
                estoque.Troca(i, {numero, std::string(estoque.Codigo(i)), "D", quem, nerix::HoraAtual()});
                devolvido = true;
                return true;
            },
            c.esperaMs);
        return std::int32_t(devolvido ? 1 : 0);
    });
}

// Closes the stock this process kept open.
NERIX_EXPORTA void NERIX_CHAMADA FinalizaDLL()
{
    const std::lock_guard<std::mutex> guarda(g_mutex);
    fechaFixo();
}


// Batch reservations and batch hand-backs are not offered by the stand-in: both refuse.
NERIX_EXPORTA std::int32_t NERIX_CHAMADA ReservaDescriminada() { return 0; }
NERIX_EXPORTA std::int32_t NERIX_CHAMADA CancelarLoteSelo() { return 0; }
