// The seal questions on a real desktop: answered with the keyboard, closed by the window manager
// (close box, Alt+F4, its window menu), minimised; the stock and RASTRO afterwards.
#include "Estacao.h"

#include <QtTest>

class TesteDesktopPerguntas : public QObject {
    Q_OBJECT

private:
    // A book seal by clipboard, confirmed with Alt+S, no traslado picture: the seal drawn first
    // (TESTE0001) is used and recorded.
    static bool livroConfirmado(Estacao &e)
    {
        const QString principal = e.janelaPrincipal();
        e.clica(principal, Estacao::BotaoLivro);
        const QString confirma = e.esperaJanela(Estacao::TituloSelo);
        if (confirma.isEmpty())
            return false;
        e.tecla(confirma, QStringLiteral("alt+s"));
        const QString traslado = e.esperaJanela(Estacao::TituloTraslado);
        if (traslado.isEmpty())
            return false;
        e.tecla(traslado, QStringLiteral("alt+n"));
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
        QCOMPARE(e.codigoSaida(), 0);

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
};

QTEST_MAIN(TesteDesktopPerguntas)
#include "TesteDesktopPerguntas.moc"
