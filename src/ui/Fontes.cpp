#include "ui/Fontes.h"

#include "plataforma/Plataforma.h"

#include <QStringList>

QFont Tahoma(int pixels, bool negrito)
{
    // Asked once: a family that is not installed, named first, costs a search of its fallbacks
    // for every face the windows load.
    static const QStringList familias = plataforma::FamiliaFonteInstalada(QStringLiteral("Tahoma"))
                                            ? QStringList{QStringLiteral("Tahoma")}
                                            : QStringList{QStringLiteral("Liberation Sans")};
    QFont fonte;
    fonte.setFamilies(familias);
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}
