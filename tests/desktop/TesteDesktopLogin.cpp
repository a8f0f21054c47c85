// The login gate on a real desktop: after "Logout" and a cancelled login no seal is drawn, even
// when the window manager sends the main window no activation.
#include "Estacao.h"

#include <QtTest>

class TesteDesktopLogin : public QObject {
    Q_OBJECT

private:
    // Cancels the login window: Escape, then "Sim" to its "Deseja sair do sistema agora?".
    static bool cancelaLogin(Estacao &e, const QString &login)
    {
        e.tecla(login, QStringLiteral("Escape"));
        const QString sair = e.esperaJanela(QStringLiteral("^  BRAVIK$"));
        if (sair.isEmpty())
            return false;
        e.tecla(sair, QStringLiteral("alt+s"));
        return e.esperaFechar(sair);
    }

private slots:
    void init() { DESKTOP_EXIGE(); }

    // Logout, the login cancelled, then "Livro" (or its shortcut): the command asks for the login
    // again and draws nothing; cancelled once more, the program ends as at start-up.
    void logoutCancelado_data()
    {
        QTest::addColumn<QString>("comando");  // "clique" on "Livro", or the menu's shortcut
        QTest::newRow("clique em Livro") << "clique";
        QTest::newRow("Ctrl+Shift+C") << "ctrl+shift+c";
    }
    void logoutCancelado()
    {
        QFETCH(QString, comando);
        Estacao e;
        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));
        const QString principal = e.janelaPrincipal();

        e.clica(principal, Estacao::BotaoLogout);
        const QString login = e.esperaJanela(Estacao::TituloLogin);
        QVERIFY(!login.isEmpty());
        QVERIFY(cancelaLogin(e, login));
        QVERIFY(e.esperaFechar(login));
        QVERIFY(e.rodando());

        if (comando == QLatin1String("clique"))
            e.clica(principal, Estacao::BotaoLivro);
        else
            e.tecla(principal, comando);
        // Instead of a question, the login.
        const QString deNovo = e.esperaJanela(QStringLiteral("^(Tavolin - Senha de Acesso|  Selo Eletrônico)$"));
        QVERIFY(!deNovo.isEmpty());
        e.captura(QStringLiteral("login-apos-logout-cancelado"));
        QCOMPARE(e.tituloDe(deNovo), QStringLiteral("Tavolin - Senha de Acesso"));
        QVERIFY(e.janelas(Estacao::TituloSelo).isEmpty());
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0001")), QStringLiteral("livre"));

        QVERIFY(cancelaLogin(e, deNovo) || !e.rodando());
        QVERIFY(e.esperaFim());
        QVERIFY2(e.codigoSaida() == 0, qPrintable(e.relatoSaida()));
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0001")), QStringLiteral("livre"));
        QVERIFY(e.rastro().isEmpty());
    }

    // Logout and a new login: the next command draws under the new login.
    void logoutENovoLogin()
    {
        Estacao e;
        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));
        const QString principal = e.janelaPrincipal();
        e.clica(principal, Estacao::BotaoLogout);
        QVERIFY2(e.entra(), qPrintable(e.erro()));
        QVERIFY2(e.selaLivroSemTraslado(), qPrintable(e.erro()));
        QVERIFY(e.encerra());
        const QList<LinhaRastro> linhas = e.rastro();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].usuario, QStringLiteral("Administrador"));
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0001")), QStringLiteral("usado"));
    }
};

QTEST_MAIN(TesteDesktopLogin)
#include "TesteDesktopLogin.moc"
