/*
 * Renders an SVG file scaled over a transparent square of lado pixels and returns it
 * unpremultiplied, for saving as PNG.
 */
#include "RenderizaIcone.h"

#include <QPainter>
#include <QSvgRenderer>

QImage RenderizaIcone(const QString &svg, int lado)
{
    QSvgRenderer desenho(svg);
    if (!desenho.isValid())
        return {};
    QImage imagem(lado, lado, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    desenho.render(&pintor);
    pintor.end();
    return imagem.convertToFormat(QImage::Format_ARGB32);
}
