#include "ui/Fontes.h"

#include <QStringList>

QFont Tahoma(int pixels, bool negrito)
{
    QFont fonte;
    fonte.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}
