// The embedded engine's lock folder for a user outside the Firebird server's group: the choice
// made before the first use of the client, and a database really created and opened by such a
// user with it. The user's side runs in a child process of this program as "nobody".
#include "dados/CriaBanco.h"
#include "dados/PastaTravasFb.h"
#include "plataforma/Erro.h"
#include "apoio/ServicoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstring>
#include <unistd.h>

namespace {

const uint Ninguem = 65534;

// The child's side: prepares the lock folder for the folder given as the system's, prints what it
// chose and, when a database path is given, creates that database and reads it back.
int Filho(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream saida(stdout);
    const QString escolhida = PreparaPastaTravasFb(QString::fromLocal8Bit(argv[2]));
    saida << "escolhida=" << escolhida << "\n";
    saida << "FIREBIRD_LOCK=" << qEnvironmentVariable("FIREBIRD_LOCK") << "\n";
    if (argc > 3) {
        try {
            OpcoesCriaBanco opcoes;
            opcoes.banco = QString::fromLocal8Bit(argv[3]);
            opcoes.nome = QStringLiteral("Escrevente");
            opcoes.login = QStringLiteral("ESCREVENTE");
            opcoes.senha = QStringLiteral("SENHA");
            CriaBanco(opcoes);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("leitura"));
            db.setDatabaseName(opcoes.banco);
            if (!db.open()) {
                saida << "erro=" << db.lastError().text() << "\n";
                return 0;
            }
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select login from usuarios")) && q.next())
                saida << "usuario=" << q.value(0).toString().trimmed() << "\n";
            else
                saida << "erro=" << q.lastError().text() << "\n";
        } catch (const Erro &e) {
            saida << "erro=" << e.texto() << "\n";
        }
    }
    return 0;
}

}  // namespace

class TestePastaTravasFb : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_raiz;

    // A folder of the test's own owned by root with the given mode (nobody's rights follow from it).
    QString PastaDoSistema(const QString &nome, QFile::Permissions modo)
    {
        const QString p = m_raiz.filePath(nome);
        QDir().mkpath(p);
        QFile::setPermissions(p, modo);
        return p;
    }

private slots:
    void initTestCase()
    {
        EXIGE_SERVICO(::geteuid() == 0, "not root: the user's side runs as nobody through setpriv");
        QVERIFY(m_raiz.isValid());
        // nobody walks into the test's folder and writes in its own home below it.
        QFile::setPermissions(m_raiz.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                 | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    }

    void escolhe_data()
    {
        QTest::addColumn<QString>("sistema");     // the system's lock folder, "" = missing
        QTest::addColumn<QString>("definida");    // FIREBIRD_LOCK set beforehand, "" = unset
        QTest::addColumn<bool>("propria");        // the user's own folder expected
        QTest::addColumn<bool>("criaBanco");      // a database created and read as nobody

        // The server package's folder: its group only.
        QTest::newRow("pasta do grupo do servidor") << QStringLiteral("grupo") << QString() << true << true;
        QTest::newRow("pasta gravável por todos") << QStringLiteral("todos") << QString() << false << false;
        QTest::newRow("pasta ainda não criada") << QString() << QString() << false << false;
        QTest::newRow("FIREBIRD_LOCK já definido") << QStringLiteral("grupo") << QStringLiteral("/var/tmp/travas-do-usuario")
                                                   << false << false;
    }

    void escolhe()
    {
        QFETCH(QString, sistema);
        QFETCH(QString, definida);
        QFETCH(bool, propria);
        QFETCH(bool, criaBanco);

        const QString caso = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QString pastaSistema = m_raiz.filePath(caso + QStringLiteral("-ausente"));
        if (sistema == QLatin1String("grupo"))
            pastaSistema = PastaDoSistema(caso, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                    | QFile::WriteGroup | QFile::ExeGroup);
        else if (sistema == QLatin1String("todos"))
            pastaSistema = PastaDoSistema(caso, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                    | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                    | QFile::WriteOther | QFile::ExeOther);

        // nobody's home, where its cache folder lives and its database is made.
        const QString casa = m_raiz.filePath(caso + QStringLiteral("-casa"));
        QVERIFY(QDir().mkpath(casa));
        QVERIFY(::chown(QFile::encodeName(casa).constData(), Ninguem, Ninguem) == 0);
        const QString banco = casa + QStringLiteral("/Tavolin.fdb");

        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("HOME"), casa);
        amb.remove(QStringLiteral("XDG_CACHE_HOME"));
        amb.remove(QStringLiteral("FIREBIRD_LOCK"));
        if (!definida.isEmpty())
            amb.insert(QStringLiteral("FIREBIRD_LOCK"), definida);
        QProcess filho;
        filho.setProcessEnvironment(amb);
        filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--reuid=%1").arg(Ninguem), QStringLiteral("--regid=%1").arg(Ninguem),
                         QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                         QStringLiteral("--filho"), pastaSistema};
        if (criaBanco)
            args << banco;
        filho.start(QStringLiteral("setpriv"), args);
        QVERIFY(filho.waitForFinished(60000));
        QCOMPARE(filho.exitCode(), 0);
        const QStringList linhas = QString::fromUtf8(filho.readAllStandardOutput()).split(QLatin1Char('\n'));

        const QString esperada = casa + QStringLiteral("/.cache/Tavolin/firebird");
        QCOMPARE(linhas.value(0), QStringLiteral("escolhida=") + (propria ? esperada : QString()));
        QCOMPARE(linhas.value(1), QStringLiteral("FIREBIRD_LOCK=") + (propria ? esperada : definida));
        if (propria) {
            // Lock files of one user's databases are nobody else's business.
            QCOMPARE(QFileInfo(esperada).ownerId(), Ninguem);
            QCOMPARE(QFile::permissions(esperada) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
        }
        if (criaBanco) {
            QCOMPARE(linhas.value(2), QStringLiteral("usuario=ESCREVENTE"));
            QCOMPARE(QFileInfo(banco).ownerId(), Ninguem);
        }
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--filho") == 0)
        return Filho(argc, argv);
    QCoreApplication app(argc, argv);
    TestePastaTravasFb teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "TestePastaTravasFb.moc"
