// The page composer and its preview: conversions, document states, orientation, page selection,
// printing, zoom and fit, and the preview's sheet.
#include <QApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>
#include <QtTest>

#include "ImpressoraFalsa.h"
#include "impressao/NxPrint.h"
#include "ui/CaixaMensagem.h"
#include "ui/Fontes.h"

namespace {

std::shared_ptr<EstadoImpressoraFalsa> Estado(int dpiX = 600, int dpiY = 600)
{
    auto e = std::make_shared<EstadoImpressoraFalsa>();
    e->dpiX = dpiX;
    e->dpiY = dpiY;
    return e;
}

// A finished document of n pages, each with one text.
void Documento(TNXPrint &p, int paginas)
{
    p.BeginDoc();
    for (int i = 1; i <= paginas; ++i) {
        if (i > 1)
            p.NewPage();
        p.Canvas()->Font.Size = 7;
        p.Canvas()->TextOut(p.PosX(10), p.PosY(10 * i), QStringLiteral("Página %1").arg(i));
    }
    p.EndDoc();
}

}  // namespace

class TesteNxPrint : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        CaixaMensagemTeste::Ativa();
        CaixaMensagemTeste::Limpa();
    }
    void cleanup() { CaixaMensagemTeste::Desativa(); }

    void conversoes_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("unidade");
        QTest::addColumn<double>("comprimento");
        QTest::addColumn<int>("pixels");
        QTest::newRow("600 mm 10") << 600 << int(mm) << 10.0 << 236;
        QTest::newRow("600 mm 220") << 600 << int(mm) << 220.0 << 5197;
        QTest::newRow("600 mm 350") << 600 << int(mm) << 350.0 << 8268;
        QTest::newRow("300 mm 10") << 300 << int(mm) << 10.0 << 118;
        QTest::newRow("600 in 1") << 600 << int(Inches) << 1.0 << 600;
        QTest::newRow("300 in 2.5") << 300 << int(Inches) << 2.5 << 750;
        // 0.5 px ties go to the even neighbour: 1/1200 in at 600 dpi is 0.5 px, 3/1200 is 1.5.
        QTest::newRow("tie down") << 600 << int(Inches) << 1.0 / 1200 << 0;
        QTest::newRow("tie up") << 600 << int(Inches) << 3.0 / 1200 << 2;
    }
    void conversoes()
    {
        QFETCH(int, dpi);
        QFETCH(int, unidade);
        QFETCH(double, comprimento);
        QFETCH(int, pixels);
        TNXPrint p(nullptr, NovaImpressoraFalsa(Estado(dpi, dpi)));
        p.setUnits(TNXUnits(unidade));
        QCOMPARE(p.PosX(comprimento), pixels);
        QCOMPARE(p.PosY(comprimento), pixels);
    }

    void posicaoParaComprimento_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<double>("mm");
        QTest::newRow("236 at 600") << 600 << 236 << 9.99;      // 9.9908…: cut, not rounded up
        QTest::newRow("5197 at 600") << 600 << 5197 << 220.0;   // 220.0012…
        QTest::newRow("118 at 300") << 300 << 118 << 9.99;
        QTest::newRow("0 at 600") << 600 << 0 << 0.0;           // the 0.005 px alone stays below 0.01
        // 0.5 mm is 11.811 px; 11.81 px gives 0.49995… + 0.005 px gives 0.50016: cut to 0.5.
        QTest::newRow("12 at 600") << 600 << 12 << 0.5;
    }
    void posicaoParaComprimento()
    {
        QFETCH(int, dpi);
        QFETCH(int, pixels);
        QFETCH(double, mm);
        TNXPrint p(nullptr, NovaImpressoraFalsa(Estado(dpi, dpi)));
        QCOMPARE(p.XPos(pixels), mm);
        QCOMPARE(p.YPos(pixels), mm);
    }

    void horizontalEVerticalSeparados()
    {
        TNXPrint p(nullptr, NovaImpressoraFalsa(Estado(300, 600)));
        QCOMPARE(p.PosX(10), 118);
        QCOMPARE(p.PosY(10), 236);
        QCOMPARE(p.XPos(118), 9.99);
        QCOMPARE(p.YPos(118), 4.99);
    }

    void emPolegadas()
    {
        TNXPrint p(nullptr, NovaImpressoraFalsa(Estado(600, 300)));
        p.setUnits(Inches);
        QCOMPARE(p.PosX(1), p.XDpi());
        QCOMPARE(p.PosY(1), p.YDpi());
        QCOMPARE(p.XPos(600), 1.0);
        p.setUnits(mm);
        QCOMPARE(p.PosX(25.4), 600);
    }

    void tamanhoVirtual()
    {
        auto e = Estado();
        TNXPrint p(nullptr, NovaImpressoraFalsa(e));
        const int largura = p.PageWidth();
        // Writing the virtual width while the virtual size is off is ignored; reading gives the
        // printable width in millimetres.
        p.setVirtualWidth(215.01);
        QCOMPARE(p.VirtualWidth(), p.XPos(largura));
        p.setUseVirtualSize(true);
        QCOMPARE(p.VirtualWidth(), 10000.0);
        QCOMPARE(p.VirtualHeight(), 15000.0);
        QCOMPARE(p.PosX(5000) * 2, largura - (largura % 2));  // half of the printable width
        p.setVirtualWidth(20000);
        QCOMPARE(p.VirtualWidth(), 20000.0);
        QCOMPARE(p.PosX(10000) * 2, largura - (largura % 2));
        // Back off: the printable size is in force again.
        p.setUseVirtualSize(false);
        QCOMPARE(p.VirtualWidth(), p.XPos(largura));
        QCOMPARE(p.PosX(10), 236);
    }

    void tamanhoVirtualEmpate()
    {
        // Printable width 4961 px (odd): 5000 of 10000 virtual units is 2480.5 px, a tie.
        auto e = Estado();
        e->folhaLarguraMm = 4961.0 * 25.4 / 600 + 0.0001;
        e->margemMm = 0;
        TNXPrint p(nullptr, NovaImpressoraFalsa(e));
        QCOMPARE(p.PageWidth(), 4961);
        p.setUseVirtualSize(true);
        QCOMPARE(p.PosX(5000), 2480);  // 2480.5 goes to the even neighbour
        // 4963: 2481.5 goes up to 2482.
        e->folhaLarguraMm = 4963.0 * 25.4 / 600 + 0.0001;
        p.setPrinterIndex(0);
        QCOMPARE(p.PageWidth(), 4963);
        QCOMPARE(p.PosX(5000), 2482);
        // In virtual mode XPos is the 32-bit product divided in floating point.
        QCOMPARE(p.XPos(4963), 10000.0);
    }

    void estadosDoDocumento()
    {
        TNXPrint p(nullptr, NovaImpressoraFalsa(Estado()));
        QCOMPARE(p.Status(), npReady);
        QVERIFY(!p.Canvas());
        p.BeginDoc();
        QCOMPARE(p.Status(), npBusy);
        QVERIFY(p.Canvas());
        QCOMPARE(p.Canvas()->Font.Name, QStringLiteral("Arial"));
        QCOMPARE(p.Canvas()->Font.PixelsPerInch, 600);
        QCOMPARE(p.PageNumber(), 1);
        QCOMPARE(p.PageCount(), 1);
        p.NewPage();
        QCOMPARE(p.PageCount(), 2);
        QCOMPARE(p.PageNumber(), 1);  // NewPage does not move the selection
        p.EndDoc();
        QCOMPARE(p.Status(), npFinished);
        QVERIFY(!p.Canvas());
        QVERIFY(p.Pagina(1) && p.Pagina(2) && !p.Pagina(3));
        QCOMPARE(p.Pagina(1)->tamanho(), QSize(p.PageWidth(), p.PageHeight()));
        p.Cleanup();
        QCOMPARE(p.Status(), npReady);
        QVERIFY(!p.Pagina(1));
        // Page selection needs a finished document.
        p.setPageNumber(1);
        QVERIFY(!p.PaginaAtual());
    }

    void selecaoDePagina()
    {
        TNXPrint p(nullptr, NovaImpressoraFalsa(Estado(300, 300)));
        Documento(p, 3);
        QCOMPARE(p.PageNumber(), 1);
        QCOMPARE(p.PaginaAtual(), p.Pagina(1));
        p.setPageNumber(3);
        QCOMPARE(p.PageNumber(), 3);
        QCOMPARE(p.PaginaAtual(), p.Pagina(3));
        p.setPageNumber(0);
        QCOMPARE(p.PageNumber(), 3);
        p.setPageNumber(4);
        QCOMPARE(p.PageNumber(), 3);
        QCOMPARE(p.PaginaAtual(), p.Pagina(3));
    }

    void orientacaoPendente()
    {
        auto e = Estado(300, 300);
        TNXPrint p(nullptr, NovaImpressoraFalsa(e));
        p.BeginDoc();
        const QSize retrato(p.PageWidth(), p.PageHeight());
        p.setOrientation(QPageLayout::Landscape);
        // Recording: nothing changes until the next page.
        QVERIFY(p.OrientacaoPendente());
        QCOMPARE(e->orientacao, QPageLayout::Portrait);
        QCOMPARE(QSize(p.PageWidth(), p.PageHeight()), retrato);
        p.NewPage();
        QVERIFY(!p.OrientacaoPendente());
        QCOMPARE(e->orientacao, QPageLayout::Landscape);
        QCOMPARE(QSize(p.PageWidth(), p.PageHeight()), retrato.transposed());
        p.EndDoc();
        // EndDoc selects page 1, a portrait page: the printer goes back to portrait.
        QCOMPARE(e->orientacao, QPageLayout::Portrait);
        QCOMPARE(p.Orientation(), QPageLayout::Portrait);
        // Selecting the landscape page turns the printer.
        p.setPageNumber(2);
        QCOMPARE(e->orientacao, QPageLayout::Landscape);
        // With no document the change is applied at once.
        p.Cleanup();
        p.setOrientation(QPageLayout::Portrait);
        QVERIFY(!p.OrientacaoPendente());
        QCOMPARE(e->orientacao, QPageLayout::Portrait);
    }

    void textoGravado()
    {
        TNXPrint p(nullptr, NovaImpressoraFalsa(Estado(600, 600)));
        p.BeginDoc();
        TNXCanvas *c = p.Canvas();
        c->Font.Size = 7;
        c->TextOut(100, 200, QStringLiteral("0"));
        QCOMPARE(c->PenPos, QPoint(100 + c->TextWidth(QStringLiteral("0")), 200));
        c->Font.Size = 8;
        c->Font.Bold = true;
        c->TextOut(5, 6, QStringLiteral("XBCD-12345 ABC"));
        p.EndDoc();
        const auto &r = p.Pagina(1)->registros();
        QCOMPARE(int(r.size()), 2);
        QCOMPARE(r[0].ponto, QPoint(100, 200));
        QCOMPARE(r[0].tamanhoPixel, 58);
        QVERIFY(!r[0].negrito);
        QCOMPARE(r[1].tamanhoPixel, 67);
        QVERIFY(r[1].negrito);
        QVERIFY(r[1].opaco);
        QCOMPARE(r[1].corFundo, QColor(Qt::white));
        QVERIFY(r[1].celula.width() > r[0].celula.width());
    }

    // The stamp's texts are measured with their font as built and drawn with it as a painter
    // completes it from the application's font: the windows' font (unshaped) must not reach them.
    void fonteDoCarimboForaDaJanela()
    {
        const QFont anterior = QApplication::font();
        const auto restaura = qScopeGuard([&] { QApplication::setFont(anterior); });
        QApplication::setFont(Tahoma(11));
        const QString texto = QStringLiteral("Selo de Fiscalização Eletrônico – fi fl AV To");
        for (bool negrito : {false, true}) {
            const QFont carimbo = FonteAlvo(QStringLiteral("Arial"), 7, negrito, 600);
            QImage folha(64, 64, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&folha);
            p.setFont(carimbo);
            const QFont desenhada = p.font();
            p.end();
            QCOMPARE(desenhada.styleStrategy(), carimbo.styleStrategy());
            QCOMPARE(QFontMetrics(desenhada).horizontalAdvance(texto), QFontMetrics(carimbo).horizontalAdvance(texto));
        }
    }

    void impressaoDeTresPaginas()
    {
        auto e = Estado(72, 72);
        e->guardaFolhas = true;
        TNXPrint p(nullptr, NovaImpressoraFalsa(e));
        p.setTitle(QStringLiteral("Selo Eletrônico"));
        Documento(p, 3);
        p.setPageNumber(2);
        QVERIFY(p.print());
        QCOMPARE(e->trabalhosIniciados, 1);
        QCOMPARE(e->trabalhosTerminados, 1);
        QCOMPARE(e->folhasNovas, 2);  // before pages 2 and 3 only
        QCOMPARE(e->titulos, QStringList{QStringLiteral("Selo Eletrônico")});
        QCOMPARE(e->folhas.size(), 3);
        // Each page at one picture pixel per printer pixel: page i's text at row 10·i mm.
        for (int i = 0; i < 3; ++i) {
            int primeiraLinhaEscura = -1;
            for (int y = 0; y < e->folhas[i].height() && primeiraLinhaEscura < 0; ++y)
                for (int x = 0; x < e->folhas[i].width(); ++x)
                    if (qGray(e->folhas[i].pixel(x, y)) < 128) {
                        primeiraLinhaEscura = y;
                        break;
                    }
            const int topo = p.PosY(10 * (i + 1));
            QVERIFY2(primeiraLinhaEscura >= topo && primeiraLinhaEscura <= topo + 4,
                     qPrintable(QStringLiteral("page %1 ink at %2, text top %3").arg(i + 1).arg(primeiraLinhaEscura).arg(topo)));
        }
        // The state returns and the selected page stays selected.
        QCOMPARE(p.Status(), npFinished);
        QCOMPARE(p.PageNumber(), 2);
        QCOMPARE(p.PaginaAtual(), p.Pagina(2));

        QVERIFY(p.PrintPage(3));
        QCOMPARE(e->trabalhosIniciados, 2);
        QCOMPARE(e->folhasPorTrabalho.last(), 1);
        QCOMPARE(p.PaginaAtual(), p.Pagina(3));  // left at the printed page
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    }

    void semImpressora()
    {
        auto e = Estado(300, 300);
        e->instalada = false;
        TNXPrint p(nullptr, NovaImpressoraFalsa(e));
        Documento(p, 1);
        QVERIFY(!p.print());
        QVERIFY(!p.PrintPage(1));
        QCOMPARE(e->trabalhosIniciados, 0);
        QCOMPARE(p.Status(), npFinished);
        const auto r = CaixaMensagemTeste::Registros();
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].texto, MsgSemImpressora);
        QCOMPARE(r[0].icone, QMessageBox::Warning);
    }

    void erroDaImpressora()
    {
        auto e = Estado(300, 300);
        e->falhaAoIniciar = true;
        TNXPrint p(nullptr, NovaImpressoraFalsa(e));
        Documento(p, 1);
        QVERIFY_THROWS_EXCEPTION(Erro, p.print());
        QCOMPARE(p.Status(), npFinished);
        QVERIFY_THROWS_EXCEPTION(Erro, p.PrintPage(1));
        QCOMPARE(p.Status(), npFinished);
    }

    void passosDeZoom()
    {
        // From 10 down: 0.5 steps to 3.0, 0.2 steps to 1.4, then 0.1 steps to 0.5.
        QList<double> esperado;
        for (double f = 9.5; f > 2.9; f -= 0.5)
            esperado << f;
        for (double f = 2.8; f > 1.35; f -= 0.2)
            esperado << f;
        for (double f = 1.3; f > 0.45; f -= 0.1)
            esperado << f;
        float f = 10;
        for (int i = 0; i < esperado.size(); ++i) {
            f = TNXPreview::ZoomMenorFator(f);
            QVERIFY2(qAbs(f - esperado[i]) < 1e-4,
                     qPrintable(QStringLiteral("step %1: %2, expected %3").arg(i + 1).arg(f).arg(esperado[i])));
        }
        QCOMPARE(esperado.last(), 0.5 + 0.0);
        // Below the floor it stays at 0.5.
        QCOMPARE(TNXPreview::ZoomMenorFator(f), 0.5f);
        QCOMPARE(TNXPreview::ZoomMenorFator(0.6f), 0.5f);
        QCOMPARE(TNXPreview::ZoomMenorFator(0.5f), 0.5f);
        // The stored 3.3 counts as not above 3.3: a step of 0.2.
        QVERIFY(qAbs(TNXPreview::ZoomMenorFator(3.3f) - 3.1f) < 1e-5);
        QVERIFY(qAbs(TNXPreview::ZoomMenorFator(3.5f) - 3.0f) < 1e-5);
        // The limits themselves belong to the lower band.
        QCOMPARE(TNXPreview::ZoomMaiorFator(45.0f), 46.0f);
        QCOMPARE(TNXPreview::ZoomMaiorFator(46.0f), 47.5f);
        QCOMPARE(TNXPreview::ZoomMaiorFator(26.0f), 26.5f);
        QCOMPARE(TNXPreview::ZoomMaiorFator(1.5f), 1.6f);
        QCOMPARE(TNXPreview::ZoomMaiorFator(1000.0f), 1001.5f);  // no upper limit
    }

    void zoomNaVisualizacao()
    {
        TNXPrint p(nullptr, NovaImpressoraFalsa(Estado(300, 300)));
        TNXPreview v;
        v.resize(600, 400);
        p.setPreviewComponent(&v);
        Documento(p, 1);
        p.Preview();
        QCOMPARE(p.Status(), npPreviewing);
        QCOMPARE(v.Fit(), 2);  // a portrait page fits the height
        v.setZoomFator(10);
        v.IncZoom();
        QCOMPARE(v.ZoomFator(), 9.5f);
        QCOMPARE(v.Fit(), 0);
        QCOMPARE(v.PaintBox()->size(), QSize(int(p.TotalPageWidth() / 9.5), int(p.TotalPageHeight() / 9.5)));
        v.DecZoom();
        v.DecZoom();
        QCOMPARE(v.ZoomFator(), 10.5f);
    }

    void ajuste_data()
    {
        QTest::addColumn<int>("largura");
        QTest::addColumn<int>("altura");
        QTest::addColumn<int>("thumb");
        QTest::addColumn<bool>("largo");  // FitWidth
        QTest::addColumn<double>("fator");
        // A4 at 600 dpi: 4960 × 7015 px.
        // Width fit, view tall enough: no room for a scroll bar.
        QTest::newRow("width, room") << 508 << 800 << 17 << true << 4960.0 / 500;
        // Width fit, view too short: room for the bar.
        QTest::newRow("width, short") << 508 << 400 << 17 << true << 4960.0 / (508 - 17 - 8);
        // Before the first paint the thumb is 0: no room is left.
        QTest::newRow("width, short, no thumb") << 508 << 400 << 0 << true << 4960.0 / 500;
        QTest::newRow("height, room") << 800 << 507 << 17 << false << 7015.0 / 500;
        QTest::newRow("height, narrow") << 300 << 507 << 17 << false << 7015.0 / (507 - 17 - 7);
    }
    void ajuste()
    {
        QFETCH(int, largura);
        QFETCH(int, altura);
        QFETCH(int, thumb);
        QFETCH(bool, largo);
        QFETCH(double, fator);
        const float f = largo ? TNXPreview::FatorLargura(4960, 7015, largura, altura, thumb)
                              : TNXPreview::FatorAltura(4960, 7015, largura, altura, thumb);
        QCOMPARE(f, float(fator));
    }

    void ajusteUsaOThumbDaUltimaPintura()
    {
        auto e = Estado(600, 600);
        e->margemMm = 0;
        TNXPrint p(nullptr, NovaImpressoraFalsa(e));
        TNXPreview v;
        v.resize(508, 400);
        p.setPreviewComponent(&v);
        Documento(p, 1);
        p.Preview();
        QCOMPARE(v.Thumb(), 0);
        v.FitWidth();
        QCOMPARE(v.ZoomFator(), float(p.TotalPageWidth() / 500.0));
        // A paint takes the system's scroll-bar size.
        QImage alvo(v.PaintBox()->size(), QImage::Format_RGB32);
        v.PaintBox()->render(&alvo);
        const int thumb = v.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &v);
        QCOMPARE(v.Thumb(), thumb);
        v.FitWidth();
        QCOMPARE(v.ZoomFator(), float(double(p.TotalPageWidth()) / (508 - thumb - 8)));
        QCOMPARE(v.Fit(), 1);
    }

    void folhaNaVisualizacao()
    {
        // A4 at 72 dpi with 10 mm margins, shown at factor 1: the sheet is the page itself.
        auto e = Estado(72, 72);
        e->margemMm = 10;
        TNXPrint p(nullptr, NovaImpressoraFalsa(e));
        TNXPreview v;
        p.setPreviewComponent(&v);
        p.BeginDoc();
        p.Canvas()->Font.Size = 40;
        // A text running past the printable area's right and bottom edges.
        p.Canvas()->TextOut(p.PageWidth() - 30, p.PageHeight() - 10, QStringLiteral("XXXXXXXX"));
        p.Canvas()->TextOut(0, 0, QStringLiteral("X"));
        p.EndDoc();
        p.Preview();
        const int W = p.TotalPageWidth();
        const int H = p.TotalPageHeight();
        QImage img(W, H, QImage::Format_RGB32);
        img.fill(Qt::red);
        {
            QPainter pp(&img);
            p.pintaPagina(pp, W, H);
        }
        // Black one-pixel frame.
        QCOMPARE(img.pixelColor(0, H / 2), QColor(Qt::black));
        QCOMPARE(img.pixelColor(W - 1, H / 2), QColor(Qt::black));
        QCOMPARE(img.pixelColor(W / 2, 0), QColor(Qt::black));
        QCOMPARE(img.pixelColor(W / 2, H - 1), QColor(Qt::black));
        QCOMPARE(img.pixelColor(1, H / 2), QColor(Qt::white));
        // The printable area starts at the offset: the "X" at its corner is inked there, not above.
        const QPoint o = p.OffSet();
        bool tintaNoCanto = false;
        for (int y = o.y(); y < o.y() + 20; ++y)
            for (int x = o.x(); x < o.x() + 20; ++x)
                tintaNoCanto |= qGray(img.pixel(x, y)) < 128;
        QVERIFY(tintaNoCanto);
        for (int y = 1; y < o.y(); ++y)
            for (int x = 1; x < W - 1; ++x)
                QVERIFY(qGray(img.pixel(x, y)) > 250);
        // Right of and below the printable area: white, whatever the text did.
        const int R = o.x() + p.PageWidth();
        const int B = o.y() + p.PageHeight();
        for (int y = 1; y < H - 1; ++y)
            for (int x = R; x < W - 1; ++x)
                QVERIFY2(img.pixelColor(x, y) == QColor(Qt::white), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        for (int y = B; y < H - 1; ++y)
            for (int x = 1; x < W - 1; ++x)
                QVERIFY(img.pixelColor(x, y) == QColor(Qt::white));
        // The text inside the printable area near its bottom-right corner is drawn.
        bool tintaDentro = false;
        for (int y = B - 10; y < B; ++y)
            for (int x = R - 30; x < R; ++x)
                tintaDentro |= qGray(img.pixel(x, y)) < 128;
        QVERIFY(tintaDentro);
    }

    void visualizacaoCentraliza()
    {
        TNXPrint p(nullptr, NovaImpressoraFalsa(Estado(72, 72)));
        TNXPreview v;
        v.resize(900, 1000);
        p.setPreviewComponent(&v);
        Documento(p, 1);
        p.Preview();
        v.setZoomFator(2);
        p.UpdatePreview();
        const QSize cliente = v.viewport()->size();
        const QSize s = v.PaintBox()->size();
        QCOMPARE(s, QSize(int(p.TotalPageWidth() / 2.0), int(p.TotalPageHeight() / 2.0)));
        QCOMPARE(v.PaintBox()->pos(), QPoint((cliente.width() - s.width()) / 2, (cliente.height() - s.height()) / 2));
        // Larger than the view: it starts at the corner.
        v.setZoomFator(0.5);
        p.UpdatePreview();
        QCOMPARE(v.PaintBox()->pos(), QPoint(0, 0));
    }
};

QTEST_MAIN(TesteNxPrint)
#include "tst_nxprint.moc"
