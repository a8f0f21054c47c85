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

    imagem.png = QImage(tamanho, QImage::Format_ARGB32_Premultiplied);
    imagem.png.setDotsPerMeterX(3780);  // 96 dpi
    imagem.png.setDotsPerMeterY(3780);
    imagem.png.fill(Qt::transparent);
    {
        QPainter p(&imagem.png);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        DesenhaImagemSelo(p, linhas);
    }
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
        img->setPixmap(QPixmap::fromImage(imagem.png));
        img->setVisible(true);
    }
    if (lblTraslado)
        lblTraslado->setVisible(true);
}
