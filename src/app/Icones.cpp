#include "Icones.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLatin1String>
#include <QPixmap>

namespace Icones {

namespace {

QString Arquivo(const char *png)
{
    return QStringLiteral(":/icones/%1.png").arg(QLatin1String(png));
}

}  // namespace

QPixmap LePng(const QString &arquivo, qreal densidade)
{
    QImageReader leitor(arquivo, "png");
    leitor.setAutoDetectImageFormat(false);
    QPixmap imagem = QPixmap::fromImage(leitor.read());
    imagem.setDevicePixelRatio(densidade);
    return imagem;
}

QIcon Icone(const char *nome)
{
    QIcon icone;
    icone.addPixmap(LePng(Arquivo(nome), 1.0));
    if (qApp->devicePixelRatio() <= 1.0)
        return icone;
    const QByteArray dupla = QByteArray(nome) + "@2x";
    for (const Png &p : Todos)
        if (dupla == p.png)
            icone.addPixmap(LePng(Arquivo(p.png), 2.0));
    return icone;
}

QIcon IconePrograma()
{
    QIcon icone;
    for (const Png &p : Todos)
        if (QLatin1String(p.svg) == QLatin1String("tavolin"))
            icone.addPixmap(LePng(Arquivo(p.png), 1.0));
    return icone;
}

}  // namespace Icones
