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
    // Latin text needs no shaping: drawn with the face's own advances (no ligatures, no kerning
    // pairs), as the windows' captions always looked, and a start-up that reads no shaping
    // tables of the faces (about 0.8 MB less at the first window).
    fonte.setStyleStrategy(QFont::PreferNoShaping);
    return fonte;
}
