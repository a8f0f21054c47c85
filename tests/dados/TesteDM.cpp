// The data module against a fresh embedded database: the parameter list, the connection, the
// generator reads, the statements with bound values and the act list.
#include "apoio/BancoTeste.h"

#include "config/Configuracao.h"
#include "dados/Atos.h"
#include "dados/ComandoFb.h"
#include "dados/uDM.h"
#include "plataforma/Erro.h"
#include "ui/uDispMsg.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// All tests share one database made by BancoTeste::Cria. Rows one test adds stay for the next,
// which is why tests count before and compare after rather than expecting fixed totals.
class TesteDM : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_pasta;
    // Path of the shared database; init copies it back into TConf.DB because some tests point
    // TConf.DB elsewhere.
    QString m_banco;

    // A second connection of its own, to see what another program sees.
    static QVariant LeOutraConexao(const QString &sql)
    {
        // Stays invalid when the open or the query fails; toInt on it then gives 0.
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("outra"));
            // Opens whatever TConf.DB names at that moment, so a test that changed it must set it
            // back before calling this.
            db.setDatabaseName(TConf.DB);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    v = q.value(0);
            }
            db.close();
        }
        // The connection is removed after db has left scope, as Qt requires for a named
        // connection.
        QSqlDatabase::removeDatabase(QStringLiteral("outra"));
        return v;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        // The ini lives in the temporary folder and does not exist yet, so the data module reads
        // an empty account.
        DefineArquivoConfiguracao(m_pasta.filePath(QStringLiteral("Tavolin.ini")));
        m_banco = BancoTeste::Cria();
        // Stops with BancoTeste's reason if the shared database could not be made.
        QVERIFY2(!m_banco.isEmpty(), qPrintable(BancoTeste::UltimoErro()));
        // Message dialogs are replaced by a recorder, so tests can check that no question was put
        // to the user.
        DispMsgTeste::Ativa();
        // A commit that the database refuses: a transaction that wrote a row marked RECUSA is
        // stopped by a trigger that runs at commit.
        TDM dm;
        // The exception raised by the commit trigger; its text is what commitRecusadoEhErro looks
        // for.
        dm.ExecSQL(QStringLiteral("create exception E_RECUSA 'commit recusado'"));
        for (const char *tabela : {"RASTRO", "USUARIOS"}) {
            // RASTRO rows are marked through their LIVRO column, USUARIOS rows through NOME.
            const QString coluna = QLatin1String(tabela) == QLatin1String("RASTRO") ? QStringLiteral("LIVRO") : QStringLiteral("NOME");
            // Each after-insert trigger only sets a context variable scoped to the transaction
            // when the value is 'RECUSA'. The insert itself succeeds, so the refusal comes only at
            // commit.
            dm.ExecSQL(QStringLiteral("create trigger MARCA_%1 for %1 after insert as declare r integer; begin "
                                      "if (new.%2 = 'RECUSA') then r = rdb$set_context('USER_TRANSACTION', 'RECUSA', '1'); end")
                           .arg(QLatin1String(tabela), coluna));
        }
        // Runs at every commit on this database and raises E_RECUSA when the variable was set in
        // the committing transaction.
        dm.ExecSQL(QStringLiteral("create trigger RECUSA_COMMIT on transaction commit as begin "
                                  "if (rdb$get_context('USER_TRANSACTION', 'RECUSA') = '1') then exception E_RECUSA; end"));
    }

    // The transactions a data module holds open, as another program sees them.
    static int TransacoesAbertas(TDM &dm)
    {
        // Gets dm's own attachment id, then counts that attachment's transactions from a second
        // connection through the monitoring table. A result of 0 means the read through SQL_Tmp
        // ended its own transaction.
        dm.OpenSQL(dm.SQL_Tmp, QStringLiteral("select current_connection from rdb$database"));
        dm.SQL_Tmp.next();
        const qint64 conexao = dm.SQL_Tmp.value(0).toLongLong();
        dm.SQL_Tmp.finish();
        return LeOutraConexao(QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = %1").arg(conexao))
            .toInt();
    }

    static QVariantList Ato(const QString &livro, const QString &usuario = QStringLiteral("ESCREVENTE"))
    {
        // Values for InsereRastro in the column order of the insert in execSQLConfirmaSozinho,
        // minus the id. livro is the column the refusal trigger checks.
        return {QStringLiteral("XBCD12345"), QStringLiteral("ABC"), usuario, 0, QStringLiteral("CC"), livro,
                QStringLiteral("034V"), 5};
    }

    void init()
    {
        // Each test starts from the shared database again, even when an earlier one pointed
        // TConf.DB at another file.
        TConf.DB = m_banco;
        // Clears the recorded questions, so each test's check sees only the questions it caused
        // itself.
        DispMsgTeste::LimpaPerguntas();
    }

    void cleanupTestCase()
    {
        // Deleting DM also covers one left by a test that stopped early; carregaAtos shows that a
        // deleted TDM leaves DM null, so this delete is then a no-op.
        delete DM;
        DispMsgTeste::Desativa();
    }

    void criacaoConecta()
    {
        TDM dm;
        QVERIFY(dm.Conectado());
        // The user list waits for the registry: nothing but the login runs before the first window.
        QVERIFY(!dm.SQL_Usuarios.isActive());
        // The design-time parameters, with the account read from the (empty) settings.
        QCOMPARE(dm.Params, QStringList({QStringLiteral("User_Name="), QStringLiteral("Password="),
                                         QStringLiteral("Database=") + m_banco, QStringLiteral("DriverID=IB"),
                                         QStringLiteral("CharacterSet=WIN1252"),
                                         QStringLiteral("VendorLib=libfbclient.so.2")}));
    }

    // The registry's list: read at its first use; a search stays until the next one; a list that a
    // reconnection or a failed search closed is read whole again.
    void abreUsuarios()
    {
        TDM dm;
        dm.AbreUsuarios();
        QVERIFY(dm.SQL_Usuarios.isActive());
        QVERIFY(dm.SQL_Usuarios.next());
        QCOMPARE(dm.SQL_Usuarios.value(QStringLiteral("LOGIN")).toString(), QStringLiteral("ADMIN"));
        // The list leaves out the password column.
        QVERIFY(!dm.SQL_Usuarios.record().contains(QStringLiteral("SENHA")));

        // A narrower search is opened directly on SQL_Usuarios. AbreUsuarios must keep it rather
        // than read the whole list again, so the active query still has no rows.
        dm.OpenSQL(dm.SQL_Usuarios, QStringLiteral("select nome, login from usuarios where login = ?"), {QStringLiteral("NINGUEM")});
        dm.AbreUsuarios();
        QVERIFY(dm.SQL_Usuarios.isActive());
        QVERIFY(!dm.SQL_Usuarios.first());

        // Checks the whole list: active, ADMIN first, and three columns against the search's two.
        const auto inteira = [&dm] {
            dm.AbreUsuarios();
            QVERIFY(dm.SQL_Usuarios.isActive());
            QVERIFY(dm.SQL_Usuarios.first());
            QCOMPARE(dm.SQL_Usuarios.value(QStringLiteral("LOGIN")).toString(), QStringLiteral("ADMIN"));
            QCOMPARE(dm.SQL_Usuarios.record().count(), 3);
        };
        // Reconnecting closes SQL_Usuarios, so the next AbreUsuarios reads the whole list again.
        dm.Conecta();
        QVERIFY(!dm.SQL_Usuarios.isActive());
        inteira();

        // A failed search also leaves the query closed, so the list is read whole again.
        QVERIFY_THROWS_EXCEPTION(Erro, dm.OpenSQL(dm.SQL_Usuarios, QStringLiteral("select nada from usuarios")));
        QVERIFY(!dm.SQL_Usuarios.isActive());
        inteira();
    }

    void contaVemDaConfiguracao()
    {
        // The account written to the ini before the TDM is made ends up in its parameters, quote
        // included.
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("User_Name"), QStringLiteral("escrevente"));
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), QStringLiteral("x'y"));
        {
            TDM dm;
            QVERIFY(dm.Params.contains(QStringLiteral("User_Name=escrevente")));
            QVERIFY(dm.Params.contains(QStringLiteral("Password=x'y")));
            // The embedded engine takes the account as the user; the tables are granted to all.
            dm.OpenSQL(dm.SQL_Tmp, QStringLiteral("select current_user from rdb$database"));
            QVERIFY(dm.SQL_Tmp.next());
            QCOMPARE(dm.SQL_Tmp.value(0).toString().trimmed(), QStringLiteral("ESCREVENTE"));
            dm.OpenSQL(dm.SQL_Tmp, QStringLiteral("select count(*) from usuarios"));
            QVERIFY(dm.SQL_Tmp.next());
        }
        // Removes the ini so later tests see empty settings again.
        QFile::remove(ArquivoConfiguracao());
    }

    // The rows show the rule DBBeforeConnect follows. The first line named Database, in any case,
    // becomes "Database=" plus TConf.DB exactly as given; the other lines stay as they were; with
    // no such line, one is appended at the end.
    void dbBeforeConnect_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("db");
        QTest::addColumn<QStringList>("depois");
        const QStringList base{QStringLiteral("User_Name=a"), QStringLiteral("Password=b")};
        QTest::newRow("sem linha: acrescenta no fim")
            << base << QStringLiteral("/x/T.fdb") << (base + QStringList{QStringLiteral("Database=/x/T.fdb")});
        QTest::newRow("minúsculas: substitui")
            << QStringList{QStringLiteral("database=velho"), QStringLiteral("DriverID=IB")} << QStringLiteral("srv:/d/T.fdb")
            << QStringList{QStringLiteral("Database=srv:/d/T.fdb"), QStringLiteral("DriverID=IB")};
        // Only the first match is replaced; "Database=dois" is left as it was.
        QTest::newRow("duas linhas: só a primeira")
            << QStringList{QStringLiteral("A=1"), QStringLiteral("DATABASE=um"), QStringLiteral("Database=dois")}
            << QStringLiteral("novo")
            << QStringList{QStringLiteral("A=1"), QStringLiteral("Database=novo"), QStringLiteral("Database=dois")};
        QTest::newRow("valor sem aparar") << QStringList{QStringLiteral("Database=x")} << QStringLiteral("  a b  ")
                                          << QStringList{QStringLiteral("Database=  a b  ")};
        QTest::newRow("vazio") << QStringList{QStringLiteral("Database=x")} << QString()
                               << QStringList{QStringLiteral("Database=")};
        // A longer name or a leading space doesn't match, so both lines stay and a new line is
        // appended.
        QTest::newRow("nome parecido não conta")
            << QStringList{QStringLiteral("DatabaseX=1"), QStringLiteral(" Database=2")} << QStringLiteral("d")
            << QStringList{QStringLiteral("DatabaseX=1"), QStringLiteral(" Database=2"), QStringLiteral("Database=d")};
    }

    void dbBeforeConnect()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, db);
        QFETCH(QStringList, depois);
        TDM dm;
        // Params is set by hand and DBBeforeConnect is called directly, without connecting, so
        // only the rewrite of the list is tested.
        dm.Params = antes;
        TConf.DB = db;
        dm.DBBeforeConnect();
        QCOMPARE(dm.Params, depois);
    }

    void novoValorValeNoProximoConnect()
    {
        TDM dm;
        TConf.DB = m_pasta.filePath(QStringLiteral("nao-existe.fdb"));
        // A failed Conecta leaves the module disconnected. The next Conecta reads TConf.DB again
        // instead of reusing the old value.
        QVERIFY_THROWS_EXCEPTION(Erro, dm.Conecta());
        QVERIFY(!dm.Conectado());
        TConf.DB = m_banco;
        dm.Conecta();
        QVERIFY(dm.Conectado());
    }

    void conexaoFalhaLevantaErro_data()
    {
        QTest::addColumn<QString>("db");
        // Each kind of bad path must make the constructor raise Erro with a non-empty text.
        QTest::newRow("vazio") << QString();
        QTest::newRow("arquivo inexistente") << QStringLiteral("/nao/existe/Tavolin.fdb");
        QTest::newRow("servidor inexistente") << QStringLiteral("127.0.0.1/1:/x/Tavolin.fdb");
    }

    void conexaoFalhaLevantaErro()
    {
        QFETCH(QString, db);
        TConf.DB = db;
        try {
            TDM dm;
            QFAIL("the connection should have failed");
        } catch (const Erro &e) {
            QVERIFY(!e.texto().trimmed().isEmpty());
        }
        // A failed connection only raises: no question is shown and no override cursor is left
        // set.
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void geradorConsecutivo()
    {
        TDM dm;
        // NextGenerator steps the generator by one and returns the new value, while
        // GetLastGenerator only reads it. The name is matched in any case, and SQL_Tmp ends up
        // closed.
        const qint64 a = dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        const qint64 b = dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        QVERIFY(a > 0);
        QCOMPARE(b, a + 1);
        QCOMPARE(dm.GetLastGenerator(QStringLiteral("GEN_RASTRO_ID")), b);
        QCOMPARE(dm.GetLastGenerator(QStringLiteral("gen_rastro_id")), b);
        QVERIFY(!dm.SQL_Tmp.isActive());
    }

    void geradorFalhaDaZero_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("fechada");
        // In every case both reads return 0 instead of raising: a closed connection, an unknown
        // generator, an empty name, or a name carrying extra SQL text.
        QTest::newRow("conexão fechada") << QStringLiteral("GEN_RASTRO_ID") << true;
        QTest::newRow("gerador inexistente") << QStringLiteral("GEN_NAO_EXISTE") << false;
        QTest::newRow("vazio") << QString() << false;
        // The generator must read the same afterwards, so the extra text did not run as a step of
        // 1000.
        QTest::newRow("texto de SQL") << QStringLiteral("GEN_RASTRO_ID, 1000) as GenID from rdb$database --") << false;
    }

    void geradorFalhaDaZero()
    {
        QFETCH(QString, nome);
        QFETCH(bool, fechada);
        TDM dm;
        // Read before any failing call, to show at the end that none of them moved the generator.
        const qint64 antes = dm.GetLastGenerator(QStringLiteral("GEN_RASTRO_ID"));
        if (fechada)
            dm.Desconecta();
        QCOMPARE(dm.NextGenerator(nome), qint64(0));
        QCOMPARE(dm.GetLastGenerator(nome), qint64(0));
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
        if (fechada)
            dm.Conecta();
        QCOMPARE(dm.GetLastGenerator(QStringLiteral("GEN_RASTRO_ID")), antes);
    }

    void geradorComo32Bits()
    {
        TDM dm;
        const qint64 atual = dm.GetLastGenerator(QStringLiteral("GEN_RASTRO_ID"));
        // Restarting at 2147483646 makes the next value 2147483647, the largest 32-bit signed
        // number.
        dm.ExecSQL(QStringLiteral("alter sequence GEN_RASTRO_ID restart with 2147483646"));
        QCOMPARE(dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID")), qint64(2147483647));
        // The next value lies outside 32 bits and is read as a 32-bit signed number.
        QCOMPARE(dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID")), qint64(-2147483647 - 1));
        // Puts the generator back where it was, so later tests keep getting ids above the ones
        // already used.
        dm.ExecSQL(QStringLiteral("alter sequence GEN_RASTRO_ID restart with %1").arg(atual));
        QCOMPARE(dm.GetLastGenerator(QStringLiteral("GEN_RASTRO_ID")), atual);
    }

    void valoresLigadosGuardamOTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("aspas") << QStringLiteral("D'Ávila \"Zé\" ''");
        QTest::newRow("SQL") << QStringLiteral("' or 1=1 --");
        QTest::newRow("acentos") << QStringLiteral("João Conceição");
        QTest::newRow("sinais do Windows-1252") << QStringLiteral("€ “x” – ™ Œ");
        // 30 copies of ç, the longest name accepted, each stored as one byte.
        QTest::newRow("no limite") << QString(30, QChar(0xE7));
    }

    void valoresLigadosGuardamOTexto()
    {
        QFETCH(QString, texto);
        TDM dm;
        const qint64 id = dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        // ExecSQL returns the number of rows affected: 1 for this insert.
        QCOMPARE(dm.ExecSQL(QStringLiteral("insert into usuarios (ID, Nome, Login, Senha) values (?, ?, ?, ?)"),
                            {id, texto, QStringLiteral("L"), QStringLiteral("S")}),
                 1);
        dm.OpenSQL(dm.SQL_Tmp, QStringLiteral("select nome, octet_length(nome), char_length(nome) from usuarios where id = ?"),
                   {id});
        QVERIFY(dm.SQL_Tmp.next());
        QCOMPARE(dm.SQL_Tmp.value(0).toString(), texto);
        // Stored one byte per character: the database's WIN1252.
        QCOMPARE(dm.SQL_Tmp.value(1).toInt(), dm.SQL_Tmp.value(2).toInt());
        // Every character in these rows is one UTF-16 unit, so the QString size equals the stored
        // character count.
        QCOMPARE(dm.SQL_Tmp.value(2).toInt(), int(texto.size()));
        // Removes the row so the shared database keeps its user count.
        dm.ExecSQL(QStringLiteral("delete from usuarios where id = ?"), {id});
    }

    void textoLongoDemaisEhRecusado()
    {
        TDM dm;
        // 31 characters is one over the name's limit. The failure must also not leave an override
        // cursor set.
        QVERIFY_THROWS_EXCEPTION(Erro, dm.ExecSQL(QStringLiteral("insert into usuarios (ID, Nome) values (?, ?)"),
                                                  {dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID")), QString(31, QLatin1Char('a'))}));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void caractereForaDoWin1252TemMensagemClara_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("caractere");
        QTest::newRow("polonês") << QStringLiteral("Łukasz") << QStringLiteral("Ł");
        QTest::newRow("chinês no meio") << QStringLiteral("Ana 中 Maria") << QStringLiteral("中");
        QTest::newRow("emoji") << QStringLiteral("ok \U0001F600") << QStringLiteral("\U0001F600");
    }

    void caractereForaDoWin1252TemMensagemClara()
    {
        QFETCH(QString, texto);
        QFETCH(QString, caractere);
        // CaractereForaWin1252 returns the first character with no Windows-1252 byte, whole even
        // when it is a surrogate pair, as with the emoji.
        QCOMPARE(CaractereForaWin1252(texto), caractere);
        TDM dm;
        // Counted before the refused insert, to show afterwards that nothing was written.
        const qint64 antes = [&] {
            dm.OpenSQL(dm.SQL_Tmp, QStringLiteral("select count(*) from usuarios"));
            dm.SQL_Tmp.next();
            return dm.SQL_Tmp.value(0).toLongLong();
        }();
        try {
            dm.ExecSQL(QStringLiteral("insert into usuarios (ID, Nome) values (?, ?)"),
                       {dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID")), texto});
            QFAIL("the insert should have been refused");
        } catch (const Erro &e) {
            // The error names the offending character instead of giving the engine's
            // transliteration text.
            QCOMPARE(e.texto(), QStringLiteral("O caractere \"%1\" não pode ser usado: o banco de dados só aceita as "
                                               "letras e sinais do Windows-1252. Troque-o e tente de novo.")
                                    .arg(caractere));
        }
        dm.OpenSQL(dm.SQL_Tmp, QStringLiteral("select count(*) from usuarios"));
        QVERIFY(dm.SQL_Tmp.next());
        QCOMPARE(dm.SQL_Tmp.value(0).toLongLong(), antes);
    }

    void textoDoErroSemTransliteracaoFicaComoVeio()
    {
        // TextoErroBanco only rewrites a transliteration message. Any other message comes back
        // unchanged, even when a bound value lies outside Windows-1252.
        QCOMPARE(TextoErroBanco(QStringLiteral("violation of PRIMARY KEY"), {QStringLiteral("中")}),
                 QStringLiteral("violation of PRIMARY KEY"));
        QVERIFY(TextoErroBanco(QStringLiteral("Cannot transliterate character between character sets"), {1})
                    .contains(QStringLiteral("Windows-1252")));
        // €, ‰ and ÿ all have Windows-1252 bytes, so nothing is reported.
        QVERIFY(CaractereForaWin1252(QStringLiteral("João € ‰ ÿ")).isEmpty());
    }

    void execSQLConfirmaSozinho()
    {
        TDM dm;
        const qint64 id = dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        dm.ExecSQL(QStringLiteral("insert into rastro (ID, Selo, Aleatorio, Usuario, Ato, TP_Custas, Livro, Folha, Termo) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, QStringLiteral("XBCD12345"), QStringLiteral("ABC"), QStringLiteral("ESCREVENTE"), 0,
                    QStringLiteral("CC"), QStringLiteral("12"), QStringLiteral("034V"), 5});
        // Another program sees the row at once: it was committed by itself.
        QCOMPARE(LeOutraConexao(QStringLiteral("select selo from rastro where id = %1").arg(id)).toString(),
                 QStringLiteral("XBCD12345"));
        // The moment of the act is filled in by the database.
        QVERIFY(LeOutraConexao(QStringLiteral("select data_hora from rastro where id = %1").arg(id)).toDateTime().isValid());
    }

    // Reads fetch their rows and end their transaction: nothing stays open while the program idles
    // (an open one holds back the server's garbage collection and blocks an alter table).
    void leiturasNaoDeixamTransacaoAberta()
    {
        // CarregaAtos works through the global DM, so the test creates it.
        DM = new TDM();
        DM->AbreUsuarios();
        QComboBox cb;
        CarregaAtos(&cb);
        DM->NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        QCOMPARE(TransacoesAbertas(*DM), 0);
        // The rows are all there after the transaction ended, and can be walked again.
        QCOMPARE(cb.count(), 3);
        int linhas = 0;
        // The rows can still be walked, and walked again from first, after the transaction ended,
        // so they are held on the client.
        while (DM->SQL_Usuarios.next())
            ++linhas;
        QVERIFY(linhas >= 1);
        QVERIFY(DM->SQL_Usuarios.first());
        QVERIFY(!DM->SQL_Usuarios.value(QStringLiteral("LOGIN")).toString().isEmpty());
        delete DM;
    }

    // A commit the database refuses is an error and leaves nothing behind, and no transaction open.
    void commitRecusadoEhErro_data()
    {
        // Both write paths meet the commit trigger: ExecSQL on usuarios and InsereRastro on
        // rastro, each with 'RECUSA' in the column the trigger checks.
        QTest::addColumn<bool>("ato");
        QTest::newRow("usuário (ExecSQL)") << false;
        QTest::newRow("ato (InsereRastro)") << true;
    }

    void commitRecusadoEhErro()
    {
        QFETCH(bool, ato);
        TDM dm;
        const QString contagem = ato ? QStringLiteral("select count(*) from rastro") : QStringLiteral("select count(*) from usuarios");
        // Counted from a second connection, which sees only committed rows.
        const int antes = LeOutraConexao(contagem).toInt();
        try {
            if (ato)
                dm.InsereRastro(Ato(QStringLiteral("RECUSA")));
            else
                dm.ExecSQL(QStringLiteral("insert into usuarios (ID, Nome, Login, Senha) values (?, ?, ?, ?)"),
                           {dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID")), QStringLiteral("RECUSA"), QStringLiteral("R"),
                            QStringLiteral("S")});
            QFAIL("the refused commit should have raised");
        } catch (const Erro &e) {
            QVERIFY2(e.texto().contains(QStringLiteral("commit recusado")), qPrintable(e.texto()));
        }
        // The count is unchanged, so the refused transaction was rolled back.
        QCOMPARE(LeOutraConexao(contagem).toInt(), antes);
        QCOMPARE(TransacoesAbertas(dm), 0);
        // The connection goes on working.
        if (ato)
            QVERIFY(dm.InsereRastro(Ato(QStringLiteral("12"))) > 0);
        else
            QCOMPARE(dm.ExecSQL(QStringLiteral("insert into usuarios (ID, Nome, Login, Senha) values (?, ?, ?, ?)"),
                                {dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID")), QStringLiteral("Aceito"),
                                 QStringLiteral("A"), QStringLiteral("S")}),
                     1);
        // Exactly one new row: the accepted one.
        QCOMPARE(LeOutraConexao(contagem).toInt(), antes + 1);
    }

    // The act's number is drawn inside its insert: the row carries it and the generator is there.
    void insereRastroSorteiaONumero()
    {
        TDM dm;
        const qint64 antes = dm.GetLastGenerator(QStringLiteral("GEN_RASTRO_ID"));
        const qint32 a = dm.InsereRastro(Ato(QStringLiteral("L'1"), QStringLiteral("João Conceição")));
        const qint32 b = dm.InsereRastro(Ato(QStringLiteral("L2")));
        // The first number is the generator's old value plus one, and the generator ends at the
        // second number.
        QCOMPARE(qint64(a), antes + 1);
        QCOMPARE(b, a + 1);
        QCOMPARE(dm.GetLastGenerator(QStringLiteral("GEN_RASTRO_ID")), qint64(b));
        // The accented user and the livro with an apostrophe come back unchanged.
        QCOMPARE(LeOutraConexao(QStringLiteral("select usuario from rastro where id = %1").arg(a)).toString(),
                 QStringLiteral("João Conceição"));
        QCOMPARE(LeOutraConexao(QStringLiteral("select livro from rastro where id = %1").arg(a)).toString(), QStringLiteral("L'1"));
        QCOMPARE(TransacoesAbertas(dm), 0);
    }

    // The commit went through and its answer was lost with the connection: after reconnecting,
    // the row is found by its number and not written a second time.
    void respostaDoCommitPerdidaNaoGravaDuasVezes()
    {
        TDM dm;
        const int antes = LeOutraConexao(QStringLiteral("select count(*) from rastro where livro = 'PERDIDA'")).toInt();
        // The next commit goes through, but its answer is lost.
        fb::PerdeRespostaDoProximoCommit();
        const qint32 id = dm.InsereRastro(Ato(QStringLiteral("PERDIDA")));
        // Exactly one new row, even though the insert's outcome had to be settled after
        // reconnecting.
        QCOMPARE(LeOutraConexao(QStringLiteral("select count(*) from rastro where livro = 'PERDIDA'")).toInt(), antes + 1);
        QCOMPARE(LeOutraConexao(QStringLiteral("select livro from rastro where id = %1").arg(id)).toString(),
                 QStringLiteral("PERDIDA"));
        QVERIFY(dm.Conectado());
    }

    // A change whose commit answer was lost is not run again (it could have been done): the
    // clerk is told to look.
    void respostaPerdidaDeUmaAlteracaoAvisa()
    {
        TDM dm;
        const qint64 id = dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        fb::PerdeRespostaDoProximoCommit();
        try {
            dm.ExecSQL(QStringLiteral("insert into usuarios (ID, Nome, Login, Senha) values (?, ?, ?, ?)"),
                       {id, QStringLiteral("Talvez"), QStringLiteral("T"), QStringLiteral("S")});
            QFAIL("a lost answer should have been reported");
        } catch (const Erro &e) {
            QVERIFY2(e.texto().contains(QStringLiteral("confira")), qPrintable(e.texto()));
        }
        // The row exists: the commit did happen, and ExecSQL still raised because it could not
        // know that.
        QCOMPARE(LeOutraConexao(QStringLiteral("select count(*) from usuarios where id = %1").arg(id)).toInt(), 1);
        QVERIFY(dm.Conectado());
    }

    void openSQLFalhaDeixaAConsultaFechada()
    {
        TDM dm;
        QVERIFY(dm.SQL_Atos.isActive() == false);
        dm.OpenSQL(dm.SQL_Atos, QStringLiteral("select * from atos"));
        QVERIFY(dm.SQL_Atos.isActive());
        try {
            dm.OpenSQL(dm.SQL_Atos, QStringLiteral("select * from tabela_que_nao_existe"));
            QFAIL("OpenSQL should have raised");
        } catch (const Erro &e) {
            QVERIFY2(e.texto().contains(QStringLiteral("TABELA_QUE_NAO_EXISTE"), Qt::CaseInsensitive), qPrintable(e.texto()));
        }
        // A failed OpenSQL closes the query it was given, even one that was open with rows from
        // before.
        QVERIFY(!dm.SQL_Atos.isActive());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void reabreRepeteComandoEValores()
    {
        TDM dm;
        dm.OpenSQL(dm.SQL_Usuarios, QStringLiteral("select nome from usuarios where login = ?"), {QStringLiteral("ADMIN")});
        const qint64 id = dm.NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        dm.ExecSQL(QStringLiteral("insert into usuarios (ID, Nome, Login, Senha) values (?, ?, ?, ?)"),
                   {id, QStringLiteral("Outro"), QStringLiteral("ADMIN"), QStringLiteral("x")});
        // Reabre runs the last statement again with its bound login, so the second ADMIN row added
        // since then appears: 2 rows.
        dm.Reabre(dm.SQL_Usuarios);
        int linhas = 0;
        while (dm.SQL_Usuarios.next())
            ++linhas;
        QCOMPARE(linhas, 2);
        // Removes the extra ADMIN row, so later reads of the list are not changed by this test.
        dm.ExecSQL(QStringLiteral("delete from usuarios where id = ?"), {id});
    }

    void reconectaCriaConsultasNovas()
    {
        TDM dm;
        dm.Desconecta();
        QVERIFY(!dm.Conectado());
        // While disconnected, OpenSQL raises. After Conecta the same SQL_Tmp member works again on
        // the new connection.
        QVERIFY_THROWS_EXCEPTION(Erro, dm.OpenSQL(dm.SQL_Tmp, QStringLiteral("select 1 from rdb$database")));
        dm.Conecta();
        dm.OpenSQL(dm.SQL_Tmp, QStringLiteral("select 1 from rdb$database"));
        QVERIFY(dm.SQL_Tmp.next());
    }

    void carregaAtos()
    {
        DM = new TDM();
        QComboBox cb;
        cb.addItem(QStringLiteral("antigo"));
        // The old item is cleared, the acts are added in order, and the first one is selected.
        CarregaAtos(&cb);
        QCOMPARE(cb.count(), 3);
        QCOMPARE(cb.itemText(0), QStringLiteral("Escritura"));
        QCOMPARE(cb.itemText(1), QStringLiteral("Procuração"));
        QCOMPARE(cb.itemText(2), QStringLiteral("Testamento"));
        QCOMPARE(cb.currentIndex(), 0);
        delete DM;
        // Deleting the TDM also clears the global pointer.
        QVERIFY(DM == nullptr);
    }

    void carregaAtosSemLinhasOuComErro()
    {
        const QString outro = BancoTeste::Cria();
        QVERIFY2(!outro.isEmpty(), qPrintable(BancoTeste::UltimoErro()));
        DM = new TDM();
        DM->ExecSQL(QStringLiteral("delete from atos"));
        QComboBox cb;
        cb.addItem(QStringLiteral("antigo"));
        CarregaAtos(&cb);
        // With no acts left the combo box is emptied and nothing is selected (index -1).
        QCOMPARE(cb.count(), 0);
        QCOMPARE(cb.currentIndex(), -1);
        DM->Desconecta();
        cb.addItem(QStringLiteral("antigo"));
        // On a closed connection CarregaAtos raises, and the combo box is still left empty.
        QVERIFY_THROWS_EXCEPTION(Erro, CarregaAtos(&cb));
        QCOMPARE(cb.count(), 0);
        delete DM;
    }
};

QTEST_MAIN(TesteDM)
#include "TesteDM.moc"
