// Where the desktop mounts network shares; the same setting on every platform.
#include "plataforma/Plataforma.h"

namespace plataforma {
namespace {
QString &raiz()
{
#ifdef _WIN32
    static QString valor;  // Windows reaches \\HOST\SHARE paths itself
#else
    static QString valor = QStringLiteral("/mnt/rede");
#endif
    return valor;
}
}  // namespace

void DefineRaizCompartilhamentos(const QString &r)
{
    raiz() = r;
}

QString RaizCompartilhamentos()
{
    return raiz();
}

}  // namespace plataforma
