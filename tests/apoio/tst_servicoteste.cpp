// The service requirement of the tests: a missing service skips when run by hand and fails under
// CI. The requiring test runs in a child process (this same program with --filho), since its
// failure is the result being checked.
#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include "ServicoTeste.h"

// The child's test class: one test whose service is missing, one whose service is there.
class FaltaServico : public QObject {
    Q_OBJECT
private slots:
    void semServico()
    {
        EXIGE_SERVICO(false, QStringLiteral("no scheduler on the test socket"));
        QFAIL("went on without its service");
    }
    void comServico()
    {
        EXIGE_SERVICO(true, QStringLiteral("never shown"));
        QVERIFY(true);
    }
};

class TesteServicoTeste : public QObject {
    Q_OBJECT

    struct Resultado {
        int codigo = -1;
        QString saida;
    };

    static Resultado RodaFilho(const QString &ci)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("CI"));
        if (!ci.isNull())
            env.insert(QStringLiteral("CI"), ci);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--filho")});
        Resultado r;
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return r;
        r.codigo = p.exitCode();
        r.saida = QString::fromUtf8(p.readAll());
        return r;
    }

private slots:
    void faltaDeServico_data()
    {
        QTest::addColumn<QString>("ci");
        QTest::addColumn<bool>("falha");
        QTest::newRow("by hand, CI unset") << QString() << false;
        QTest::newRow("CI empty") << QStringLiteral("") << false;
        QTest::newRow("CI=false") << QStringLiteral("false") << false;
        QTest::newRow("CI=true") << QStringLiteral("true") << true;
        QTest::newRow("CI=TRUE") << QStringLiteral("TRUE") << true;
        QTest::newRow("CI=1") << QStringLiteral("1") << true;
    }
    void faltaDeServico()
    {
        QFETCH(QString, ci);
        QFETCH(bool, falha);
        const Resultado r = RodaFilho(ci);
        QVERIFY2(r.codigo >= 0, "the child did not run");
        // The test whose service is there passes either way; the other one skips or fails.
        QVERIFY2(r.saida.contains(QLatin1String("PASS   : FaltaServico::comServico()")), qPrintable(r.saida));
        QVERIFY2(!r.saida.contains(QLatin1String("went on without its service")), qPrintable(r.saida));
        QVERIFY2(r.saida.contains(QLatin1String("no scheduler on the test socket")), qPrintable(r.saida));
        if (falha) {
            QCOMPARE(r.codigo, 1);  // one failed test
            QVERIFY2(r.saida.contains(QLatin1String("FAIL!  : FaltaServico::semServico()")), qPrintable(r.saida));
        } else {
            QCOMPARE(r.codigo, 0);
            QVERIFY2(r.saida.contains(QLatin1String("SKIP   : FaltaServico::semServico()")), qPrintable(r.saida));
        }
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--filho") == 0) {
        FaltaServico filho;
        return QTest::qExec(&filho, 1, argv);
    }
    TesteServicoTeste teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_servicoteste.moc"
