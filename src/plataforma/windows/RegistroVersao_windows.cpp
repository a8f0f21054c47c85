// Reads a program file's VERSIONINFO resource: the string table 040904E4 (US English, Windows
// Latin-1) with FileVersion and Comments (VersaoWin32.cpp).
#include "plataforma/Plataforma.h"
#include "plataforma/windows/VersaoWin32.h"

#include <QDir>

namespace plataforma {

RegistroVersao LeRegistroVersao(const QString &caminhoPrograma)
{
    const VersaoWin32 v = LeVersaoWin32(QDir::toNativeSeparators(caminhoPrograma).toStdWString());
    RegistroVersao r;
    r.existe = v.existe;
    r.temTabela = v.temTabela;
    if (v.fileVersion)
        r.fileVersion = QString::fromStdWString(*v.fileVersion);
    if (v.comments)
        r.comments = QString::fromStdWString(*v.comments);
    return r;
}

}  // namespace plataforma
