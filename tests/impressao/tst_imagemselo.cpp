// The clipboard stamp picture: SVG with the six lines as text plus a PNG, the main window's view
// and caption, and a clipboard that refuses the picture.
#include <QApplication>
#include <QClipboard>
#include <QXmlStreamReader>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include "config/Configuracao.h"
#include "impressao/Carimbo.h"
#include "impressao/ImagemSelo.h"
#include "plataforma/Erro.h"

namespace {

struct TextoSvg {
    QString texto;
    double x = 0;
    double y = 0;
    QString tamanho;
    QString peso;
    QString familia;
};

struct RaizSvg {
    QString largura, altura, viewBox;
    QString descricao;
    QString erro;  // the XML reader's, empty when the document is well-formed
};

QList<TextoSvg> Textos(const QByteArray &svg, RaizSvg *raiz = nullptr)
{
    QList<TextoSvg> r;
    QXmlStreamReader x(svg);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.name() == QLatin1String("svg") && raiz) {
            raiz->largura = a.value(QLatin1String("width")).toString();
            raiz->altura = a.value(QLatin1String("height")).toString();
            raiz->viewBox = a.value(QLatin1String("viewBox")).toString();
        } else if (x.name() == QLatin1String("desc") && raiz) {
            raiz->descricao = x.readElementText();
        } else if (x.name() == QLatin1String("text")) {
            TextoSvg t;
            t.x = a.value(QLatin1String("x")).toDouble();
            t.y = a.value(QLatin1String("y")).toDouble();
            t.tamanho = a.value(QLatin1String("font-size")).toString();
            t.peso = a.value(QLatin1String("font-weight")).toString();
            t.familia = a.value(QLatin1String("font-family")).toString();
            t.texto = x.readElementText();
            r.append(t);
        }
    }
    if (raiz && x.hasError())
        raiz->erro = x.errorString();
    return r;
}

// An SVG length such as "58.2083mm" in millimetres.
double Milimetros(QString comprimento)
{
    if (!comprimento.endsWith(QLatin1String("mm")))
        return -1;
    comprimento.chop(2);
    return comprimento.toDouble();
}

// How many of the 4 × 4 blocks inside the area hold more than one colour.
int BlocosNaoUniformes(const QImage &imagem, const QRect &area)
{
    int n = 0;
    const QRect dentro = area.intersected(imagem.rect());
    for (int by = dentro.top() / 4 * 4; by + 4 <= dentro.bottom() + 1; by += 4)
        for (int bx = dentro.left() / 4 * 4; bx + 4 <= dentro.right() + 1; bx += 4) {
            const QRgb primeiro = imagem.pixel(bx, by);
            bool mesmo = true;
            for (int y = by; y < by + 4 && mesmo; ++y)
                for (int x = bx; x < bx + 4 && mesmo; ++x)
                    mesmo = imagem.pixel(x, y) == primeiro;
            n += mesmo ? 0 : 1;
        }
    return n;
}

// Solid ink against its soft edges: black pixels over grey ones inside the area. Text drawn at a
// size has solid strokes with thin edges; a small rendering scaled up is mostly edge.
double Nitidez(const QImage &imagem, const QRect &area)
{
    int solidos = 0, cinzas = 0;
    const QRect dentro = area.intersected(imagem.rect());
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        for (int x = dentro.left(); x <= dentro.right(); ++x) {
            const QRgb c = imagem.pixel(x, y);
            if (qAlpha(c) < 255)
                continue;
            const int g = qGray(c);
            solidos += g < 64 ? 1 : 0;
            cinzas += g >= 64 && g < 192 ? 1 : 0;
        }
    return cinzas ? double(solidos) / cinzas : 0;
}

}  // namespace

class TesteImagemSelo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DefineArquivoConfiguracao(m_dir.filePath(QStringLiteral("Tavolin.ini")));
    }

    void init()
    {
        TConf.ResolucaoSelo = 150;
        DefineEscritorAreaTransferencia({});
    }

    void areaDeTransferencia_data()
    {
        QTest::addColumn<int>("resolucao");
        QTest::addColumn<QString>("tamanho7");
        QTest::addColumn<QString>("tamanho8");
        QTest::newRow("150") << 150 << QStringLiteral("15") << QStringLiteral("17");
        QTest::newRow("72") << 72 << QStringLiteral("7") << QStringLiteral("8");
        QTest::newRow("600") << 600 << QStringLiteral("58") << QStringLiteral("67");
    }
    void areaDeTransferencia()
    {
        QFETCH(int, resolucao);
        QFETCH(QString, tamanho7);
        QFETCH(QString, tamanho8);
        TConf.ResolucaoSelo = resolucao;
        QApplication::clipboard()->setText(QStringLiteral("antes"));
        QLabel img;
        QWidget lbl;
        img.hide();
        lbl.hide();
        GeraImagemSelo(QStringLiteral("XBCD-12345 ABC"), &img, &lbl);

        const QMimeData *dados = QApplication::clipboard()->mimeData();
        QVERIFY(dados);
        QVERIFY(dados->hasFormat(QStringLiteral("image/svg+xml")));
        QVERIFY(dados->hasFormat(QStringLiteral("image/png")));
        QVERIFY(!dados->hasText());  // the picture replaces the clipboard's contents

        RaizSvg raiz;
        const auto textos = Textos(dados->data(QStringLiteral("image/svg+xml")), &raiz);
        QCOMPARE(raiz.viewBox, QStringLiteral("0 0 220 106"));
        // 220 × 106 screen pixels at 96 dpi: about 58.2 × 28.0 mm, whatever the resolution.
        QVERIFY2(raiz.largura.startsWith(QStringLiteral("58.2")) && raiz.largura.endsWith(QStringLiteral("mm")),
                 qPrintable(raiz.largura));
        QVERIFY2(raiz.altura.startsWith(QStringLiteral("28.0")), qPrintable(raiz.altura));
        QCOMPARE(textos.size(), 6);
        const QStringList esperado = {QString::fromUtf8("Poder Judici\u00e1rio \u2013 TJERJ"),
                                      QString::fromUtf8("Corregedoria Geral de Justi\u00e7a"),
                                      QString::fromUtf8("Selo de Fiscaliza\u00e7\u00e3o Eletr\u00f4nico"),
                                      QStringLiteral("XBCD-12345 ABC"),
                                      QStringLiteral("Consulte a validade do selo em:"),
                                      QStringLiteral("https://www3.tjrj.jus.br/sitepublico")};
        const auto layout = LayoutImagemSelo(QStringLiteral("XBCD-12345 ABC"), resolucao, EnderecoValidacao());
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(textos[i].texto, esperado[i]);
            QCOMPARE(textos[i].familia, QStringLiteral("Arial"));
            QCOMPARE(textos[i].tamanho, i == 3 ? tamanho8 : tamanho7);
            QCOMPARE(textos[i].peso, i == 3 ? QStringLiteral("700") : QStringLiteral("400"));
            QCOMPARE(textos[i].x, double(layout[i].x));
            // The baseline sits one ascent below the line's top.
            QVERIFY(textos[i].y > layout[i].y && textos[i].y <= layout[i].y + layout[i].altura);
        }

        QImage png;
        QVERIFY(png.loadFromData(dados->data(QStringLiteral("image/png")), "PNG"));
        QCOMPARE(png.size(), QSize(880, 424));
        // Printed at the size its metadata gives, the PNG covers the SVG's millimetres.
        QVERIFY(png.dotsPerMeterX() > 0 && png.dotsPerMeterY() > 0);
        QVERIFY2(qAbs(png.width() * 1000.0 / png.dotsPerMeterX() - Milimetros(raiz.largura)) < 0.01,
                 qPrintable(QString::number(png.dotsPerMeterX())));
        QVERIFY2(qAbs(png.height() * 1000.0 / png.dotsPerMeterY() - Milimetros(raiz.altura)) < 0.01,
                 qPrintable(QString::number(png.dotsPerMeterY())));
        // The first line's cell is white at the top row where text is; outside cells transparent.
        QCOMPARE(qAlpha(png.pixel(4 * qMax(0, layout[0].x + 1), 0)), 255);
        if (layout[0].x > 2)
            QCOMPARE(qAlpha(png.pixel(0, 0)), 0);
        // Drawn at the larger size, not a 220 × 106 picture scaled up: inside the first line (the
        // one in the frame at every resolution) the 4 × 4 blocks are not all of one colour.
        const QRect linha1(4 * layout[0].x, 4 * layout[0].y, 4 * layout[0].largura, 4 * layout[0].altura);
        QVERIFY(BlocosNaoUniformes(png, linha1) > 0);
        // Nor a smooth enlargement of it.
        const QImage ampliada = CriaImagemSelo(QStringLiteral("XBCD-12345 ABC"), resolucao)
                                    .tela.scaled(png.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double nitida = Nitidez(png, linha1), borrada = Nitidez(ampliada, linha1);
        QVERIFY2(nitida > 2 * borrada, qPrintable(QStringLiteral("%1 %2").arg(nitida).arg(borrada)));

        QVERIFY(!img.isHidden());
        QVERIFY(!lbl.isHidden());
        QCOMPARE(img.pixmap().size(), QSize(220, 106));
    }

    void areaDeTransferenciaRecusada()
    {
        QLabel img;
        QWidget lbl;
        img.hide();
        lbl.hide();
        const QPixmap anterior(10, 10);
        img.setPixmap(anterior);
        bool chamado = false;
        DefineEscritorAreaTransferencia([&](QMimeData *d) {
            delete d;
            chamado = true;
            throw Erro(QStringLiteral("A área de transferência está em uso."));
        });
        QVERIFY_THROWS_EXCEPTION(Erro, GeraImagemSelo(QStringLiteral("XBCD-12345 ABC"), &img, &lbl));
        QVERIFY(chamado);
        QVERIFY(img.isHidden());
        QVERIFY(lbl.isHidden());
        QCOMPARE(img.pixmap().size(), QSize(10, 10));
    }

    void resolucaoNaoMudaOQuadro()
    {
        const ImagemSelo a = CriaImagemSelo(QStringLiteral("XBCD-12345 ABC"), 150);
        const ImagemSelo b = CriaImagemSelo(QStringLiteral("XBCD-12345 ABC"), 600);
        QCOMPARE(a.png.size(), b.png.size());
        QCOMPARE(a.tela.size(), b.tela.size());
        RaizSvg ra, rb;
        Textos(a.svg, &ra);
        Textos(b.svg, &rb);
        QCOMPARE(ra.largura, rb.largura);
        QCOMPARE(ra.viewBox, rb.viewBox);
        // At 600 the second line runs past the frame's bottom: it is drawn and cut there, its
        // white cell reaching the last row and part of its ink inside the frame.
        const auto linhas = LayoutImagemSelo(QStringLiteral("XBCD-12345 ABC"), 600, EnderecoValidacao());
        QVERIFY(linhas[1].y < 106 && linhas[1].y + linhas[1].altura > 106);
        for (const QImage &imagem : {b.tela, b.png}) {
            const int escala = imagem.width() / 220;
            QCOMPARE(qAlpha(imagem.pixel(110 * escala, imagem.height() - 1)), 255);
            bool tinta = false;
            for (int y = linhas[1].y * escala; y < imagem.height() && !tinta; ++y)
                for (int x = 0; x < imagem.width() && !tinta; ++x)
                    tinta = qAlpha(imagem.pixel(x, y)) > 0 && qGray(imagem.pixel(x, y)) < 100;
            QVERIFY(tinta);
        }
    }

    // The SVG as another program reads it: well-formed whatever the seal's text holds, and drawn by an
    // SVG renderer with the white cells and the ink of each line where the screen's picture has them.
    void svgLegivel_data()
    {
        QTest::addColumn<QString>("selo");
        QTest::newRow("selo") << QStringLiteral("XBCD-12345 ABC");
        QTest::newRow("marcacao") << QStringLiteral("A&B <C> \"D\" 'E'");
    }
    void svgLegivel()
    {
        QFETCH(QString, selo);
        const ImagemSelo imagem = CriaImagemSelo(selo, 150);
        RaizSvg raiz;
        const auto textos = Textos(imagem.svg, &raiz);
        QVERIFY2(raiz.erro.isEmpty(), qPrintable(raiz.erro));
        QCOMPARE(textos.size(), 6);
        QCOMPARE(textos[3].texto, selo);
        QCOMPARE(raiz.descricao, selo);

        QSvgRenderer renderizador(imagem.svg);
        QVERIFY(renderizador.isValid());
        QCOMPARE(renderizador.viewBox(), QRect(0, 0, 220, 106));
        QImage desenho(880, 424, QImage::Format_ARGB32_Premultiplied);
        desenho.fill(Qt::transparent);
        {
            QPainter p(&desenho);
            renderizador.render(&p);
        }
        const auto linhas = LayoutImagemSelo(selo, 150, EnderecoValidacao());
        for (const LinhaImagemSelo &l : linhas) {
            const QRect celula = QRect(4 * l.x, 4 * l.y, 4 * l.largura, 4 * l.altura).intersected(desenho.rect());
            if (celula.isEmpty())
                continue;
            bool branco = false, tinta = false;
            for (int y = celula.top(); y <= celula.bottom(); ++y)
                for (int x = celula.left(); x <= celula.right(); ++x) {
                    const QRgb c = desenho.pixel(x, y);
                    branco = branco || (qAlpha(c) == 255 && qGray(c) == 255);
                    tinta = tinta || (qAlpha(c) == 255 && qGray(c) < 100);
                }
            QVERIFY2(branco && tinta, qPrintable(l.texto));
        }
        // Outside the cells nothing is painted.
        if (linhas[0].x > 2)
            QCOMPARE(qAlpha(desenho.pixel(0, 0)), 0);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TesteImagemSelo)
#include "tst_imagemselo.moc"
