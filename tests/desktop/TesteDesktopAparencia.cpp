// The real program on a desktop with a window manager: the main window comes back where it was
// closed, start after start; and the wait window is on screen while the step it announces blocks.
#include "Estacao.h"

#include "config/Configuracao.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The frame of a window (its title bar and borders included) and the size of the screen.
struct Lugar {
    QPoint quadro;
    QSize tamanho;
    QSize tela;
};

Lugar LugarDe(const Estacao &e, const QString &janela)
{
    const QString info = e.roda(QStringLiteral("xwininfo"), {QStringLiteral("-id"), janela});
    const auto valor = [&info](const char *rotulo) {
        const QRegularExpression re(QLatin1String(rotulo) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    // The frame's extents: left, right, top, bottom.
    const QString extensoes =
        e.roda(QStringLiteral("xprop"), {QStringLiteral("-id"), janela, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QStringList partes = extensoes.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    const QPoint cliente(valor("Absolute upper-left X"), valor("Absolute upper-left Y"));
    const auto borda = [&partes](int i) { return partes.value(i).trimmed().toInt(); };
    const QSize tamanho(valor("Width") + borda(0) + borda(1), valor("Height") + borda(2) + borda(3));
    const QString raiz = e.roda(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const auto valorRaiz = [&raiz](const char *rotulo) {
        const QRegularExpression re(QLatin1String(rotulo) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(raiz).captured(1).toInt();
    };
    return {cliente - QPoint(borda(0), borda(2)), tamanho, QSize(valorRaiz("Width"), valorRaiz("Height"))};
}

void GravaIni(const Estacao &e, const QString &secao, const QString &chave, const QString &valor)
{
    DefineArquivoConfiguracao(e.arquivoIni());
    GravaValorConfiguracao(secao, chave, valor);
}

QString LeIni(const Estacao &e, const QString &secao, const QString &chave)
{
    DefineArquivoConfiguracao(e.arquivoIni());
    return LeValorConfiguracao(secao, chave, QStringLiteral("<ausente>"));
}

// Pixels of the wait window's text colour: a strong red.
int PixelsVermelhos(const QImage &imagem)
{
    int n = 0;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x) {
            const QColor c = imagem.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 70 && c.blue() < 70;
        }
    return n;
}

}  // namespace

class TesteDesktopAparencia : public QObject {
    Q_OBJECT

private slots:
    // Three starts and closes: each time the window opens where it was closed (its frame, title
    // bar included, at the saved Top and Left) and the file keeps the same place. A place off the
    // screen comes back onto it; the default place (0, 0) is applied as any other.
    void voltaOndeFoiFechada_data()
    {
        QTest::addColumn<QString>("left");  // empty: no key in the file
        QTest::addColumn<QString>("top");
        QTest::addColumn<QPoint>("esperado");
        QTest::newRow("posição salva") << "230" << "150" << QPoint(230, 150);
        QTest::newRow("padrão 0, 0") << "" << "" << QPoint(0, 0);
        QTest::newRow("fora da tela") << "3000" << "2500" << QPoint(-1, -1);  // -1: anywhere wholly on the screen
    }
    void voltaOndeFoiFechada()
    {
        DESKTOP_EXIGE();
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QPoint, esperado);
        Estacao e;
        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        if (!left.isEmpty()) {
            GravaIni(e, QStringLiteral("Janela"), QStringLiteral("Left"), left);
            GravaIni(e, QStringLiteral("Janela"), QStringLiteral("Top"), top);
        }
        QPoint primeira(-1, -1);
        for (int vez = 1; vez <= 3; ++vez) {
            QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));
            const Lugar lugar = LugarDe(e, e.janelaPrincipal());
            const QString qual = QStringLiteral("start %1: frame at %2,%3").arg(vez).arg(lugar.quadro.x()).arg(lugar.quadro.y());
            if (esperado.x() >= 0) {
                QVERIFY2(lugar.quadro == esperado, qPrintable(qual));
            } else {
                // Wholly on the screen, the window manager's frame included.
                QVERIFY2(lugar.quadro.x() >= 0 && lugar.quadro.y() >= 0, qPrintable(qual));
                QVERIFY2(QRect(lugar.quadro, lugar.tamanho).right() < lugar.tela.width()
                             && QRect(lugar.quadro, lugar.tamanho).bottom() < lugar.tela.height(),
                         qPrintable(qual + QStringLiteral(", size %1x%2").arg(lugar.tamanho.width()).arg(lugar.tamanho.height())));
                // Pulled back only as far as needed: against the right and bottom edges.
                QCOMPARE(QRect(lugar.quadro, lugar.tamanho).bottomRight(),
                         QPoint(lugar.tela.width() - 1, lugar.tela.height() - 1));
            }
            if (vez == 1)
                primeira = lugar.quadro;
            QVERIFY2(lugar.quadro == primeira, qPrintable(qual));
            QVERIFY2(e.encerra(), qPrintable(e.erro()));
            QCOMPARE(LeIni(e, QStringLiteral("Janela"), QStringLiteral("Left")), QString::number(primeira.x()));
            QCOMPARE(LeIni(e, QStringLiteral("Janela"), QStringLiteral("Top")), QString::number(primeira.y()));
        }
    }

    // The seal library is copied from the server at start-up behind "Carregando DLLs...": while
    // the copy is held up (its first file is a pipe nobody writes to yet), the screen shows the
    // wait window's red text. Then the copy ends, the library loads and the login comes.
    void esperaVistaDuranteACopia()
    {
        DESKTOP_EXIGE();
        Estacao e;
        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        // The server: <tmp>/srv/KYV/Tavolin/ holds the system, <tmp>/srv/KYV/DLLs/ the library.
        QTemporaryDir servidor;
        QVERIFY(servidor.isValid());
        const QString dllsServidor = servidor.filePath(QStringLiteral("KYV/DLLs"));
        QVERIFY(QDir().mkpath(dllsServidor));
        QVERIFY(QDir().mkpath(servidor.filePath(QStringLiteral("KYV/Tavolin"))));
        const QString dllsLocal = QFileInfo(e.estoqueIni()).absolutePath();
        QVERIFY(QFile::rename(dllsLocal + QStringLiteral("/libNerixGeral.so"), dllsServidor + QStringLiteral("/libNerixGeral.so")));
        QVERIFY(QFile::copy(e.estoqueIni(), dllsServidor + QStringLiteral("/NerixGeral.ini")));
        for (const char *nome : {"libNerixUtils.so", "libfbclient.so.2"}) {
            QFile f(dllsServidor + QLatin1Char('/') + QLatin1String(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QByteArray cano = QFile::encodeName(dllsServidor + QStringLiteral("/libdbexpUIBfire15.so"));
        QVERIFY(mkfifo(cano.constData(), 0600) == 0);
        GravaIni(e, QStringLiteral("GERAL"), QStringLiteral("CaminhoServer"), servidor.filePath(QStringLiteral("KYV/Tavolin/")));

        QVERIFY2(e.inicia(), qPrintable(e.erro()));
        // The program now waits on the pipe with the wait window shown.
        QElapsedTimer relogio;
        relogio.start();
        int vermelhos = 0;
        int capturas = 0;
        while (relogio.elapsed() < 15000 && e.rodando()) {
            QThread::msleep(500);
            const QImage tela(e.captura(QStringLiteral("espera-%1").arg(++capturas)));
            vermelhos = PixelsVermelhos(tela);
            if (vermelhos > 150)
                break;
        }
        // Let the copy go on: a writer opens the pipe and closes it (an empty file).
        const int escritor = ::open(cano.constData(), O_WRONLY | O_NONBLOCK);
        if (escritor >= 0)
            ::close(escritor);
        QVERIFY2(vermelhos > 150, qPrintable(QStringLiteral("red pixels on the screen: %1").arg(vermelhos)));

        QVERIFY2(e.entra(), qPrintable(e.erro()));
        QVERIFY(QFile::exists(dllsLocal + QStringLiteral("/libNerixGeral.so")));
        QVERIFY2(e.encerra(), qPrintable(e.erro()));
    }
};

QTEST_MAIN(TesteDesktopAparencia)
#include "TesteDesktopAparencia.moc"
