// The stand-in for the maker's seal stock library. Its entry points keep the maker's argument lists:
// texts by address as one length byte and up to 255 Windows-1252 bytes, 32-bit whole numbers, a
// 64-bit record number, C linkage (__stdcall on 32-bit Windows). No call lets an error reach the
// caller: a stock that cannot be read gives an empty seal or 0.
#include "Estoque.h"

#include <cstdint>
#include <cstring>
#include <string>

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

std::string arquivoDoEstoque()
{
    const std::string biblioteca = arquivoDaBiblioteca();
    const std::size_t barra = biblioteca.find_last_of("/\\");
    const std::string pasta = barra == std::string::npos ? std::string() : biblioteca.substr(0, barra + 1);
    return nerix::ArquivoDoIni(pasta + "NerixGeral.ini");
}

}  // namespace

NERIX_EXPORTA void NERIX_CHAMADA GerarSelo(unsigned char *resultado, std::int32_t codigoSistema,
                                           const unsigned char *usuario, std::int32_t /*n*/,
                                           const unsigned char *sistema)
{
    if (!resultado)
        return;
    resultado[0] = 0;
    try {
        const std::string arquivo = arquivoDoEstoque();
        if (arquivo.empty())
            return;
        std::string selo;
        nerix::AlteraEstoque(arquivo, false, [&](nerix::Estoque &estoque) {
            const std::size_t i = estoque.PrimeiroLivre();
            if (i == nerix::Estoque::npos)
                return false;
            const std::string numero(estoque.Numero(i));
            const std::string codigo(estoque.Codigo(i));
            estoque.Troca(i, {numero, codigo, "R", texto(usuario), std::to_string(codigoSistema),
                              texto(sistema), nerix::HoraAtual()});
            selo = numero + " " + codigo;
            return true;
        });
        resultado[0] = static_cast<unsigned char>(selo.size());
        std::memcpy(resultado + 1, selo.data(), selo.size());
    } catch (...) {
        resultado[0] = 0;
    }
}

NERIX_EXPORTA std::int32_t NERIX_CHAMADA ConfirmarSelo(
    const unsigned char *numeroSelo, const unsigned char *aleatorio, std::int32_t /*codigoSistema*/,
    const unsigned char *usuario, std::int64_t numeroRegistro, const unsigned char *livro,
    const unsigned char *folha, const unsigned char *termo, const unsigned char * /*vazio*/,
    const unsigned char *tipoAto, std::int32_t /*zero1*/, std::int32_t /*zero2*/,
    const unsigned char *codigoCobranca)
{
    try {
        const std::string arquivo = arquivoDoEstoque();
        if (arquivo.empty())
            return 0;
        const std::string numero = bruto(numeroSelo);
        const std::string codigo = bruto(aleatorio);
        bool confirmado = false;
        nerix::AlteraEstoque(arquivo, false, [&](nerix::Estoque &estoque) {
            const std::size_t i = estoque.Procura(numero);
            if (i == nerix::Estoque::npos || estoque.Estado(i) != 'R' || estoque.Codigo(i) != codigo)
                return false;
            // The draw's data stays; the act's data follows it.
            const std::vector<std::string> reserva = estoque.Campos(i);
            std::vector<std::string> campos{numero, codigo, std::string(1, 'U')};
            for (std::size_t k = 3; k < 7; ++k)
                campos.push_back(k < reserva.size() ? reserva[k] : std::string());
            for (std::string valor : {std::to_string(numeroRegistro), texto(livro), texto(folha), texto(termo),
                                      texto(tipoAto), texto(codigoCobranca), texto(usuario), nerix::HoraAtual()})
                campos.push_back(std::move(valor));
            estoque.Troca(i, campos);
            confirmado = true;
            return true;
        });
        return confirmado ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

NERIX_EXPORTA std::int32_t NERIX_CHAMADA CancelarSelo(const unsigned char *numeroSelo, std::int32_t /*zero1*/,
                                                      std::int32_t /*zero2*/, const unsigned char *usuario)
{
    try {
        const std::string arquivo = arquivoDoEstoque();
        if (arquivo.empty())
            return 0;
        const std::string numero = bruto(numeroSelo);
        bool devolvido = false;
        nerix::AlteraEstoque(arquivo, false, [&](nerix::Estoque &estoque) {
            const std::size_t i = estoque.Procura(numero);
            if (i == nerix::Estoque::npos || estoque.Estado(i) != 'R')
                return false;
            estoque.Troca(i, {numero, std::string(estoque.Codigo(i)), "D", texto(usuario), nerix::HoraAtual()});
            devolvido = true;
            return true;
        });
        return devolvido ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// The stand-in keeps nothing open between calls, so there is nothing to release.
NERIX_EXPORTA void NERIX_CHAMADA FinalizaDLL() {}

// Batch reservations and batch hand-backs are not offered by the stand-in: both refuse.
NERIX_EXPORTA std::int32_t NERIX_CHAMADA ReservaDescriminada() { return 0; }
NERIX_EXPORTA std::int32_t NERIX_CHAMADA CancelarLoteSelo() { return 0; }
