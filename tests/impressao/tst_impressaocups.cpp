// Printing through CUPS: the stamp printed by the print window on the PDF queue of
// scripts/services/cups.sh lands at the calibrated place on the sheet.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "apoio/ServicoTeste.h"
#include "config/Configuracao.h"
#include "impressao/Uprn.h"
#include "ui/CaixaMensagem.h"

namespace {

QString Fila() { return qEnvironmentVariable("TAVOLIN_CUPS_FILA", QStringLiteral("Tavolin_PDF")); }
QString PastaPdf() { return qEnvironmentVariable("TAVOLIN_CUPS_PDF_DIR", QStringLiteral("/tmp/tavolin-cups-pdf")); }

struct Palavra {
    QString texto;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the sheet's top-left corner
};

QList<Palavra> Palavras(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QString::fromLatin1(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Palavra> r;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        r.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                  m.captured(4).toDouble()});
    }
    return r;
}

// The dark pixels in bands of consecutive rows: one rectangle per printed line.
QList<QRect> LinhasDeTinta(const QImage &img)
{
    QList<QRect> r;
    int anterior = -2;
    for (int y = 0; y < img.height(); ++y) {
        int esquerda = -1, direita = -1;
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                if (esquerda < 0)
                    esquerda = x;
                direita = x;
            }
        if (esquerda < 0)
            continue;
        const QRect linha(esquerda, y, direita - esquerda + 1, 1);
        if (y == anterior + 1 && !r.isEmpty())
            r.last() |= linha;
        else
            r << linha;
        anterior = y;
    }
    return r;
}

}  // namespace

class TesteImpressaoCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        EXIGE_SERVICO(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                      "pdftotext (poppler-utils) is not installed");
        const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
        EXIGE_SERVICO(!padrao.isNull(), "no CUPS printer: start scripts/services/cups.sh");
        // Never a real printer: only the PDF queue of the test service.
        EXIGE_SERVICO(padrao.printerName() == Fila(),
                      QStringLiteral("the default printer is \"%1\", not the PDF queue \"%2\"").arg(padrao.printerName(), Fila()));
        EXIGE_SERVICO(QFileInfo(PastaPdf()).isDir(), QStringLiteral("the PDF queue's folder %1 is missing").arg(PastaPdf()));
        QVERIFY(m_dir.isValid());
        DefineArquivoConfiguracao(m_dir.filePath(QStringLiteral("Tavolin.ini")));
        CaixaMensagemTeste::Ativa();
    }

    void seloNoLugarCalibrado()
    {
        TConf = TConfiguracao();
        TConf.PosiSeloCX = 10;
        TConf.PosiSeloCY = 10;
        DefineEstadoJanela(nullptr);
        DefineFrmImpr(new TFrmImpr());
        TFrmImpr *j = FrmImpr();
        QCOMPARE(j->MyPrint->YDpi(), 600);  // the queue's own resolution
        QCOMPARE(j->MyPrint->XDpi(), 600);

        const QStringList listaAntes = QDir(PastaPdf()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        const QSet<QString> antes(listaAntes.begin(), listaAntes.end());
        // A job name of its own, so that another program's job on the same queue is not taken
        // for this one (cups-pdf names the file after the job).
        const QString marca = QStringLiteral("TavolinTeste%1").arg(QCoreApplication::applicationPid());
        QTimer::singleShot(0, j, [j, marca] {
            j->MyPrint->setTitle(marca);
            j->BtnImprime->click();
        });
        QTimer::singleShot(20000, j, [j] { j->close(); });
        QVERIFY(ImprimeSelo(true, QStringLiteral("XBCD12345 ABC")));
        QVERIFY2(CaixaMensagemTeste::Registros().isEmpty(),
                 qPrintable(CaixaMensagemTeste::Registros().value(0).texto));

        // On the recorded page line 1 starts at printer row 236 of the printable area.
        const auto &r = j->MyPrint->Pagina(1)->registros();
        QCOMPARE(int(r.size()), 6);
        QCOMPARE(r[0].ponto.y(), 236);

        QString pdf;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList agora = QDir(PastaPdf()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
                for (const QString &f : agora)
                    if (!antes.contains(f) && f.contains(marca) && QFileInfo(QDir(PastaPdf()).filePath(f)).size() > 0) {
                        pdf = QDir(PastaPdf()).filePath(f);
                        return true;
                    }
                return false;
            }(),
            60000);
        // cups-pdf may still be writing: wait until the page's words are there.
        QTRY_VERIFY_WITH_TIMEOUT(Palavras(pdf).size() >= 6, 20000);

        const QPoint deslocamento = j->MyPrint->OffSet();
        const double pxPorMm = 600 / 25.4;
        const double tolerancia = 0.2 * pxPorMm;

        // The whole stamp's ink on the sheet against the recorded page drawn at the same scale.
        const QSize recorte(j->MyPrint->PosX(100), j->MyPrint->PosY(80));
        QTemporaryDir pasta;
        QProcess ppm;
        ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-gray"),
                                               QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-y"), QStringLiteral("0"),
                                               QStringLiteral("-W"), QString::number(recorte.width()),
                                               QStringLiteral("-H"), QString::number(recorte.height()),
                                               QStringLiteral("-singlefile"), pdf, pasta.filePath(QStringLiteral("folha"))});
        QVERIFY(ppm.waitForFinished(60000));
        QImage folha(pasta.filePath(QStringLiteral("folha.pgm")));
        QVERIFY(!folha.isNull());
        QImage esperada(recorte, QImage::Format_RGB32);
        esperada.fill(Qt::white);
        {
            QPainter p(&esperada);
            j->MyPrint->Pagina(1)->reproduz(p, QRectF(deslocamento, QSizeF(j->MyPrint->PageWidth(), j->MyPrint->PageHeight())));
        }
        // pdftotext's word boxes are not usable here: the queue's PostScript step turns the fonts
        // into Type 3 fonts whose boxes are wrong. The lines' ink is measured instead, line by line.
        const QList<QRect> linhas = LinhasDeTinta(folha);
        const QList<QRect> esperadas = LinhasDeTinta(esperada);
        QCOMPARE(esperadas.size(), 6);
        QCOMPARE(linhas.size(), 6);
        for (int i = 0; i < 6; ++i) {
            const QRect &t = linhas[i];
            const QRect &e = esperadas[i];
            const QString relato = QStringLiteral("line %1: ink on the sheet %2,%3 to %4,%5; expected %6,%7 to %8,%9")
                                       .arg(i + 1).arg(t.left()).arg(t.top()).arg(t.right()).arg(t.bottom())
                                       .arg(e.left()).arg(e.top()).arg(e.right()).arg(e.bottom());
            QVERIFY2(std::abs(t.left() - e.left()) <= tolerancia, qPrintable(relato));
            QVERIFY2(std::abs(t.top() - e.top()) <= tolerancia, qPrintable(relato));
            QVERIFY2(std::abs(t.right() - e.right()) <= tolerancia, qPrintable(relato));
            QVERIFY2(std::abs(t.bottom() - e.bottom()) <= tolerancia, qPrintable(relato));
        }
        // The first line's ink begins just below its top at 10 mm (row 236), never above it.
        QVERIFY(linhas[0].top() >= 236 && linhas[0].top() < 236 + 20);
        // Every line is centred on the box that starts at 10 mm: its width is the underscored
        // address in whole millimetres.
        const QFontMetrics m(FonteAlvo(QStringLiteral("Arial"), 7, false, 600));
        const double w = std::trunc(j->MyPrint->XPos(m.horizontalAdvance(QStringLiteral("_https://www3.tjrj.jus.br/sitepublico_"))));
        const double centro = deslocamento.x() + (10 + w / 2) * pxPorMm;
        for (int i = 0; i < 6; ++i)
            QVERIFY2(std::abs((linhas[i].left() + linhas[i].right()) / 2.0 - centro) <= 0.3 * pxPorMm,
                     qPrintable(QStringLiteral("line %1 centred at %2 px, box centre %3 px")
                                    .arg(i + 1).arg((linhas[i].left() + linhas[i].right()) / 2.0).arg(centro)));
        QFile::remove(pdf);  // only this test's own file
        DefineFrmImpr(nullptr);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TesteImpressaoCups)
#include "tst_impressaocups.moc"
