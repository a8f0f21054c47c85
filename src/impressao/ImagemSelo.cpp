#include "ImagemSelo.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>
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

}  // namespace

void DefineEscritorAreaTransferencia(EscritorAreaTransferencia escritor) { EscritorAtual() = std::move(escritor); }

ImagemSelo CriaImagemSelo(const QString &seloExibicao, int resolucao)
{
    const QList<LinhaImagemSelo> linhas = LayoutImagemSelo(seloExibicao, resolucao, EnderecoValidacao());
    const QSize tamanho(LarguraImagemSelo, AlturaImagemSelo);
    ImagemSelo imagem;

    // The vector picture: screen pixels at 96 dpi, so 220 × 106 is about 58.2 × 28.0 mm.
    QBuffer buffer(&imagem.svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator gerador;
    gerador.setOutputDevice(&buffer);
    gerador.setSize(tamanho);
    gerador.setViewBox(QRect(QPoint(0, 0), tamanho));
    gerador.setResolution(96);
    gerador.setTitle(QStringLiteral("Selo Eletrônico"));
    gerador.setDescription(seloExibicao);
    {
        QPainter p;
        if (!p.begin(&gerador))
            throw Erro(QStringLiteral("Não foi possível desenhar a imagem do selo."));
        DesenhaImagemSelo(p, linhas);
        p.end();
    }
    buffer.close();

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
