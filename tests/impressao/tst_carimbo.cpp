// The stamp's layout on the recorded page (full stamp and book line) and in the clipboard picture.
#include <QFontInfo>
#include <QFontMetrics>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "ImpressoraFalsa.h"
#include "config/Configuracao.h"
#include "impressao/Carimbo.h"
#include "impressao/NxPrint.h"

namespace {

// Liberation Sans measured directly, by pixel size, without kerning: the reference the layout
// must agree with.
QFontMetrics Medida(int pixels, bool negrito)
{
    // Set by pixel size, so the metrics match the pixel sizes the layout records, with no device
    // resolution in between.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(negrito);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetrics(f);
}

// Expected validation address when the settings file holds no value for it.
const QString Endereco = QStringLiteral("https://www3.tjrj.jus.br/sitepublico");

// Keeps the print object alive beside its records: registros points into print's first page and is
// valid only while print lives.
struct Pagina {
    std::unique_ptr<TNXPrint> print;
    const std::vector<RegistroTexto> *registros = nullptr;
};

// The stamp drawn as the print window does: Arial 7 regular at the vertical resolution first.
Pagina Compoe(int dpiX, int dpiY, bool completo, int x, int y, const QString &selo)
{
    // Only the resolutions change; the sheet and margin keep the state's defaults.
    auto e = std::make_shared<EstadoImpressoraFalsa>();
    e->dpiX = dpiX;
    e->dpiY = dpiY;
    Pagina p;
    p.print = std::make_unique<TNXPrint>(nullptr, NovaImpressoraFalsa(e));
    p.print->BeginDoc();
    // The font's resolution is the vertical dpi, so 7 points become 58 pixels at 600 dpi whatever
    // dpiX is.
    p.print->Canvas()->Font.PixelsPerInch = p.print->YDpi();
    p.print->Canvas()->Font.Name = QStringLiteral("Arial");
    p.print->Canvas()->Font.Size = 7;
    if (completo)
        DesenhaCarimboCompleto(*p.print, selo, x, y, Endereco);
    else
        DesenhaCarimboLivro(*p.print, selo, x, y);
    // The first page still holds its text records after EndDoc.
    p.print->EndDoc();
    p.registros = &p.print->Pagina(1)->registros();
    return p;
}

}  // namespace

class TesteCarimbo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The validation address comes from the settings; a file without it gives the default.
        QVERIFY(m_dir.isValid());
        // The settings file is named but not created, so every read finds no value until textos
        // writes one.
        DefineArquivoConfiguracao(m_dir.filePath(QStringLiteral("Tavolin.ini")));
    }

    void textos()
    {
        // The fixed lines are written with escapes, so the comparison does not depend on the
        // encoding of the source file.
        QCOMPARE(CarimboLinha1, QString::fromUtf8("Poder Judici\u00e1rio \u2013 TJERJ"));
        QCOMPARE(CarimboLinha2, QString::fromUtf8("Corregedoria Geral de Justi\u00e7a"));
        QCOMPARE(CarimboLinha3, QString::fromUtf8("Selo de Fiscaliza\u00e7\u00e3o Eletr\u00f4nico"));
        QCOMPARE(CarimboLinha5, QStringLiteral("Consulte a validade do selo em:"));
        QCOMPARE(CarimboLivro, QString::fromUtf8("Selo Eletr\u00f4nico N\u00famero: "));
        QCOMPARE(EnderecoValidacao(), Endereco);
        // The written value is returned by the very next call, and removing the file brings back
        // the default.
        GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("EnderecoValidacao"),
                               QStringLiteral("https://selos.exemplo.jus.br/sitepublico"));
        QCOMPARE(EnderecoValidacao(), QStringLiteral("https://selos.exemplo.jus.br/sitepublico"));
        QFile::remove(ArquivoConfiguracao());
        QCOMPARE(EnderecoValidacao(), Endereco);
    }

    void arialEhLiberationSans()
    {
        // Runs only where fontconfig's fc-match is installed; the QFontInfo check below runs
        // everywhere.
        if (!QStandardPaths::findExecutable(QStringLiteral("fc-match")).isEmpty()) {
            QProcess fc;
            fc.start(QStringLiteral("fc-match"), {QStringLiteral("Arial")});
            QVERIFY(fc.waitForFinished());
            QVERIFY2(fc.readAllStandardOutput().contains("Liberation Sans"), "fontconfig does not map Arial");
        }
        const QFont f = FonteAlvo(QStringLiteral("Arial"), 7, false, 600);
        QCOMPARE(QFontInfo(f).family(), QStringLiteral("Liberation Sans"));
        // 7 points at 600 dpi: 7 / 72 * 600 = 58.33, so 58.
        QCOMPARE(f.pixelSize(), 58);
    }

    void alturaDaFonte_data()
    {
        // pixels = points / 72 * dpi, rounded to nearest with halves going up. So 12.5 gives 13,
        // which rounding to the even neighbour would make 12.
        QTest::addColumn<int>("pontos");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("7 at 600") << 7 << 600 << 58;
        QTest::newRow("8 at 600") << 8 << 600 << 67;
        QTest::newRow("7 at 150") << 7 << 150 << 15;
        QTest::newRow("8 at 150") << 8 << 150 << 17;
        QTest::newRow("7 at 72") << 7 << 72 << 7;
        QTest::newRow("8 at 72") << 8 << 72 << 8;
        QTest::newRow("7 at 300") << 7 << 300 << 29;
        QTest::newRow("8 at 300") << 8 << 300 << 33;
        QTest::newRow("half goes up") << 9 << 100 << 13;  // 12.5
        QTest::newRow("half goes up, even") << 9 << 60 << 8;  // 7.5
    }
    void alturaDaFonte()
    {
        QFETCH(int, pontos);
        QFETCH(int, dpi);
        QFETCH(int, pixels);
        QCOMPARE(AlturaFontePixels(pontos, dpi), pixels);
    }

    void carimboCompleto_data()
    {
        // px7 and px8 follow dpiY alone: the row 300 wide and 600 high keeps 58 and 67.
        QTest::addColumn<int>("dpiX");
        QTest::addColumn<int>("dpiY");
        QTest::addColumn<int>("cx");
        QTest::addColumn<int>("cy");
        QTest::addColumn<int>("px7");
        QTest::addColumn<int>("px8");
        QTest::newRow("600 at 10,10") << 600 << 600 << 10 << 10 << 58 << 67;
        QTest::newRow("300 at 10,10") << 300 << 300 << 10 << 10 << 29 << 33;
        QTest::newRow("600 at 150,280") << 600 << 600 << 150 << 280 << 58 << 67;
        QTest::newRow("300 wide, 600 high") << 300 << 600 << 20 << 30 << 58 << 67;
        QTest::newRow("600 wide, 300 high") << 600 << 300 << 20 << 30 << 29 << 33;
    }
    void carimboCompleto()
    {
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        QFETCH(int, cx);
        QFETCH(int, cy);
        QFETCH(int, px7);
        QFETCH(int, px8);
        const QString selo = QStringLiteral("XBCD-12345 ABC");
        Pagina p = Compoe(dpiX, dpiY, true, cx, cy, selo);
        const auto &r = *p.registros;
        // Six records, one per stamp line, in drawing order.
        QCOMPARE(int(r.size()), 6);
        const QStringList textos = {CarimboLinha1, CarimboLinha2, CarimboLinha3, selo, CarimboLinha5, Endereco};

        // The box: the underscored address in 7 points, whole millimetres, horizontal resolution.
        const int ref = Medida(px7, false).horizontalAdvance(QLatin1Char('_') + Endereco + QLatin1Char('_'));
        // Pixels become millimetres at the horizontal resolution and are cut to hundredths, then
        // to whole millimetres, after adding 0.005. For example, 2000 px at 600 dpi is 84.667 mm,
        // giving 84.66 and then 84.
        const double w = std::trunc(std::trunc((ref + 0.005) / (dpiX / 25.4) * 100) / 100);
        const double centro = cx + w / 2;

        // The top is cy millimetres at the vertical resolution, rounded to nearest: 10 mm at 600
        // dpi is 236.2, so 236.
        int topo = int(std::nearbyint(cy / 25.4 * dpiY));
        for (int i = 0; i < 6; ++i) {
            // Only the fourth line, the seal, is bold, and it uses the 8-point size.
            const bool negrito = i == 3;
            const int px = negrito ? px8 : px7;
            QCOMPARE(r[i].texto, textos[i]);
            QCOMPARE(r[i].tamanhoPixel, px);
            QCOMPARE(r[i].negrito, negrito);
            QVERIFY(r[i].opaco);
            QCOMPARE(r[i].ponto.y(), topo);
            const QFontMetrics m = Medida(px, negrito);
            QCOMPARE(r[i].celula.width(), m.horizontalAdvance(textos[i]));
            // Centred on the box in millimetres: the text's middle within half a printer pixel
            // plus the hundredth of a millimetre that the cut costs.
            const double esquerdaMm = r[i].ponto.x() * 25.4 / dpiX;
            const double larguraMm = m.horizontalAdvance(textos[i]) * 25.4 / dpiX;
            QVERIFY2(std::abs(esquerdaMm + larguraMm / 2 - centro) < 25.4 / dpiX + 0.011,
                     qPrintable(QStringLiteral("line %1 centre %2 mm, box centre %3 mm")
                                    .arg(i + 1).arg(esquerdaMm + larguraMm / 2).arg(centro)));
            topo += m.height();  // the height of the line's own font, measured on "0"
        }
        // All lines but the seal are inside the box; the address nearly fills it.
        QVERIFY(r[5].ponto.x() >= int(std::nearbyint(cx / 25.4 * dpiX)) - 1);
    }

    void seiscentosDpiEmDezDez()
    {
        Pagina p = Compoe(600, 600, true, 10, 10, QStringLiteral("XBCD-12345 ABC"));
        const auto &r = *p.registros;
        // 10 mm at 600 dpi is 236.2, rounded to 236.
        QCOMPARE(r[0].ponto.y(), 236);
        // Going back, 236 px is 9.9907 mm, reported in hundredths as 9.99, so the round trip does
        // not return 10.
        QCOMPARE(p.print->XPos(236), 9.99);
        // Line heights of the real font: the 8-point bold line is followed by its own, taller one.
        QCOMPARE(r[1].ponto.y() - r[0].ponto.y(), Medida(58, false).height());
        QCOMPARE(r[4].ponto.y() - r[3].ponto.y(), Medida(67, true).height());
        QVERIFY(r[4].ponto.y() - r[3].ponto.y() > r[1].ponto.y() - r[0].ponto.y());
    }

    void larguraNaoDependeDoSelo()
    {
        // The box width comes from the address alone, so a shorter seal moves no other line.
        Pagina longo = Compoe(600, 600, true, 10, 10, QStringLiteral("XBCD-12345 ABC"));
        Pagina curto = Compoe(600, 600, true, 10, 10, QStringLiteral("ABC-12345"));
        for (int i : {0, 1, 2, 4, 5})
            QCOMPARE((*curto.registros)[i].ponto, (*longo.registros)[i].ponto);
        // The short form is centred too: it starts further right.
        QVERIFY((*curto.registros)[3].ponto.x() > (*longo.registros)[3].ponto.x());
    }

    void linhaMaisLargaQueACaixa()
    {
        const QString selo = QStringLiteral("XBCD-12345 ABC XBCD-12345 ABC XBCD-12345 ABC");
        Pagina p = Compoe(600, 600, true, 30, 10, selo);
        const auto &r = *p.registros;
        const int ref = Medida(58, false).horizontalAdvance(QLatin1Char('_') + Endereco + QLatin1Char('_'));
        // The box's edges in pixels, rebuilt the way the layout builds them: the address width in
        // whole millimetres, measured from the left edge at 30 mm.
        const int L = p.print->PosX(30);
        const int R = p.print->PosX(30 + std::trunc(p.print->XPos(ref)));
        // The tripled seal is wider than the box, so centring pushes it past both edges.
        const int esquerda = r[3].ponto.x();
        const int direita = esquerda + r[3].celula.width();
        QVERIFY(esquerda < L);
        QVERIFY(direita > R);
        // Half the excess on each side, to a few pixels (the cut to hundredths of a millimetre).
        QVERIFY2(std::abs((L - esquerda) - (direita - R)) <= 3,
                 qPrintable(QStringLiteral("left overhang %1, right %2").arg(L - esquerda).arg(direita - R)));
    }

    void carimboDoLivro_data()
    {
        QTest::addColumn<int>("dpiX");
        QTest::addColumn<int>("dpiY");
        QTest::addColumn<int>("lx");
        QTest::addColumn<int>("ly");
        QTest::addColumn<QPoint>("ponto");
        QTest::addColumn<int>("pixels");
        // Each coordinate uses its own resolution: 10 mm is 118 px at 300 dpi and 236 at 600. The
        // font size follows dpiY alone.
        QTest::newRow("300 at 10,10") << 300 << 300 << 10 << 10 << QPoint(118, 118) << 29;
        QTest::newRow("600 at 10,10") << 600 << 600 << 10 << 10 << QPoint(236, 236) << 58;
        QTest::newRow("300 wide, 600 high") << 300 << 600 << 10 << 10 << QPoint(118, 236) << 58;
    }
    void carimboDoLivro()
    {
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        QFETCH(int, lx);
        QFETCH(int, ly);
        QFETCH(QPoint, ponto);
        QFETCH(int, pixels);
        Pagina p = Compoe(dpiX, dpiY, false, lx, ly, QStringLiteral("XBCD-12345 ABC"));
        // The book form draws one record: the label and the seal on a single line, in regular
        // weight.
        QCOMPARE(int(p.registros->size()), 1);
        const RegistroTexto &r = p.registros->front();
        QCOMPARE(r.texto, QString::fromUtf8("Selo Eletr\u00f4nico N\u00famero: XBCD-12345 ABC"));
        QCOMPARE(r.ponto, ponto);
        QCOMPARE(r.tamanhoPixel, pixels);
        QVERIFY(!r.negrito);
    }

    void imagem_data()
    {
        QTest::addColumn<int>("resolucao");
        QTest::addColumn<int>("px7");
        QTest::addColumn<int>("px8");
        QTest::newRow("72") << 72 << 7 << 8;
        QTest::newRow("150") << 150 << 15 << 17;
        QTest::newRow("600") << 600 << 58 << 67;
    }
    void imagem()
    {
        QFETCH(int, resolucao);
        QFETCH(int, px7);
        QFETCH(int, px8);
        const QString selo = QStringLiteral("XBCD-12345 ABC");
        // The checks below take the frame as 220 pixels wide and 106 high, with the first line at
        // y = 0.
        const auto linhas = LayoutImagemSelo(selo, resolucao, Endereco);
        QCOMPARE(linhas.size(), 6);
        const QStringList textos = {CarimboLinha1, CarimboLinha2, CarimboLinha3, selo, CarimboLinha5, Endereco};
        int topo = 0;
        for (int i = 0; i < 6; ++i) {
            const bool negrito = i == 3;
            const QFontMetrics m = Medida(negrito ? px8 : px7, negrito);
            QCOMPARE(linhas[i].texto, textos[i]);
            QCOMPARE(linhas[i].fonte.pixelSize(), negrito ? px8 : px7);
            QCOMPARE(linhas[i].fonte.bold(), negrito);
            QCOMPARE(linhas[i].y, topo);
            const int p = m.horizontalAdvance(textos[i]);
            QCOMPARE(linhas[i].largura, p);
            // Centred in whole pixels, the quotient cut toward zero (also when negative).
            const int sobra = 220 - p;
            // For p = 225, sobra is -5 and -5 % 2 is -1 in C++, so 2x = -4 and x = -2, the
            // quotient cut toward zero.
            QCOMPARE(2 * linhas[i].x, sobra - sobra % 2);
            topo += m.height();  // ascent plus descent: the same on "ÇÉ" as on any text
        }
        // Bottom of the last line: its top plus its height.
        const int fundo = linhas.last().y + linhas.last().altura;
        if (resolucao == 150) {
            // The six lines reach close to the bottom of the frame.
            QVERIFY(fundo <= 106);
            QVERIFY(fundo >= 96);
        } else if (resolucao == 600) {
            // Only the first line fits whole; the lines are wider than the frame.
            QVERIFY(linhas[0].altura <= 106);
            QVERIFY(linhas[1].y + linhas[1].altura > 106);
            QVERIFY(linhas[0].x < 0);
        } else {
            // About the upper half.
            QVERIFY(fundo > 40);
            QVERIFY(fundo < 64);
        }
    }

    void imagemCortaParaZero()
    {
        // A text whose excess over 220 is odd: -(odd)/2 cut toward zero.
        QString texto = QStringLiteral("W");
        int excesso = 0;
        // Grows the text by alternating wide W and narrow i until its width over 220 is odd,
        // giving up after 80 steps.
        for (int n = 0; n < 80; ++n) {
            // Index 3 is the seal line, which carries the given text.
            const auto l = LayoutImagemSelo(texto, 600, Endereco)[3];
            excesso = l.largura - 220;
            if (excesso > 0 && excesso % 2 == 1) {
                // An excess of 7 must give x = -3, not the -4 that flooring would give.
                QCOMPARE(l.x, -(excesso / 2));
                return;
            }
            texto += n % 2 ? QStringLiteral("i") : QStringLiteral("W");
        }
        QFAIL("no text with an odd excess found");
    }

private:
    // Lives for the whole run, so the settings file named in initTestCase stays in the same folder
    // for every test.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TesteCarimbo)
#include "tst_carimbo.moc"
