#pragma once
// Helpers of the seal stock tests: the stand-in library and the stock tool built by the project.
// The tool's tests also run its Windows build under Wine: NERIX_PONTE_PREFIXO names the command
// that runs it ("wine") and NERIX_PONTE_FERRAMENTA the program; absolute paths in its arguments
// then reach it through drive Z:.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace apoio_estoque {

inline QString Biblioteca() { return QStringLiteral(NERIX_BIBLIOTECA); }
inline QString Ferramenta()
{
    const QString outra = qEnvironmentVariable("NERIX_PONTE_FERRAMENTA");
    return outra.isEmpty() ? QStringLiteral(NERIX_FERRAMENTA) : outra;
}
inline QStringList Prefixo()
{
    return qEnvironmentVariable("NERIX_PONTE_PREFIXO").split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
// A path as the program under test takes it.
inline QString Nativo(const QString &caminho)
{
    if (Prefixo().isEmpty() || !caminho.startsWith(QLatin1Char('/')))
        return caminho;
    return QStringLiteral("Z:") + QString(caminho).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

struct Saida {
    int codigo = -1;
    QString out;
    QString err;
};

// Runs nerix-estoque with the arguments and waits for it.
inline Saida RodaFerramenta(const QStringList &argumentos)
{
    QProcess p;
    QStringList comando = Prefixo();
    comando << Ferramenta();
    for (const QString &a : argumentos)
        comando << Nativo(a);
    p.start(comando.takeFirst(), comando);
    p.waitForFinished(120000);
    Saida s;
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

// The listing of a stock as rows of fields.
inline QList<QStringList> Lista(const QString &ini, const QString &estado = QString())
{
    QStringList args{QStringLiteral("--ini"), ini, QStringLiteral("lista")};
    if (!estado.isEmpty())
        args << estado;
    const Saida s = RodaFerramenta(args);
    QList<QStringList> linhas;
    for (const QString &l : s.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        linhas << l.split(QLatin1Char('\t'));
    return linhas;
}

// Copies the stand-in under the given folder with this platform's library name.
inline bool InstalaBiblioteca(const QString &pasta, const QString &origem = Biblioteca())
{
    QDir().mkpath(pasta);
    const QString destino = pasta + QStringLiteral("/libNerixGeral.so");
    QFile::remove(destino);
    return QFile::copy(origem, destino);
}

}  // namespace apoio_estoque
