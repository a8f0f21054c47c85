// The composer's printing path through Qt's printer, into a PDF file at 600 dpi: the words land
// where the recorded page put them (read back with pdftotext -bbox).
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "apoio/ServicoTeste.h"
#include "impressao/Carimbo.h"
#include "impressao/NxPrint.h"

// Qt Test runs palavrasNoLugar once for each row that palavrasNoLugar_data adds, fetching that
// row's stamp kind and position.
class TesteImpressaoPdf : public QObject {
    Q_OBJECT

private slots:
    // Each row chooses the drawing function (completo true draws the full stamp, false the book
    // line) and the x, y handed to it, so both stamps are checked near the top-left corner and
    // further into the sheet.
    void palavrasNoLugar_data()
    {
        QTest::addColumn<bool>("completo");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("full stamp at 10,10") << true << 10 << 10;
        QTest::newRow("full stamp at 120,250") << true << 120 << 250;
        QTest::newRow("book line at 10,10") << false << 10 << 10;
        QTest::newRow("book line at 150,200") << false << 150 << 200;
    }
    void palavrasNoLugar()
    {
        EXIGE_SERVICO(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                      "pdftotext (poppler-utils) is not installed");
        QFETCH(bool, completo);
        QFETCH(int, x);
        QFETCH(int, y);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("selo.pdf"));
        // With a zero offset, the printer pixels the page records are already page coordinates, so
        // the expected positions below need no margin shift.
        TNXPrint print(nullptr, CriaCamadaImpressoraPdf(arquivo, 600));
        QCOMPARE(print.YDpi(), 600);
        QCOMPARE(print.OffSet(), QPoint(0, 0));
        print.BeginDoc();
        // The canvas exists only between BeginDoc and EndDoc, so the font is set after BeginDoc.
        print.Canvas()->Font.Size = 7;
        if (completo)
            DesenhaCarimboCompleto(print, QStringLiteral("XBCD-12345 ABC"), x, y, EnderecoValidacaoPadrao);
        else
            DesenhaCarimboLivro(print, QStringLiteral("XBCD-12345 ABC"), x, y);
        print.EndDoc();
        // print() works from the finished document's recorded pages, so it comes after EndDoc.
        QVERIFY(print.print());

        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), arquivo, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        // xMax and yMax are matched but not captured, so capture 3 is the word's text and only the
        // top-left corner is compared.
        static const QRegularExpression re(QString::fromLatin1(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
        QMap<QString, QPointF> palavras;  // first occurrence of each word, in millimetres
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (!palavras.contains(m.captured(3)))
                palavras.insert(m.captured(3), QPointF(m.captured(1).toDouble() / 72 * 25.4, m.captured(2).toDouble() / 72 * 25.4));
        }
        // The first word of each recorded line.
        for (const RegistroTexto &r : print.Pagina(1)->registros()) {
            // Words are looked up by text, so a word that appears earlier on the page is checked
            // at that earlier place.
            const QString primeira = r.texto.section(QLatin1Char(' '), 0, 0);
            QVERIFY2(palavras.contains(primeira), qPrintable(primeira));
            const QPointF achado = palavras.value(primeira);
            // Printer pixels at 600 dpi to millimetres: 236 px gives 9.99 mm, and the 0.2 mm
            // tolerance is about 4.7 px.
            const QPointF esperado(r.ponto.x() / 600.0 * 25.4, r.ponto.y() / 600.0 * 25.4);
            QVERIFY2(std::abs(achado.x() - esperado.x()) <= 0.2 && std::abs(achado.y() - esperado.y()) <= 0.2,
                     qPrintable(QStringLiteral("%1 at %2,%3 mm, expected %4,%5 mm")
                                    .arg(primeira).arg(achado.x()).arg(achado.y()).arg(esperado.x()).arg(esperado.y())));
        }
        // Every text of the stamp, character for character.
        QProcess t;
        // A second pass without word boxes gives the running text, in which each recorded line is
        // searched for whole.
        t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        QVERIFY(t.waitForFinished(30000));
        const QString texto = QString::fromUtf8(t.readAllStandardOutput());
        for (const RegistroTexto &r : print.Pagina(1)->registros())
            QVERIFY2(texto.contains(r.texto), qPrintable(r.texto));
    }
};

QTEST_MAIN(TesteImpressaoPdf)
#include "tst_impressaopdf.moc"
