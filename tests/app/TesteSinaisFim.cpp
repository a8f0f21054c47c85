// SIGTERM, SIGINT and SIGHUP reach the GUI thread as one request to end, before and after the
// Firebird client has attached a database (it takes SIGINT and SIGTERM for its own shutdown), and
// the connection stays usable for the orderly end.
#include "apoio/BancoTeste.h"
#include "app/SinaisFim.h"
#include "dados/uDM.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>

class TesteSinaisFim : public QObject {
    Q_OBJECT

private:
    SinaisFim *m_sinais = nullptr;

    void confere(int sinal)
    {
        QSignalSpy pedido(m_sinais, &SinaisFim::fimPedido);
        QCOMPARE(::raise(sinal), 0);
        // Once attached, both the handler and the client's shutdown callback may report one signal.
        QTRY_VERIFY_WITH_TIMEOUT(pedido.count() >= 1, 10000);
    }

private slots:
    void initTestCase() { m_sinais = new SinaisFim(this); }

    void semBanco_data()
    {
        QTest::addColumn<int>("sinal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void semBanco()
    {
        QFETCH(int, sinal);
        confere(sinal);
    }

    // With a database attached the process lives on, the request comes, and the connection
    // still answers (the client's own shutdown was refused).
    void comBancoLigado_data() { semBanco_data(); }
    void comBancoLigado()
    {
        QFETCH(int, sinal);
        if (!DM)
            QVERIFY2(BancoTeste::Conecta(), qPrintable(BancoTeste::UltimoErro()));
        confere(sinal);
        QSqlQuery q(DM->db());
        QVERIFY2(q.exec(QStringLiteral("select count(*) from RASTRO")), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        q.finish();
        DM->ExecSQL(QStringLiteral("insert into ATOS (ID, DESCRICAO) values (?, ?)"), {QVariant(900 + sinal), QStringLiteral("Depois do sinal")});
    }

    void cleanupTestCase()
    {
        delete DM;
        DM = nullptr;
    }
};

QTEST_MAIN(TesteSinaisFim)
#include "TesteSinaisFim.moc"
