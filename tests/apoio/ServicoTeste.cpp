/*
 * Reads CI, trimmed and compared without case, and under CI adds to a missing-service reason that
 * the test command starts the service.
 */
#include "ServicoTeste.h"

namespace ServicoTeste {

bool EmCI()
{
    const QString valor = qEnvironmentVariable("CI").trimmed();
    return valor.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || valor == QLatin1String("1");
}

QString Relato(const QString &motivo)
{
    if (EmCI())
        return motivo + QStringLiteral(" (CI=true: the test command starts this service, so a missing one is a failure)");
    return motivo;
}

}  // namespace ServicoTeste
