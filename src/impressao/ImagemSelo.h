#pragma once
// The stamp picture for the clipboard: a 220 × 106 pixel vector picture at 96 dpi (SVG, texts kept
// as text) with a PNG rendering beside it at four times that resolution, and the same picture at
// screen size for the main window.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

class QLabel;
class QMimeData;
class QWidget;

// A word processor that takes the PNG instead of the SVG prints it at the size its metadata gives:
// four times the pixels at four times 96 dpi keep the SVG's physical size with crisp text.
constexpr int EscalaPngSelo = 4;

struct ImagemSelo {
    QByteArray svg;  // image/svg+xml
    QImage png;      // image/png: 880 × 424 at 384 dpi, transparent outside the text cells
    QImage tela;     // the same picture at 220 × 106 for the main window's view
};
// The picture for a seal display text with fonts scaled by the given resolution.
ImagemSelo CriaImagemSelo(const QString &seloExibicao, int resolucao);

// Replaces the clipboard's contents by the stamp picture (TConf.ResolucaoSelo), shows it in img and
// makes img and lblTraslado visible. When the clipboard cannot be written it raises Erro and leaves
// img and lblTraslado as they were.
void GeraImagemSelo(const QString &S, QLabel *img, QWidget *lblTraslado);

// Writes mime data to the clipboard (takes ownership); raises Erro when it cannot. Tests replace it.
using EscritorAreaTransferencia = std::function<void(QMimeData *)>;
void DefineEscritorAreaTransferencia(EscritorAreaTransferencia escritor);  // empty: the system's
