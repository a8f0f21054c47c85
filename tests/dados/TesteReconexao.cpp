// The data module through a Firebird server of its own (a private instance on a free loopback
// port, started and killed by this test): after the server dies and comes back, the next
// statement reconnects and runs; while it is away, statements fail at once and the acts already
// written are there once, counted afterwards.
#include "apoio/ServicoTeste.h"
#include "config/Configuracao.h"
#include "dados/Atos.h"
#include "dados/CriaBanco.h"
#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "plataforma/Erro.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Debian's Firebird 3 server binary and its library folder (plugins, character sets, messages).
const QString Servidor = QStringLiteral("/usr/sbin/firebird");

QString PastaBiblioteca()
{
    for (const QString &p : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString pasta = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(p);
        if (QFile::exists(pasta + QStringLiteral("/plugins")))
            return pasta;
    }
    return {};
}

const QString BancoSeguranca = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");

}  // namespace

class TesteReconexao : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_raiz{QStringLiteral("/tmp/tavolin-fbprivado-XXXXXX")};
    QProcess m_servidor;
    int m_porta = 0;
    QString m_senha;
    QString m_banco;

    bool Responde() const
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(m_porta));
        return s.waitForConnected(1000);
    }

    // A root folder of its own: the package's libraries, its own settings (port, loopback only)
    // and its own copy of the security database with a password of this test.
    QString Prepara()
    {
        const QString bib = PastaBiblioteca();
        if (bib.isEmpty())
            return QStringLiteral("no Firebird 3 library folder under /usr/lib");
        const QString r = m_raiz.path();
        for (const char *nome : {"plugins", "UDF", "lib", "firebird.msg", "plugins.conf"}) {
            if (!QFile::link(bib + QLatin1Char('/') + QLatin1String(nome), r + QLatin1Char('/') + QLatin1String(nome)))
                return QStringLiteral("cannot link %1").arg(QLatin1String(nome));
        }
        // The character sets are not found through a linked folder: a copy of their two files.
        QDir(r).mkpath(QStringLiteral("intl"));
        for (const char *nome : {"libfbintl.so", "fbintl.conf"}) {
            if (!QFile::copy(bib + QStringLiteral("/intl/") + QLatin1String(nome), r + QStringLiteral("/intl/") + QLatin1String(nome)))
                return QStringLiteral("cannot copy intl/%1").arg(QLatin1String(nome));
        }
        QDir(r).mkpath(QStringLiteral("lock"));
        QDir(r).mkpath(QStringLiteral("dados"));
        QTcpServer livre;
        if (!livre.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("no free port");
        m_porta = livre.serverPort();
        livre.close();
        QFile conf(r + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write firebird.conf");
        conf.write(QStringLiteral("RemoteBindAddress = 127.0.0.1\nRemoteServicePort = %1\nSecurityDatabase = %2/security3.fdb\n"
                                  "UdfAccess = None\n")
                       .arg(m_porta)
                       .arg(r)
                       .toUtf8());
        conf.close();
        QFile(r + QStringLiteral("/databases.conf")).open(QIODevice::WriteOnly);
        if (!QFile::copy(BancoSeguranca, r + QStringLiteral("/security3.fdb")))
            return QStringLiteral("cannot copy %1").arg(BancoSeguranca);
        QFile::setPermissions(r + QStringLiteral("/security3.fdb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_senha = QStringLiteral("t%1").arg(QRandomGenerator::global()->generate() % 1000000);
        QProcess isql;
        isql.setProcessEnvironment(Ambiente());
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                               r + QStringLiteral("/security3.fdb")});
        if (!isql.waitForStarted(10000))
            return QStringLiteral("isql-fb did not start");
        isql.write(QStringLiteral("create or alter user SYSDBA password '%1' using plugin Srp;\ncommit;\nquit;\n").arg(m_senha).toUtf8());
        isql.closeWriteChannel();
        if (!isql.waitForFinished(60000) || isql.exitCode() != 0)
            return QStringLiteral("isql-fb: ") + QString::fromLocal8Bit(isql.readAllStandardError());
        return {};
    }

    QProcessEnvironment Ambiente() const
    {
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("FIREBIRD"), m_raiz.path());
        amb.insert(QStringLiteral("FIREBIRD_LOCK"), m_raiz.path() + QStringLiteral("/lock"));
        return amb;
    }

    bool Inicia()
    {
        m_servidor.setProcessEnvironment(Ambiente());
        m_servidor.setProcessChannelMode(QProcess::MergedChannels);
        m_servidor.start(Servidor, {QStringLiteral("-e"), m_raiz.path(), QStringLiteral("-el"), m_raiz.path() + QStringLiteral("/lock")});
        if (!m_servidor.waitForStarted(10000))
            return false;
        for (int i = 0; i < 150; ++i) {
            if (Responde())
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    // Killed, as a crash or a power cut would leave it.
    void Mata()
    {
        if (m_servidor.state() != QProcess::NotRunning) {
            m_servidor.kill();
            m_servidor.waitForFinished(10000);
        }
    }

    // Rows of RASTRO counted on a connection of their own.
    int Contagem(const QString &filtro = QString())
    {
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("contagem"));
            db.setDatabaseName(m_banco);
            db.setUserName(QStringLiteral("SYSDBA"));
            db.setPassword(m_senha);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("select count(*), count(distinct id) from rastro ") + filtro) && q.next())
                    n = q.value(0).toInt() == q.value(1).toInt() ? q.value(0).toInt() : -2;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("contagem"));
        return n;
    }

    static QVariantList Ato(const QString &livro)
    {
        return {QStringLiteral("XBCD12345"), QStringLiteral("ABC"), QStringLiteral("ESCREVENTE"), 0, QStringLiteral("CC"), livro,
                QStringLiteral("1"), 1};
    }

private slots:
    void initTestCase()
    {
        EXIGE_SERVICO(QFile::exists(Servidor) && QFile::exists(BancoSeguranca),
                      "the Firebird server (firebird3.0-server) is not installed");
        QVERIFY(m_raiz.isValid());
        const QString erro = Prepara();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QVERIFY2(Inicia(), qPrintable(QString::fromLocal8Bit(m_servidor.readAll())));

        DefineArquivoConfiguracao(m_raiz.filePath(QStringLiteral("Tavolin.ini")));
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), m_senha);
        OpcoesCriaBanco o;
        o.banco = QStringLiteral("127.0.0.1/%1:%2").arg(m_porta).arg(m_raiz.filePath(QStringLiteral("dados/Tavolin.fdb")));
        o.usuarioDb = QStringLiteral("SYSDBA");
        o.senhaDb = m_senha;
        o.login = QStringLiteral("ANA");
        o.senha = QStringLiteral("S");
        try {
            CriaBanco(o);
            m_banco = o.banco;
            TConf.DB = m_banco;
            DM = new TDM();
        } catch (const Erro &e) {
            QFAIL(qPrintable(e.texto()));
        }
    }

    void cleanupTestCase()
    {
        delete DM;
        DM = nullptr;
        Mata();
    }

    // The server dies between two acts and comes back: the second act reconnects and is written.
    void servidorReiniciadoEntreDoisAtos()
    {
        QVERIFY(DM->InsereRastro(Ato(QStringLiteral("ANTES"))) > 0);
        Mata();
        QVERIFY(Inicia());
        const qint32 id = DM->InsereRastro(Ato(QStringLiteral("DEPOIS")));
        QVERIFY(id > 0);
        QCOMPARE(Contagem(), 2);
        QCOMPARE(Contagem(QStringLiteral("where livro = 'DEPOIS'")), 1);
    }

    // Every kind of statement reconnects after a restart: reads, generator, changes, login.
    void cadaComandoReconecta_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::newRow("leitura") << 0;
        QTest::newRow("gerador") << 1;
        QTest::newRow("alteração") << 2;
        QTest::newRow("login") << 3;
    }

    void cadaComandoReconecta()
    {
        QFETCH(int, tipo);
        Mata();
        QVERIFY(Inicia());
        switch (tipo) {
        case 0: {
            QComboBox cb;
            CarregaAtos(&cb);
            QCOMPARE(cb.count(), 3);
            break;
        }
        case 1:
            QVERIFY(DM->NextGenerator(QStringLiteral("GEN_RASTRO_ID")) > 0);
            break;
        case 2:
            QCOMPARE(DM->ExecSQL(QStringLiteral("update usuarios set nome = ? where login = 'ANA'"), {QStringLiteral("Ana")}), 1);
            break;
        default:
            QVERIFY(ConfereLogin(QStringLiteral("ANA"), QStringLiteral("S"), nullptr));
            break;
        }
    }

    // While the server is away each act fails at once with the connection's error; once it is
    // back the next one goes through (the program need not be restarted), and nothing is doubled.
    void servidorForaEDepoisDeVolta()
    {
        const int antes = Contagem();
        Mata();
        for (int i = 0; i < 3; ++i)
            QVERIFY_THROWS_EXCEPTION(Erro, DM->InsereRastro(Ato(QStringLiteral("FORA"))));
        QCOMPARE(DM->NextGenerator(QStringLiteral("GEN_RASTRO_ID")), qint64(0));
        QVERIFY(Inicia());
        QVERIFY(DM->InsereRastro(Ato(QStringLiteral("VOLTOU"))) > 0);
        QCOMPARE(Contagem(), antes + 1);
        QCOMPARE(Contagem(QStringLiteral("where livro = 'FORA'")), 0);
    }
};

QTEST_MAIN(TesteReconexao)
#include "TesteReconexao.moc"
