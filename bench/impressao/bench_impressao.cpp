// The stamp page composed and printed to a PDF file, and the clipboard picture, each against its
// floor: a bare Qt program drawing the same six lines, in the same fonts and places, on the same
// kind of device. What remains is the composer's and the layout's own cost.
#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>
#include <QTemporaryDir>

#include "RelatorioComPiso.h"

#include <benchmark/benchmark.h>

#include <string>

#include "config/Configuracao.h"
#include "impressao/Carimbo.h"
#include "impressao/ImagemSelo.h"
#include "impressao/NxPrint.h"

namespace {

const QString Selo = QStringLiteral("XBCD-12345 ABC");
const QString Endereco = QStringLiteral("https://www3.tjrj.jus.br/sitepublico");
QTemporaryDir *Pasta = nullptr;

// The stamp page through the composer: record, then print to a 600 dpi PDF.
void PaginaSeloPdf(benchmark::State &state)
{
    TNXPrint print(nullptr, CriaCamadaImpressoraPdf(Pasta->filePath(QStringLiteral("selo.pdf")), 600));
    for (auto _ : state) {
        print.BeginDoc();
        print.Canvas()->Font.PixelsPerInch = print.YDpi();
        print.Canvas()->Font.Size = 7;
        print.setTitle(QStringLiteral("Selo Eletrônico"));
        DesenhaCarimboCompleto(print, Selo, 10, 10, Endereco);
        print.EndDoc();
        if (!print.print())
            state.SkipWithError("nothing printed");
    }
}
BENCHMARK(PaginaSeloPdf)->Unit(benchmark::kMillisecond);

// Floor: QPrinter to a PDF at 600 dpi and six drawText calls at the same places.
void PisoPaginaPdf(benchmark::State &state)
{
    // The same lines at the same places, worked out once outside the loop.
    TNXPrint modelo(nullptr, CriaCamadaImpressoraPdf(Pasta->filePath(QStringLiteral("modelo.pdf")), 600));
    modelo.BeginDoc();
    modelo.Canvas()->Font.PixelsPerInch = 600;
    modelo.Canvas()->Font.Size = 7;
    DesenhaCarimboCompleto(modelo, Selo, 10, 10, Endereco);
    modelo.EndDoc();
    const auto registros = modelo.Pagina(1)->registros();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Pasta->filePath(QStringLiteral("piso.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(600);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    for (auto _ : state) {
        QPainter p(&printer);
        for (const RegistroTexto &r : registros) {
            QFont f(QStringLiteral("Arial"));
            f.setPixelSize(r.tamanhoPixel);
            f.setBold(r.negrito);
            p.setFont(f);
            p.fillRect(QRect(r.ponto, r.celula), Qt::white);
            p.drawText(QPoint(r.ponto.x(), r.ponto.y() + QFontMetrics(f).ascent()), r.texto);
        }
        p.end();
    }
}
BENCHMARK(PisoPaginaPdf)->Unit(benchmark::kMillisecond);

// The clipboard picture: layout, SVG, PNG, the mime data (handed to a writer that drops it).
void ImagemSeloAreaTransferencia(benchmark::State &state)
{
    DefineEscritorAreaTransferencia([](QMimeData *d) { delete d; });
    TConf.ResolucaoSelo = 150;
    for (auto _ : state)
        GeraImagemSelo(Selo, nullptr, nullptr);
    DefineEscritorAreaTransferencia({});
}
BENCHMARK(ImagemSeloAreaTransferencia)->Unit(benchmark::kMicrosecond);

// Floor: the same six lines drawn into an SVG generator and two pictures, and the large one encoded.
void PisoImagem(benchmark::State &state)
{
    const auto linhas = LayoutImagemSelo(Selo, 150, Endereco);
    for (auto _ : state) {
        QByteArray svg;
        QBuffer b(&svg);
        b.open(QIODevice::WriteOnly);
        QSvgGenerator g;
        g.setOutputDevice(&b);
        g.setSize(QSize(220, 106));
        g.setViewBox(QRect(0, 0, 220, 106));
        g.setResolution(96);
        // The PNG at four times the pixels (and dots per metre), the view's picture at screen size.
        QImage png(880, 424, QImage::Format_ARGB32_Premultiplied);
        png.setDotsPerMeterX(15118);
        png.setDotsPerMeterY(15118);
        png.fill(Qt::transparent);
        QImage tela(220, 106, QImage::Format_ARGB32_Premultiplied);
        tela.fill(Qt::transparent);
        for (QPaintDevice *d : {static_cast<QPaintDevice *>(&g), static_cast<QPaintDevice *>(&png),
                                static_cast<QPaintDevice *>(&tela)}) {
            QPainter p(d);
            if (d == &png)
                p.scale(4, 4);
            for (const LinhaImagemSelo &l : linhas) {
                p.setFont(l.fonte);
                p.fillRect(QRect(l.x, l.y, l.largura, l.altura), Qt::white);
                p.drawText(QPoint(l.x, l.y + QFontMetrics(l.fonte).ascent()), l.texto);
            }
        }
        QByteArray bytes;
        QBuffer bp(&bytes);
        bp.open(QIODevice::WriteOnly);
        png.save(&bp, "PNG");
        auto *dados = new QMimeData;
        dados->setData(QStringLiteral("image/svg+xml"), svg);
        dados->setData(QStringLiteral("image/png"), bytes);
        delete dados;
    }
}
BENCHMARK(PisoImagem)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    Pasta = &pasta;
    DefineArquivoConfiguracao(pasta.filePath(QStringLiteral("Tavolin.ini")));
    return ExecutaComPiso(argc, argv,
                          {{"PaginaSeloPdf", "PisoPaginaPdf"}, {"ImagemSeloAreaTransferencia", "PisoImagem"}});
}
