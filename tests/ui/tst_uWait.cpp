// The wait notice.
#include "ui/JanelaPrincipal.h"
#include "ui/uWait.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace {

// Counts the pixels of the image that are clearly of the colour.
int pixelsDaCor(const QImage &img, QColor cor)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // A tolerance below 40 on each channel also counts anti-aliased pixels close to the
            // colour.
            if (qAbs(c.red() - cor.red()) < 40 && qAbs(c.green() - cor.green()) < 40 && qAbs(c.blue() - cor.blue()) < 40)
                ++n;
        }
    }
    return n;
}

}  // namespace

class TesteEspera : public QObject {
    Q_OBJECT

private:
    QWidget m_dono;

private slots:
    void initTestCase()
    {
        // The owner gets a fixed geometry so that the notice's centre can be compared with a known
        // frame.
        m_dono.setGeometry(100, 120, 800, 500);
        m_dono.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_dono));
        DefineJanelaPrincipal(&m_dono);
    }

    // Must run first: the window does not exist yet.
    void fechaAntesDeMostrarNadaFaz()
    {
        // The notice window is only created by the first MostraEspera; closing before that creates
        // nothing and counts nothing.
        QVERIFY(!EsperaTeste::Janela());
        FechaEspera();
        QVERIFY(!EsperaTeste::Janela());
        QVERIFY(!EsperaTeste::Visivel());
        QCOMPARE(EsperaTeste::Texto(), QString());
        QCOMPARE(EsperaTeste::VezesMostrada(), 0);
    }

    void mostraEFecha()
    {
        EsperaTeste::Zera();
        // An empty text shows the default spaced-out message.
        MostraEspera(QString());
        QVERIFY(EsperaTeste::Visivel());
        QCOMPARE(EsperaTeste::Texto(), QStringLiteral("A G U A R D E . . ."));
        TFrmWait *primeira = EsperaTeste::Janela();

        MostraEspera(QStringLiteral("Carregando DLLs..."));
        QVERIFY(EsperaTeste::Visivel());
        QCOMPARE(EsperaTeste::Texto(), QStringLiteral("Carregando DLLs..."));
        // The counter goes up on every MostraEspera, even when the notice is already showing.
        QCOMPARE(EsperaTeste::VezesMostrada(), 2);
        QCOMPARE(EsperaTeste::Janela(), primeira);  // kept, not created again

        FechaEspera();
        QVERIFY(!EsperaTeste::Visivel());
        // A second FechaEspera on a hidden notice changes nothing.
        FechaEspera();
        QVERIFY(!EsperaTeste::Visivel());

        MostraEspera(QStringLiteral("EXAMINANDO..."));
        QVERIFY(EsperaTeste::Visivel());
        QCOMPARE(EsperaTeste::Janela(), primeira);
        QCOMPARE(EsperaTeste::VezesMostrada(), 3);
        // Not modal: it blocks no other window.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(!primeira->isModal());
        FechaEspera();
        // Zera only resets the counter; the window is kept and reused.
        EsperaTeste::Zera();
        QCOMPARE(EsperaTeste::VezesMostrada(), 0);
    }

    void aparencia()
    {
        MostraEspera(QStringLiteral("ATUALIZANDO VERSÃO..."));
        TFrmWait *w = EsperaTeste::Janela();
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(307, 79));
        // Centred on the owner's frame, the outer rectangle including its border.
        QCOMPARE(w->geometry().center(), m_dono.frameGeometry().center());
        QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        auto *msg = w->findChild<QLabel *>(QStringLiteral("msg"));
        QVERIFY(msg);
        QCOMPARE(msg, w->msg);
        // The label sits 6 pixels in and 26 down, 295 by 22, inside the 307 by 79 panel.
        QCOMPARE(msg->geometry(), QRect(6, 26, 295, 22));
        QCOMPARE(msg->mapTo(w, QPoint(0, 0)), QPoint(6, 26));
        QVERIFY(!msg->wordWrap());
        QVERIFY(msg->alignment().testFlag(Qt::AlignHCenter));
        QVERIFY(msg->font().bold());
        QCOMPARE(msg->font().pixelSize(), 19);
        QCOMPARE(msg->font().family(), QStringLiteral("Arial"));
        QCOMPARE(w->painel->geometry(), QRect(0, 0, 307, 79));
        FechaEspera();
    }

    // The text stays red and the line stays one line whatever the theme says about labels.
    void vermelhoSobQualquerTema()
    {
        // The sheet asks for blue, 8-pixel labels on green; the notice must keep its own colour
        // and size.
        qApp->setStyleSheet(QStringLiteral("QLabel { color: #0000FF; font-size: 8px; } QWidget { background: #00FF00; }"));
        MostraEspera(QStringLiteral("EXAMINANDO..."));
        const QImage img = EsperaTeste::Janela()->msg->grab().toImage();
        qApp->setStyleSheet(QString());
        FechaEspera();
        QVERIFY(pixelsDaCor(img, QColor(192, 0, 0)) > 20);
        QCOMPARE(pixelsDaCor(img, Qt::blue), 0);
        // The window outlives FechaEspera, so its label can still be read after the close.
        QCOMPARE(EsperaTeste::Janela()->msg->font().pixelSize(), 19);
    }

    // The red text reads on the white panel: a contrast of at least 4.5:1.
    void legivel()
    {
        MostraEspera(QStringLiteral("EXAMINANDO..."));
        TFrmWait *w = EsperaTeste::Janela();
        const QColor texto = w->msg->palette().color(QPalette::WindowText);
        const QColor fundo = w->painel->palette().color(QPalette::Window);
        FechaEspera();
        const auto luminancia = [](const QColor &c) {
            // Relative luminance: each channel is linearised, then weighted by its share of
            // perceived brightness.
            const auto canal = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
        };
        // The background is the lighter colour, so it goes on top of the ratio; 4.5 is the
        // threshold checked.
        const double contraste = (luminancia(fundo) + 0.05) / (luminancia(texto) + 0.05);
        QVERIFY2(contraste >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(texto.name(), fundo.name()).arg(contraste)));
        QVERIFY(texto.red() > 150 && texto.green() < 60 && texto.blue() < 60);
    }

    // A text wider than the line is cut at the edges, on one line.
    void textoLongoCortado()
    {
        // Eighty W characters are far wider than the 295-pixel line.
        MostraEspera(QString(80, QLatin1Char('W')));
        QLabel *msg = EsperaTeste::Janela()->msg;
        QCOMPARE(msg->size(), QSize(295, 22));
        const QImage img = msg->grab().toImage();
        FechaEspera();
        // Red reaches both edges of the line.
        int esquerda = 0, direita = 0;
        for (int y = 0; y < img.height(); ++y) {
            // Column 1 and column width minus 2 are sampled, one pixel in from each edge, where
            // red must reach if the text is cut rather than shrunk.
            esquerda += img.pixelColor(1, y).red() > 150 && img.pixelColor(1, y).green() < 100;
            direita += img.pixelColor(img.width() - 2, y).red() > 150 && img.pixelColor(img.width() - 2, y).green() < 100;
        }
        QVERIFY(esquerda > 0);
        QVERIFY(direita > 0);
    }

    // A main window set after the first use becomes the owner the notice is centred on.
    void novoDono()
    {
        QWidget outro;
        outro.setGeometry(300, 50, 400, 300);
        outro.show();
        QVERIFY(QTest::qWaitForWindowExposed(&outro));
        // Set after the notice already exists, so the existing window must move to the new owner.
        DefineJanelaPrincipal(&outro);
        MostraEspera(QStringLiteral("EXAMINANDO..."));
        TFrmWait *w = EsperaTeste::Janela();
        const QPoint centro = w->geometry().center();
        const QPoint esperado = outro.frameGeometry().center();
        FechaEspera();
        DefineJanelaPrincipal(&m_dono);
        // Handed back to m_dono, with its flags kept, so that it is not deleted together with the
        // local `outro` when this function returns.
        w->setParent(&m_dono, w->windowFlags());
        QCOMPARE(centro, esperado);
    }
};

QTEST_MAIN(TesteEspera)
#include "tst_uWait.moc"
