#pragma once
#include <QImage>
#include <QString>

// The SVG drawing in `svg` rendered on a transparent square of `lado` pixels; a null image when
// the file cannot be read as SVG.
QImage RenderizaIcone(const QString &svg, int lado);
