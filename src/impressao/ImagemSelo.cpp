#include "ImagemSelo.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QXmlStreamWriter>
#include <memory>

#include "Carimbo.h"
#include "config/Configuracao.h"
#include "plataforma/Erro.h"

namespace {

const QString FormatoSvg = QStringLiteral("image/svg+xml");
const QString FormatoPng = QStringLiteral("image/png");

EscritorAreaTransferencia &EscritorAtual()
{
    static EscritorAreaTransferencia escritor;
    return escritor;
}

// The system's clipboard; it is read back to know that the picture is really there.
void EscreveAreaTransferenciaSistema(QMimeData *dados)
{
    std::unique_ptr<QMimeData> posse(dados);
    QClipboard *area = QGuiApplication::clipboard();
    if (!area)
        throw Erro(QStringLiteral("Não foi possível abrir a área de transferência."));
    area->clear();
    area->setMimeData(posse.release());
    const QMimeData *lido = area->mimeData();
    if (!lido || !lido->hasFormat(FormatoSvg))
        throw Erro(QStringLiteral("Não foi possível colocar o selo na área de transferência."));
}

// The picture drawn at `escala` times its 220 × 106 pixels, with the dots per metre of 96 dpi times
// the scale, so its physical size stays about 58.2 × 28.0 mm like the SVG's.
QImage Renderiza(const QList<LinhaImagemSelo> &linhas, int escala)
{
    QImage imagem(LarguraImagemSelo * escala, AlturaImagemSelo * escala, QImage::Format_ARGB32_Premultiplied);
    const int pontosPorMetro = qRound(96.0 / 0.0254 * escala);
    imagem.setDotsPerMeterX(pontosPorMetro);
    imagem.setDotsPerMeterY(pontosPorMetro);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Drawn at the larger size, not scaled up afterwards: the glyphs are rasterised at it.
    p.scale(escala, escala);
    DesenhaImagemSelo(p, linhas);
    return imagem;
}

// The vector picture: the same white cells and texts in screen pixels at 96 dpi, so 220 × 106 is
// about 58.2 × 28.0 mm; the texts stay text. Written directly (SVG Tiny, as word processors read it):
// the picture is six rectangles and six lines of text, and a generator would bring a library of its
// own into the program.
QByteArray Svg(const QList<LinhaImagemSelo> &linhas, const QString &seloExibicao)
{
    const auto milimetros = [](int pixels) { return QString::number(pixels * 25.4 / 96, 'g', 6) + QStringLiteral("mm"); };
    QByteArray svg;
    QXmlStreamWriter x(&svg);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("svg"));
    x.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    x.writeAttribute(QStringLiteral("version"), QStringLiteral("1.2"));
    x.writeAttribute(QStringLiteral("baseProfile"), QStringLiteral("tiny"));
    x.writeAttribute(QStringLiteral("width"), milimetros(LarguraImagemSelo));
    x.writeAttribute(QStringLiteral("height"), milimetros(AlturaImagemSelo));
    // The frame: what falls outside it is cut, as on the screen's picture.
    x.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 %1 %2").arg(LarguraImagemSelo).arg(AlturaImagemSelo));
    x.writeTextElement(QStringLiteral("title"), QStringLiteral("Selo Eletrônico"));
    x.writeTextElement(QStringLiteral("desc"), seloExibicao);
    for (const LinhaImagemSelo &l : linhas) {
        x.writeEmptyElement(QStringLiteral("rect"));
        x.writeAttribute(QStringLiteral("x"), QString::number(l.x));
        x.writeAttribute(QStringLiteral("y"), QString::number(l.y));
        x.writeAttribute(QStringLiteral("width"), QString::number(l.largura));
        x.writeAttribute(QStringLiteral("height"), QString::number(l.altura));
        x.writeAttribute(QStringLiteral("fill"), QStringLiteral("#ffffff"));
        x.writeStartElement(QStringLiteral("text"));
        x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        x.writeAttribute(QStringLiteral("x"), QString::number(l.x));
        x.writeAttribute(QStringLiteral("y"), QString::number(l.linhaDeBase()));
        x.writeAttribute(QStringLiteral("font-family"), l.fonte.family());
        x.writeAttribute(QStringLiteral("font-size"), QString::number(l.fonte.pixelSize()));
        x.writeAttribute(QStringLiteral("font-weight"), QString::number(l.fonte.weight()));
        x.writeAttribute(QStringLiteral("font-style"), l.fonte.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
        x.writeAttribute(QStringLiteral("fill"), QStringLiteral("#000000"));
        x.writeCharacters(l.texto);
        x.writeEndElement();
    }
    x.writeEndDocument();
    if (x.hasError())
        throw Erro(QStringLiteral("Não foi possível desenhar a imagem do selo."));
    return svg;
}

}  // namespace

void DefineEscritorAreaTransferencia(EscritorAreaTransferencia escritor) { EscritorAtual() = std::move(escritor); }

ImagemSelo CriaImagemSelo(const QString &seloExibicao, int resolucao)
{
    const QList<LinhaImagemSelo> linhas = LayoutImagemSelo(seloExibicao, resolucao, EnderecoValidacao());
    ImagemSelo imagem;

    imagem.svg = Svg(linhas, seloExibicao);
    imagem.png = Renderiza(linhas, EscalaPngSelo);
    imagem.tela = Renderiza(linhas, 1);
    return imagem;
}

void GeraImagemSelo(const QString &S, QLabel *img, QWidget *lblTraslado)
{
    const ImagemSelo imagem = CriaImagemSelo(S, TConf.ResolucaoSelo);

    auto dados = std::make_unique<QMimeData>();
    dados->setData(FormatoSvg, imagem.svg);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        if (!imagem.png.save(&b, "PNG"))
            throw Erro(QStringLiteral("Não foi possível desenhar a imagem do selo."));
    }
    dados->setData(FormatoPng, png);

    // An error here leaves img and lblTraslado as they were.
    if (EscritorAtual())
        EscritorAtual()(dados.release());
    else
        EscreveAreaTransferenciaSistema(dados.release());

    if (img) {
        img->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        img->setPixmap(QPixmap::fromImage(imagem.tela));
        img->setVisible(true);
    }
    if (lblTraslado)
        lblTraslado->setVisible(true);
}
