// The seal questions on a real desktop: answered with the keyboard, closed by the window manager
// (close box, Alt+F4, its window menu), minimised; the stock and RASTRO afterwards.
#include "Estacao.h"

#include <QtTest>

class TesteDesktopPerguntas : public QObject {
    Q_OBJECT

private:
    // A book seal by clipboard, confirmed with Alt+S, the traslado question answered with the
    // given keys (Alt+N: no picture; Alt+S: the picture too): the seal drawn first (TESTE0001)
    // is used and recorded.
    static bool livroConfirmado(Estacao &e, const QString &traslado = QStringLiteral("alt+n"))
    {
        const QString principal = e.janelaPrincipal();
        e.clica(principal, Estacao::BotaoLivro);
        const QString confirma = e.esperaJanela(Estacao::TituloSelo);
        if (confirma.isEmpty())
            return false;
        e.tecla(confirma, QStringLiteral("alt+s"));
        const QString trasladoJanela = e.esperaJanela(Estacao::TituloTraslado);
        if (trasladoJanela.isEmpty())
            return false;
        e.tecla(trasladoJanela, traslado);
        return e.esperaSumir(Estacao::TituloTraslado);
    }

private slots:
    void init() { DESKTOP_EXIGE(); }

    // The clerk's ordinary road: log in, "Livro", "Sim", "Não", leave with Alt+X. One row, the
    // seal used with the act's data, the settings written at the close.
    void livroPelaAreaDeTransferencia()
    {
        Estacao e;
        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));
        QVERIFY(livroConfirmado(e));
        e.captura(QStringLiteral("perguntas-livro-confirmado"));
        QVERIFY(e.encerra());
        QVERIFY2(e.codigoSaida() == 0, qPrintable(e.relatoSaida()));

        const QList<LinhaRastro> linhas = e.rastro();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].selo, QStringLiteral("TESTE0001"));
        QCOMPARE(linhas[0].usuario, QStringLiteral("Administrador"));
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0001")), QStringLiteral("usado"));
        QCOMPARE(e.linhaEstoque(QStringLiteral("TESTE0001")).value(7), QString::number(linhas[0].id));
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0002")), QStringLiteral("livre"));
        // FormClose wrote the settings (the workstation's file held only the database's place).
        QCOMPARE(e.valorIni(QStringLiteral("Janela/Tema")), QStringLiteral("Iceberg Classico"));
    }

    // Every seal question closed by the window manager after an earlier "Sim", "Sim" (the last
    // button pressed in the program is a yes): the close answers
    // as Escape would. The seal goes back to the stock, except a book seal already on the
    // clipboard (its traslado question closed), which is used and recorded.
    void fechamento_data()
    {
        QTest::addColumn<QString>("comando");   // "livro", "certidão", "livro impressora"
        QTest::addColumn<QString>("antes");     // keys on the questions before the closed one
        QTest::addColumn<QString>("forma");     // "caixa", "alt+f4", "menu"
        QTest::addColumn<QString>("estado");
        QTest::addColumn<int>("linhas");
        const QStringList formas{QStringLiteral("caixa"), QStringLiteral("alt+f4"), QStringLiteral("menu")};
        for (const QString &forma : formas) {
            QTest::addRow("livro, confirmação, %s", qPrintable(forma)) << "livro" << "" << forma << "devolvido" << 1;
            QTest::addRow("livro, traslado, %s", qPrintable(forma)) << "livro" << "alt+s" << forma << "usado" << 2;
            QTest::addRow("certidão, confirmação, %s", qPrintable(forma)) << "certidão" << "" << forma << "devolvido" << 1;
        }
        QTest::newRow("livro, imprime, caixa") << "livro impressora" << "alt+s" << "caixa" << "devolvido" << 1;
        QTest::newRow("certidão, imprime, alt+f4") << "certidão impressora" << "alt+s" << "alt+f4" << "devolvido" << 1;
    }
    void fechamento()
    {
        QFETCH(QString, comando);
        QFETCH(QString, antes);
        QFETCH(QString, forma);
        QFETCH(QString, estado);
        QFETCH(int, linhas);
        Estacao e;
        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));
        QVERIFY(livroConfirmado(e, QStringLiteral("alt+s")));

        const QString principal = e.janelaPrincipal();
        if (comando.endsWith(QLatin1String("impressora")))
            e.clica(principal, Estacao::BotaoPrn);
        e.clica(principal, comando.startsWith(QLatin1String("livro")) ? Estacao::BotaoLivro : Estacao::BotaoCertidao);
        QString pergunta = e.esperaJanela(Estacao::TituloSelo);
        QVERIFY(!pergunta.isEmpty());
        for (const QString &t : antes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            e.tecla(pergunta, t);
            QVERIFY(e.esperaFechar(pergunta));
            pergunta = e.esperaJanela(QStringLiteral("^  (Selo|ATENÇÃO)"));
            QVERIFY(!pergunta.isEmpty());
        }
        const QString titulo = e.tituloDe(pergunta);
        e.captura(QStringLiteral("perguntas-antes-de-fechar-%1").arg(QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        if (forma == QLatin1String("caixa"))
            e.clicaCaixaFechar(pergunta);
        else if (forma == QLatin1String("alt+f4"))
            e.altF4(pergunta);
        else
            e.fechaPeloMenu(pergunta);
        QVERIFY2(e.esperaFechar(pergunta, 5000), qPrintable(QStringLiteral("\"%1\" stayed open").arg(titulo)));
        // No further question follows a close.
        QTest::qWait(500);
        QVERIFY(e.janelas(QStringLiteral("^  ")).isEmpty());
        QVERIFY(e.encerra());

        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0002")), estado);
        QCOMPARE(e.rastro().size(), linhas);
    }

    // The letter alone answers, as clerks are used to: "s" confirms, "n" refuses the traslado.
    void letraSozinha()
    {
        Estacao e;
        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));
        e.clica(e.janelaPrincipal(), Estacao::BotaoLivro);
        const QString confirma = e.esperaJanela(Estacao::TituloSelo);
        QVERIFY(!confirma.isEmpty());
        e.captura(QStringLiteral("perguntas-confirmacao-area-de-transferencia"));
        e.tecla(confirma, QStringLiteral("s"));
        QVERIFY(e.esperaFechar(confirma));
        const QString traslado = e.esperaJanela(Estacao::TituloTraslado);
        QVERIFY(!traslado.isEmpty());
        e.tecla(traslado, QStringLiteral("n"));
        QVERIFY(e.esperaFechar(traslado));
        QVERIFY(e.encerra());
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0001")), QStringLiteral("usado"));
        QCOMPARE(e.rastro().size(), 1);
    }

    // A question offers no minimise or maximise, and minimised all the same (by the window
    // manager) it comes straight back with the program's window: nothing is hidden while a seal
    // is reserved.
    void minimizada()
    {
        Estacao e;
        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));
        const QString principal = e.janelaPrincipal();
        e.clica(principal, Estacao::BotaoLivro);
        const QString pergunta = e.esperaJanela(Estacao::TituloSelo);
        QVERIFY(!pergunta.isEmpty());
        const QStringList acoes = e.acoesPermitidas(pergunta);
        QVERIFY2(!acoes.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ")), qPrintable(acoes.join(QLatin1Char(' '))));
        e.minimiza(pergunta);
        QTest::qWait(1000);
        e.captura(QStringLiteral("perguntas-minimizada"));
        QVERIFY(!e.estadoJanela(pergunta).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
        QVERIFY(!e.estadoJanela(principal).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
        QVERIFY(e.janelas(Estacao::TituloSelo).contains(pergunta));
        e.tecla(pergunta, QStringLiteral("alt+n"));
        QVERIFY(e.esperaFechar(pergunta));
        QVERIFY(e.encerra());
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0001")), QStringLiteral("devolvido"));
    }
};

QTEST_MAIN(TesteDesktopPerguntas)
#include "TesteDesktopPerguntas.moc"
