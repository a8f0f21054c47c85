// Where the workstation's own files live: beside the program, or in the user's folders when the
// program was installed by its package into a folder of the system.
#include "plataforma/Plataforma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace plataforma {

namespace {

QString pastaDoUsuario(QStandardPaths::StandardLocation local)
{
    const QString pasta = QDir(QStandardPaths::writableLocation(local)).filePath(QStringLiteral("Tavolin"));
    QDir().mkpath(pasta);
    return pasta;
}

}  // namespace

bool ProgramaInstalado()
{
    return QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tavolin.instalado")));
}

QString PastaConfiguracao()
{
    if (ProgramaInstalado())
        return pastaDoUsuario(QStandardPaths::GenericConfigLocation);
    return QCoreApplication::applicationDirPath();
}

QString PastaBaseDLLs()
{
    if (ProgramaInstalado())
        return pastaDoUsuario(QStandardPaths::GenericDataLocation);
    QDir pasta(QCoreApplication::applicationDirPath());
    pasta.cdUp();
    return pasta.path();
}

}  // namespace plataforma
