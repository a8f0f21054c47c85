#include "app/PosicaoJanela.h"

#include <QRegion>

#include <algorithm>
#include <limits>

namespace {

// Distance between two rectangles that do not overlap (0 when they touch or overlap).
qint64 Distancia(const QRect &a, const QRect &b)
{
    const qint64 dx = std::max({qint64(0), qint64(b.left()) - a.right(), qint64(a.left()) - b.right()});
    const qint64 dy = std::max({qint64(0), qint64(b.top()) - a.bottom(), qint64(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

qint64 Area(const QRect &r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

}  // namespace

QPoint PosicaoNaTela(const QRect &quadro, const QList<QRect> &telas)
{
    QRegion uniao;
    for (const QRect &t : telas)
        uniao += t;
    if (telas.isEmpty() || quadro.isEmpty() || uniao.intersected(quadro) == QRegion(quadro))
        return quadro.topLeft();

    // The screen the frame overlaps most, else the nearest.
    const QRect *escolhida = nullptr;
    qint64 melhorArea = 0;
    qint64 menorDistancia = std::numeric_limits<qint64>::max();
    for (const QRect &t : telas) {
        const qint64 area = Area(t.intersected(quadro));
        const qint64 distancia = Distancia(t, quadro);
        if (area > melhorArea || (melhorArea == 0 && area == 0 && distancia < menorDistancia)) {
            escolhida = &t;
            melhorArea = area;
            menorDistancia = distancia;
        }
    }
    const QRect &tela = *escolhida;
    QPoint p = quadro.topLeft();
    // Right and bottom edges first, so that a frame larger than the screen keeps its top-left
    // corner on it.
    p.setX(std::min(p.x(), tela.right() + 1 - quadro.width()));
    p.setY(std::min(p.y(), tela.bottom() + 1 - quadro.height()));
    p.setX(std::max(p.x(), tela.left()));
    p.setY(std::max(p.y(), tela.top()));
    return p;
}
