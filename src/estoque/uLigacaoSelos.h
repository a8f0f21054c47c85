#pragma once
// The process-wide binding to the seal stock library: its handle, its six entry points and
// CodigoSistema. Set by CarregaDLLSelos, released by FinalizaSelos.
#include <QtGlobal>
#include <cstdint>

class QLibrary;
class PonteSelos;

#if defined(_WIN32) && !defined(_WIN64)
#define NERIX_CHAMADA __stdcall
#else
#define NERIX_CHAMADA
#endif

// Texts travel as one length byte followed by up to 255 bytes.
using TextoCurto = unsigned char[256];

extern "C" {
using TGerarSelo = void(NERIX_CHAMADA *)(unsigned char *resultado, std::int32_t codigoSistema,
                                         const unsigned char *usuario, std::int32_t n,
                                         const unsigned char *sistema);
using TConfirmarSelo = std::int32_t(NERIX_CHAMADA *)(
    const unsigned char *numeroSelo, const unsigned char *aleatorio, std::int32_t codigoSistema,
    const unsigned char *usuario, std::int64_t numeroRegistro, const unsigned char *livro,
    const unsigned char *folha, const unsigned char *termo, const unsigned char *vazio,
    const unsigned char *tipoAto, std::int32_t zero1, std::int32_t zero2,
    const unsigned char *codigoCobranca);
using TCancelarSelo = std::int32_t(NERIX_CHAMADA *)(const unsigned char *numeroSelo, std::int32_t zero1,
                                                    std::int32_t zero2, const unsigned char *usuario);
using TFinalizaDLL = void(NERIX_CHAMADA *)();
// Bound, never called.
using TEntradaNaoUsada = void(NERIX_CHAMADA *)();
}

struct LigacaoSelos {
    QLibrary *Biblioteca = nullptr;  // absent until loaded
    // Or the library hosted by the bridge program; the six pointers then stay absent and the
    // wrappers call through it.
    PonteSelos *Ponte = nullptr;
    TGerarSelo GerarSelo = nullptr;
    TConfirmarSelo ConfirmarSelo = nullptr;
    TCancelarSelo CancelarSelo = nullptr;
    TEntradaNaoUsada ReservaDescriminada = nullptr;
    TEntradaNaoUsada CancelarLoteSelo = nullptr;
    TFinalizaDLL FinalizaDLL = nullptr;
    qint32 CodigoSistema = 0;
};

// The one binding of the process.
LigacaoSelos &Ligacao();
