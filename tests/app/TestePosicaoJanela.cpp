// Where the main window opens: the saved frame position, pulled back onto the screens.
#include "app/PosicaoJanela.h"

#include <QtTest>

using Telas = QList<QRect>;

// Checks PosicaoNaTela, which takes a window's saved frame and the screens' rectangles and gives
// the point where the window should open. posicao_data builds each row from a frame of one fixed
// size, a list of screens and the expected top-left corner, and posicao passes each row to the
// function and compares the result. The rows cover frames inside a screen, past its edges, across
// two screens, on a screen no longer present, on a screen smaller than the window, and with no
// screens at all.
class TestePosicaoJanela : public QObject {
    Q_OBJECT

private slots:
    void posicao_data()
    {
        QTest::addColumn<QRect>("quadro");
        QTest::addColumn<Telas>("telas");
        QTest::addColumn<QPoint>("esperada");
        // On the 1280x1024 screen the farthest corner that still fits this size is 1280-668 = 612
        // and 1024-476 = 548, the values the clamped rows expect.
        const QSize janela(668, 476);
        const Telas uma{QRect(0, 0, 1280, 1024)};
        // Two screens side by side, the second one lower and smaller.
        const Telas duas{QRect(0, 0, 1280, 1024), QRect(1280, 200, 1024, 768)};

        QTest::newRow("na tela") << QRect(QPoint(60, 40), janela) << uma << QPoint(60, 40);
        QTest::newRow("canto padrão") << QRect(QPoint(0, 0), janela) << uma << QPoint(0, 0);
        QTest::newRow("encostada embaixo à direita") << QRect(QPoint(612, 548), janela) << uma << QPoint(612, 548);
        QTest::newRow("passa da direita") << QRect(QPoint(900, 100), janela) << uma << QPoint(612, 100);
        QTest::newRow("passa de baixo") << QRect(QPoint(100, 900), janela) << uma << QPoint(100, 548);
        QTest::newRow("barra de título acima da tela") << QRect(QPoint(100, -30), janela) << uma << QPoint(100, 0);
        QTest::newRow("à esquerda da tela") << QRect(QPoint(-500, 300), janela) << uma << QPoint(0, 300);
        QTest::newRow("longe de tudo") << QRect(QPoint(5000, 4000), janela) << uma << QPoint(612, 548);
        QTest::newRow("muito acima e à esquerda") << QRect(QPoint(-3000, -3000), janela) << uma << QPoint(0, 0);
        QTest::newRow("na segunda tela") << QRect(QPoint(1400, 300), janela) << duas << QPoint(1400, 300);
        // The frame spans x 1000 to 1668 and y 300 to 776, which the two screens cover together,
        // so it is expected to stay where it is.
        QTest::newRow("entre as duas telas, coberta") << QRect(QPoint(1000, 300), janela) << duas << QPoint(1000, 300);
        // Mostly on the second screen, partly above it: onto the second screen.
        QTest::newRow("entre as duas, parte fora") << QRect(QPoint(1000, 100), janela) << duas << QPoint(1280, 200);
        QTest::newRow("tela que sumiu, à direita") << QRect(QPoint(2500, 300), janela) << uma << QPoint(612, 300);
        // The second screen ends at y 200+768 = 968, so the lowest top that still fits is 968-476
        // = 492.
        QTest::newRow("abaixo da segunda tela") << QRect(QPoint(1500, 1200), janela) << duas << QPoint(1500, 492);
        // The window is wider and taller than this screen, so the expected point is the screen's
        // own top-left corner.
        QTest::newRow("tela menor que a janela") << QRect(QPoint(50, 50), janela) << Telas{QRect(0, 0, 640, 400)} << QPoint(0, 0);
        QTest::newRow("tela que não começa em zero") << QRect(QPoint(0, 0), janela) << Telas{QRect(0, 30, 1280, 994)} << QPoint(0, 30);
        // With no screens the saved point is expected back unchanged, even far off to the left.
        QTest::newRow("sem telas") << QRect(QPoint(-9000, 77), janela) << Telas{} << QPoint(-9000, 77);
    }
    void posicao()
    {
        QFETCH(QRect, quadro);
        QFETCH(Telas, telas);
        QFETCH(QPoint, esperada);
        QCOMPARE(PosicaoNaTela(quadro, telas), esperada);
    }
};

QTEST_GUILESS_MAIN(TestePosicaoJanela)
#include "TestePosicaoJanela.moc"
