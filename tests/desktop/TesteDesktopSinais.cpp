// The program ended by a signal (kill, Ctrl+C in its terminal, the session's end) on a real
// desktop: the open question answered no, the seal handed back, the settings written.
#include "Estacao.h"

#include <QtTest>

#include <csignal>

class TesteDesktopSinais : public QObject {
    Q_OBJECT

private slots:
    void init() { DESKTOP_EXIGE(); }

    void sinal_data()
    {
        QTest::addColumn<int>("sinal");
        QTest::addColumn<bool>("comPergunta");
        QTest::newRow("SIGTERM com pergunta") << int(SIGTERM) << true;
        QTest::newRow("SIGTERM sem pergunta") << int(SIGTERM) << false;
        QTest::newRow("SIGINT com pergunta") << int(SIGINT) << true;
        QTest::newRow("SIGHUP com pergunta") << int(SIGHUP) << true;
        QTest::newRow("SIGHUP sem pergunta") << int(SIGHUP) << false;
    }
    void sinal()
    {
        QFETCH(int, sinal);
        QFETCH(bool, comPergunta);
        Estacao e;
        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));
        const QString principal = e.janelaPrincipal();

        // An earlier seal confirmed with "Sim", "Sim": that yes must not answer the open question.
        e.clica(principal, Estacao::BotaoLivro);
        QString pergunta = e.esperaJanela(Estacao::TituloSelo);
        QVERIFY(!pergunta.isEmpty());
        e.tecla(pergunta, QStringLiteral("alt+s"));
        pergunta = e.esperaJanela(Estacao::TituloTraslado);
        QVERIFY(!pergunta.isEmpty());
        e.tecla(pergunta, QStringLiteral("alt+s"));
        QVERIFY(e.esperaFechar(pergunta));

        if (comPergunta) {
            e.clica(principal, Estacao::BotaoLivro);
            pergunta = e.esperaJanela(Estacao::TituloSelo);
            QVERIFY(!pergunta.isEmpty());
            QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0002")), QStringLiteral("reservado"));
        }
        e.sinal(sinal);
        QVERIFY2(e.esperaFim(), "the program still runs after the signal");
        QVERIFY2(e.codigoSaida() == 0, qPrintable(e.relatoSaida()));

        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0001")), QStringLiteral("usado"));
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0002")), comPergunta ? QStringLiteral("devolvido") : QStringLiteral("livre"));
        QCOMPARE(e.rastro().size(), 1);
        // FormClose ran: the settings were written.
        QCOMPARE(e.valorIni(QStringLiteral("Janela/Tema")), QStringLiteral("Iceberg Classico"));
    }

    // The X server gone under an open question (a session ended without any signal): the toolkit
    // ends the program at once, and the reserved seal is handed back on the way out.
    void servidorXSome()
    {
        // A private X server with its own window manager, on a display of this test's own.
        const QString tela = QStringLiteral(":%1").arg(Desktop::Tela().mid(1).toInt() + 50);
        QProcess xvfb, wm;
        xvfb.start(QStringLiteral("Xvfb"), {tela, QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(xvfb.waitForStarted(10000));
        Estacao e;
        e.defineTela(tela);
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            int codigo = -1;
            e.roda(QStringLiteral("xdpyinfo"), {}, &codigo);
            return codigo == 0;
        }(), 10000);
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("DISPLAY"), tela);
        wm.setProcessEnvironment(amb);
        wm.start(QStringLiteral("openbox"), {});
        QVERIFY(wm.waitForStarted(10000));
        QTest::qWait(1000);

        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));
        e.clica(e.janelaPrincipal(), Estacao::BotaoLivro);
        QVERIFY(!e.esperaJanela(Estacao::TituloSelo).isEmpty());
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0001")), QStringLiteral("reservado"));

        xvfb.terminate();
        QVERIFY(xvfb.waitForFinished(10000));
        QVERIFY2(e.esperaFim(), "the program still runs without its X server");
        wm.waitForFinished(10000);
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0001")), QStringLiteral("devolvido"));
        QVERIFY(e.rastro().isEmpty());
    }
};

QTEST_MAIN(TesteDesktopSinais)
#include "TesteDesktopSinais.moc"
