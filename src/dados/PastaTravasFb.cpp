#include "dados/PastaTravasFb.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

QString PreparaPastaTravasFb(const QString &pastaSistema)
{
#if defined(Q_OS_UNIX)
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return QString();
    const QByteArray caminho = QFile::encodeName(pastaSistema);
    // A missing folder is made by the engine for this user; a writable one is shared as it should be.
    if (::access(caminho.constData(), F_OK) != 0 || ::access(caminho.constData(), W_OK | X_OK) == 0)
        return QString();
    const QString propria =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)).filePath(QStringLiteral("Tavolin/firebird"));
    if (!QDir().mkpath(propria))
        return QString();
    QFile::setPermissions(propria, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(propria));
    return propria;
#else
    Q_UNUSED(pastaSistema);
    return QString();
#endif
}
