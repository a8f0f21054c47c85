// A seal stock library that lacks FinalizaDLL: every other entry point is there. Built again with
// FALTA_GERAR, FALTA_CONFIRMAR or FALTA_CANCELAR, it has FinalizaDLL and lacks that entry point.
#include <cstdint>
#include <cstring>

#define EXPORTA extern "C" __attribute__((visibility("default")))

#ifndef FALTA_GERAR
EXPORTA void GerarSelo(unsigned char *resultado, std::int32_t, const unsigned char *, std::int32_t,
                       const unsigned char *)
{
    static const char selo[] = "XSEM00001 FIM";
    resultado[0] = sizeof selo - 1;
    std::memcpy(resultado + 1, selo, sizeof selo - 1);
}
#endif
#ifndef FALTA_CONFIRMAR
EXPORTA std::int32_t ConfirmarSelo(const unsigned char *, const unsigned char *, std::int32_t,
                                   const unsigned char *, std::int64_t, const unsigned char *,
                                   const unsigned char *, const unsigned char *, const unsigned char *,
                                   const unsigned char *, std::int32_t, std::int32_t, const unsigned char *)
{
    return 1;
}
#endif
#ifndef FALTA_CANCELAR
EXPORTA std::int32_t CancelarSelo(const unsigned char *, std::int32_t, std::int32_t, const unsigned char *)
{
    return 1;
}
#endif
#if defined(FALTA_GERAR) || defined(FALTA_CONFIRMAR) || defined(FALTA_CANCELAR)
EXPORTA void FinalizaDLL() {}
#endif
EXPORTA std::int32_t ReservaDescriminada() { return 0; }
EXPORTA std::int32_t CancelarLoteSelo() { return 0; }
