// Creating a database from db/ (the code and the command tavolin-criabanco): schema, seed, first
// user, the settings it writes, and what it refuses.
#include "config/Configuracao.h"
#include "dados/CriaBanco.h"
#include "dados/SenhaHash.h"
#include "plataforma/Erro.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// Tests database creation both in process, through CriaBanco, and as the command run in a child
// process. Each test writes its files under one temporary folder shared by the whole run, so each
// test picks its own file name.
class TesteCriaBanco : public QObject {
    Q_OBJECT

private:
    // QTemporaryDir removes the folder and everything in it when the test object is destroyed, so
    // no database file outlives the run.
    QTemporaryDir m_pasta;

    // Runs one query on its own connection; every row's columns joined by "|".
    static QStringList Consulta(const QString &banco, const QString &sql)
    {
        // Stays empty when the connection or the query fails, so a comparison against the expected
        // rows fails instead of throwing.
        QStringList linhas;
        {
            // The inner block ends db's lifetime before removeDatabase is called; Qt keeps a named
            // connection while a QSqlDatabase copy of it still exists. Because the name is fixed,
            // only one call can be open at a time.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("consulta"));
            db.setDatabaseName(banco);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql))
                    while (q.next()) {
                        QStringList c;
                        // Each value is trimmed so padding from fixed-width columns does not enter
                        // the comparison.
                        for (int i = 0; i < q.record().count(); ++i)
                            c << q.value(i).toString().trimmed();
                        // For example, the user row becomes "1|João D'Ávila|JOÃO|<hash>", and
                        // callers split it again on '|'.
                        linhas << c.join(QLatin1Char('|'));
                    }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("consulta"));
        return linhas;
    }

    // Runs the command at the path in CRIABANCO with the given environment and waits up to 60
    // seconds. Returns -1 if it has not finished by then, otherwise its exit code; the tests
    // expect 0 for success, 1 for a refusal and 2 when no arguments are given.
    static int Executa(const QStringList &argumentos, const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.start(QStringLiteral(CRIABANCO), argumentos);
        if (!p.waitForFinished(60000))
            return -1;
        return p.exitCode();
    }

private slots:
    // Every other test builds its paths in this folder, so the run stops here if the folder could
    // not be made.
    void initTestCase() { QVERIFY(m_pasta.isValid()); }

    // ComandosScript splits a named script into statements. The checks show that separators and
    // comment lines are stripped from each statement, that the statements keep their script order,
    // and that a missing name raises Erro.
    void scripts()
    {
        const QStringList esquema = ComandosScript(QStringLiteral("schema"));
        QVERIFY(esquema.first().startsWith(QStringLiteral("CREATE SEQUENCE GEN_RASTRO_ID")));
        for (const QString &c : esquema) {
            QVERIFY(!c.contains(QLatin1Char(';')));
            QVERIFY(!c.contains(QStringLiteral("--")));
        }
        const QStringList semente = ComandosScript(QStringLiteral("seed"));
        // Three seed statements; the second must end with 'Procuração' intact, so the accent
        // survives the reading of the script.
        QCOMPARE(semente.size(), 3);
        QVERIFY(semente[1].endsWith(QStringLiteral("'Procuração')")));
        // A name that climbs out of the script folder to a file that doesn't exist raises Erro
        // instead of yielding an empty list.
        QVERIFY_THROWS_EXCEPTION(Erro, ComandosScript(QStringLiteral("../nao-existe")));
    }

    void criaEmbutido()
    {
        OpcoesCriaBanco o;
        o.banco = m_pasta.filePath(QStringLiteral("novo.fdb"));
        // The apostrophes and accents in these values check both the quoting and the WIN1252
        // storage of what is written.
        o.nome = QStringLiteral("João D'Ávila");
        o.login = QStringLiteral("joão");
        o.senha = QStringLiteral("s'nh");
        CriaBanco(o);
        QCOMPARE(Consulta(o.banco, QStringLiteral("select descricao from atos order by descricao")),
                 QStringList({QStringLiteral("Escritura"), QStringLiteral("Procuração"), QStringLiteral("Testamento")}));
        const QStringList usuarios = Consulta(o.banco, QStringLiteral("select id, nome, login, senha from usuarios"));
        QCOMPARE(usuarios.size(), 1);
        const QStringList u = usuarios[0].split(QLatin1Char('|'));
        // The first user takes id 1, which is why the generator reads 1 below and not 0.
        QCOMPARE(u[0], QStringLiteral("1"));
        QCOMPARE(u[1], QStringLiteral("João D'Ávila"));
        QCOMPARE(u[2], QStringLiteral("JOÃO"));  // as the registry's field would take it
        // The hash is checked against the upper-cased password, so "s'nh" must match as "S'NH".
        QVERIFY(ConfereHashSenha(QStringLiteral("S'NH"), u[3]));
        QCOMPARE(Consulta(o.banco, QStringLiteral("select gen_id(GEN_RASTRO_ID, 0) from rdb$database")),
                 QStringList{QStringLiteral("1")});
        QCOMPARE(Consulta(o.banco, QStringLiteral("select rdb$character_set_name from rdb$database")),
                 QStringList{QStringLiteral("WIN1252")});
        // The generator has moved, yet rastro starts with no rows.
        QCOMPARE(Consulta(o.banco, QStringLiteral("select count(*) from rastro")), QStringList{QStringLiteral("0")});
    }

    // Every row is an input CriaBanco must refuse with Erro. The lengths are one past what is
    // accepted: 11 for login and password, 31 for the name. ficaArquivo marks the one case where
    // the file already existed and must be left exactly as it was.
    void recusa_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("ficaArquivo");
        QTest::newRow("arquivo existente") << "existe.fdb" << "A" << "A" << "A" << true;
        QTest::newRow("login longo") << "l.fdb" << "A" << QString(11, QLatin1Char('a')) << "A" << false;
        QTest::newRow("senha longa") << "s.fdb" << "A" << "A" << QString(11, QLatin1Char('a')) << false;
        QTest::newRow("nome longo") << "n.fdb" << QString(31, QLatin1Char('a')) << "A" << "A" << false;
        QTest::newRow("sem senha") << "v.fdb" << "A" << "A" << "" << false;
        // Found only when the row is written: the half-made database is dropped again.
        QTest::newRow("nome fora do Windows-1252") << "w.fdb" << "Łukasz" << "A" << "A" << false;
        // An empty path is refused; recusa then has no file whose absence it could check.
        QTest::newRow("banco vazio") << "" << "A" << "A" << "A" << false;
    }

    void recusa()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, nome);
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(bool, ficaArquivo);
        // An empty arquivo stays an empty QString rather than becoming the folder's path, so this
        // case really passes no database path.
        const QString caminho = arquivo.isEmpty() ? QString() : m_pasta.filePath(arquivo);
        // Writing known bytes first lets the test prove afterwards that CriaBanco neither
        // overwrote nor deleted the file.
        if (ficaArquivo) {
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("nao mexer");
        }
        // Only the path and the three user fields are set; the empty braces leave the other
        // members at their defaults.
        OpcoesCriaBanco o{caminho, {}, {}, nome, login, senha, {}, {}};
        QVERIFY_THROWS_EXCEPTION(Erro, CriaBanco(o));
        if (ficaArquivo) {
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("nao mexer"));
        } else if (!caminho.isEmpty()) {
            QVERIFY(!QFile::exists(caminho));
        }
    }

    // A statement the database refuses only at its commit: the database's own reason is reported
    // and nothing is left behind.
    void falhaNaCriacaoDizOMotivoEApaga_data()
    {
        QTest::addColumn<QStringList>("esquema");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("índice único sobre repetidos (no commit)")
            << QStringList{QStringLiteral("create table T (A integer)"), QStringLiteral("insert into T values (1)"),
                           QStringLiteral("insert into T values (1)"), QStringLiteral("create unique index UX on T (A)")}
            << QStringLiteral("duplicate");
        QTest::newRow("comando inválido") << QStringList{QStringLiteral("create table T (A integer)"), QStringLiteral("create tabel X")}
                                          << QStringLiteral("Token unknown");
    }

    // The failing statements are fed in through o.esquema, so the error happens inside the
    // creation itself. On failure the message is printed, so a mismatch shows the engine's actual
    // words.
    void falhaNaCriacaoDizOMotivoEApaga()
    {
        QFETCH(QStringList, esquema);
        QFETCH(QString, motivo);
        OpcoesCriaBanco o;
        o.banco = m_pasta.filePath(QStringLiteral("falha.fdb"));
        o.login = QStringLiteral("A");
        o.senha = QStringLiteral("A");
        o.esquema = esquema;
        try {
            CriaBanco(o);
            QFAIL("the creation should have failed");
        } catch (const Erro &e) {
            QVERIFY2(e.texto().contains(motivo, Qt::CaseInsensitive), qPrintable(e.texto()));
        }
        QVERIFY(!QFile::exists(o.banco));
    }

    // The command's upgrade: an existing database brought up to date, and nothing the second time.
    void comandoAtualiza()
    {
        const QString banco = m_pasta.filePath(QStringLiteral("atualiza.fdb"));
        OpcoesCriaBanco o;
        o.banco = banco;
        // The database is made at the current schema and then altered backwards below, so that
        // --atualiza has work to do.
        CriaBanco(o);
        // As an older program left it: a narrow password column and no default moment.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("velho"));
            db.setDatabaseName(banco);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Re-adding the password column at 10 characters and dropping rastro's default leave
            // one column the upgrade must widen and one default it must restore.
            QVERIFY(q.exec(QStringLiteral("alter table usuarios drop senha")));
            QVERIFY(q.exec(QStringLiteral("alter table usuarios add senha varchar(10)")));
            QVERIFY(q.exec(QStringLiteral("alter table rastro alter data_hora drop default")));
            db.close();
        }
        // The connection is removed before the child process opens the same file.
        QSqlDatabase::removeDatabase(QStringLiteral("velho"));
        QProcess p;
        p.start(QStringLiteral(CRIABANCO), {banco, QStringLiteral("--atualiza")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        // The command reports each change it made on standard output, and both changes must
        // appear.
        QVERIFY2(saida.contains(QStringLiteral("USUARIOS.SENHA passa de 10 para 128 caracteres")), qPrintable(saida));
        QVERIFY2(saida.contains(QStringLiteral("RASTRO.DATA_HORA passa a ter o momento do ato")), qPrintable(saida));
        // A second run on the now up-to-date file must change nothing and say so.
        p.start(QStringLiteral(CRIABANCO), {banco, QStringLiteral("--atualiza")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                 QStringLiteral("O banco de dados já está atualizado: nada mudou."));
        // The upgrade leaves the seeded acts as they were: still three.
        QCOMPARE(Consulta(banco, QStringLiteral("select count(*) from atos")), QStringList{QStringLiteral("3")});
        // A file that doesn't exist is refused with exit code 1, and the upgrade does not create
        // it.
        p.start(QStringLiteral(CRIABANCO), {m_pasta.filePath(QStringLiteral("nao-existe.fdb")), QStringLiteral("--atualiza")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(!QFile::exists(m_pasta.filePath(QStringLiteral("nao-existe.fdb"))));
    }

    void comando()
    {
        const QString ini = m_pasta.filePath(QStringLiteral("Tavolin.ini"));
        const QString banco = m_pasta.filePath(QStringLiteral("comando.fdb"));
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        // No --senha option is passed here; the user's password comes from TAVOLIN_SENHA, and the
        // upper-cased "SEGREDO" must match the stored hash.
        amb.insert(QStringLiteral("TAVOLIN_SENHA"), QStringLiteral("segredo"));
        QCOMPARE(Executa({banco, QStringLiteral("--login"), QStringLiteral("ana"), QStringLiteral("--db-usuario"),
                          QStringLiteral("sysdba"), QStringLiteral("--db-senha"), QStringLiteral("conta'x"),
                          QStringLiteral("--ini"), ini},
                         amb),
                 0);
        // The login is stored upper-cased, so 'ANA' finds the user made with --login ana. If no
        // row came back, value(0) gives an empty string and the hash check then fails.
        const QString hash = Consulta(banco, QStringLiteral("select senha from usuarios where login = 'ANA'")).value(0);
        QVERIFY(ConfereHashSenha(QStringLiteral("SEGREDO"), hash));
        // With no name option, the login as typed, in lower case, becomes the user's name.
        QCOMPARE(Consulta(banco, QStringLiteral("select nome from usuarios")), QStringList{QStringLiteral("ana")});
        // Points the settings reader at the ini the command wrote, then reads back the database
        // account, its password with the quote kept, and the database path.
        DefineArquivoConfiguracao(ini);
        QCOMPARE(LeValorConfiguracao(QStringLiteral("DB"), QStringLiteral("User_Name"), QString()), QStringLiteral("sysdba"));
        QCOMPARE(LeValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), QString()), QStringLiteral("conta'x"));
        QCOMPARE(LeValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("DB"), QString()), banco);
        // Again on the same file: refused, nothing changed.
        QCOMPARE(Executa({banco, QStringLiteral("--login"), QStringLiteral("outro"), QStringLiteral("--senha"), QStringLiteral("x")}), 1);
        QCOMPARE(Consulta(banco, QStringLiteral("select count(*) from usuarios")), QStringList{QStringLiteral("1")});
        // With no arguments at all the command exits with 2, which keeps this case apart from a
        // refusal.
        QCOMPARE(Executa({}), 2);
    }
};

QTEST_GUILESS_MAIN(TesteCriaBanco)
#include "TesteCriaBanco.moc"
