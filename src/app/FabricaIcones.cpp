// The themes' pictures. A style sheet names a picture by file name only; Qt hands that name to the
// icon engine plug-in that claims its suffix, and reads the file's size through the image plug-in
// that claims it. An SVG file brings the SVG renderer and two plug-ins into the start-up, and a
// PNG file (a suffix no plug-in claims, Qt's own reader being no plug-in) makes Qt load every
// image plug-in installed to learn its format. So a style sheet names a program picture as
// `url(:/tema/<drawing>.icone)`: a PNG file under the suffix "icone", which these two plug-ins,
// built into the program, claim. The icon is made of every PNG rendered from
// icones/<drawing>.svg, each read when first drawn.
#include "app/Icones.h"

#include <QFileInfo>
#include <QIconEnginePlugin>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>

class FabricaIconesTema : public QIconEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QIconEngineFactoryInterface_iid FILE "FabricaIcones.json")

public:
    QIconEngine *create(const QString &arquivo) override
    {
        return Icones::MotorDoDesenho(QFileInfo(arquivo).completeBaseName());
    }
};

namespace {

// Reads an .icone file with Qt's own PNG reader, the format given.
class LeitorIcone : public QImageIOHandler {
public:
    bool canRead() const override { return device() != nullptr; }
    bool read(QImage *imagem) override
    {
        QImageReader leitor(device(), "png");
        leitor.setAutoDetectImageFormat(false);
        *imagem = leitor.read();
        return !imagem->isNull();
    }
};

}  // namespace

class LeitorIconesTema : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "FabricaIcones.json")

public:
    Capabilities capabilities(QIODevice *, const QByteArray &formato) const override
    {
        return formato == "icone" ? CanRead : Capabilities();
    }
    QImageIOHandler *create(QIODevice *dispositivo, const QByteArray &formato) const override
    {
        auto *leitor = new LeitorIcone;
        leitor->setDevice(dispositivo);
        leitor->setFormat(formato);
        return leitor;
    }
};

#include "FabricaIcones.moc"
