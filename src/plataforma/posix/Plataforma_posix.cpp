// Linux implementation of the operating-system services.
#include "plataforma/Plataforma.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <time.h>

namespace plataforma {

quint32 ContadorMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const quint64 ms = quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u;
    return quint32(ms);  // wraps like the Windows tick count
}

QString NomeBiblioteca(const QString &base)
{
    return QStringLiteral("lib") + base + QStringLiteral(".so");
}

namespace {
// The relative path under the mount root. ".." cannot climb above the root, as on a share, where
// it cannot leave the share's server. A trailing separator of the original is kept.
QString sobARaiz(const QString &relativo, const QString &original)
{
    QStringList partes;
    for (const QString &parte : relativo.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (parte == QLatin1String("."))
            continue;
        if (parte == QLatin1String("..")) {
            if (!partes.isEmpty())
                partes.removeLast();
            continue;
        }
        partes.append(parte);
    }
    QString resultado = QDir::cleanPath(RaizCompartilhamentos() + QLatin1Char('/') + partes.join(QLatin1Char('/')));
    if (original.endsWith(QLatin1Char('\\')) && !resultado.endsWith(QLatin1Char('/')))
        resultado += QLatin1Char('/');
    return resultado;
}
}  // namespace

QString CaminhoLocal(const QString &caminho)
{
    QString c = caminho;
    if (c.startsWith(QLatin1String("\\\\"))) {
        // \\HOST\SHARE\rest: a network share, mounted under the root.
        c = c.mid(2);
        c.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return sobARaiz(c, caminho);
    }
    static const QRegularExpression unidade(QStringLiteral("^([A-Za-z]):[\\\\/]"));
    const auto m = unidade.match(c);
    if (m.hasMatch()) {
        // X:\rest: a mapped drive, mounted under the root by its letter.
        QString resto = c.mid(3);
        resto.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return sobARaiz(m.captured(1).toUpper() + QLatin1Char('/') + resto, caminho);
    }
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return c;
}

bool IniciaPrograma(const QString &programa, const QStringList &argumentos, bool /*minimizado*/)
{
    return QProcess::startDetached(programa, argumentos);
}

}  // namespace plataforma
