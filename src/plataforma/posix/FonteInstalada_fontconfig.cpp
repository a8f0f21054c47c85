#include "plataforma/Plataforma.h"

#include <fontconfig/fontconfig.h>

bool plataforma::FamiliaFonteInstalada(const QString &familia)
{
    // The fonts of that family name only (fontconfig's configuration is the one Qt reads too, so
    // asking first costs nothing later).
    FcPattern *padrao = FcPatternCreate();
    if (!padrao)
        return false;
    const QByteArray nome = familia.toUtf8();
    FcPatternAddString(padrao, FC_FAMILY, reinterpret_cast<const FcChar8 *>(nome.constData()));
    FcObjectSet *campos = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *achadas = campos ? FcFontList(nullptr, padrao, campos) : nullptr;
    const bool existe = achadas && achadas->nfont > 0;
    if (achadas)
        FcFontSetDestroy(achadas);
    if (campos)
        FcObjectSetDestroy(campos);
    FcPatternDestroy(padrao);
    return existe;
}
