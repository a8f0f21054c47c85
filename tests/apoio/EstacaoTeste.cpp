#include "apoio/EstacaoTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace EstacaoTeste {

Pastas Cria(const QString &raiz)
{
    Pastas p;
    p.programa = raiz + QStringLiteral("/KYV/Tavolin");
    p.dlls = raiz + QStringLiteral("/KYV/DLLs");
    p.iniEstoque = p.dlls + QStringLiteral("/NerixGeral.ini");
    if (!QDir().mkpath(p.programa) || !QDir().mkpath(p.dlls)
        || !QFile::copy(QStringLiteral(NERIX_BIBLIOTECA), p.dlls + QStringLiteral("/libNerixGeral.so")))
        return Pastas();
    return p;
}

int RodaFerramenta(const QStringList &argumentos, QString *saida)
{
    QProcess p;
    p.start(QStringLiteral(NERIX_FERRAMENTA), argumentos);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace EstacaoTeste
