/*
 * Sets up a workstation's folder layout under a given root, then runs the stock tool as a child
 * process against it.
 */
#include "apoio/EstacaoTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace EstacaoTeste {

// If any step fails, the result is a default Pastas, whose empty programa makes valida() false.
// QFile::copy also fails when the target already exists.
Pastas Cria(const QString &raiz)
{
    const QString dlls = raiz + QStringLiteral("/KYV/DLLs");
    Pastas p{raiz + QStringLiteral("/KYV/Tavolin"), dlls + QStringLiteral("/NerixGeral.ini")};
    if (!QDir().mkpath(p.programa) || !QDir().mkpath(dlls)
        || !QFile::copy(QStringLiteral(NERIX_BIBLIOTECA), dlls + QStringLiteral("/libNerixGeral.so")))
        return Pastas();
    return p;
}

int RodaFerramenta(const QStringList &argumentos, QString *saida)
{
    QProcess p;
    p.start(QStringLiteral(NERIX_FERRAMENTA), argumentos);
    // Kills the tool if it has not finished after a minute; a crash also gives -1.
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
