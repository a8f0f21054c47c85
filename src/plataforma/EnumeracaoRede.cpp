// Dispatch between the system's enumeration and the one a test installs.
#include "plataforma/EnumeracaoRede.h"

namespace plataforma {

namespace {
Enumerador &enumeradorTeste()
{
    static Enumerador valor;
    return valor;
}
}  // namespace

void DefineEnumeradorRede(Enumerador enumerador)
{
    enumeradorTeste() = std::move(enumerador);
}

ResultadoEnumeracao EnumeraRecursos(quint32 tipo, const RecursoRede *pai)
{
    if (enumeradorTeste())
        return enumeradorTeste()(tipo, pai);
    return EnumeraRecursosSistema(tipo, pai);
}

}  // namespace plataforma
