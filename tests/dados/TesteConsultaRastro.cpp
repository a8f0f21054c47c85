// The seal history's search over RASTRO: each filter alone and combined, newest first, the row
// limit, Windows-1252 text, and the indexes the server reads for each form of the search. Built
// twice: on a fresh embedded database, and (TAVOLIN_CONSULTA_SERVIDOR) through the Firebird server
// on 127.0.0.1 started by scripts/services/firebird.sh.
#include "apoio/BancoTeste.h"
#include "apoio/ServicoTeste.h"

#include "config/Configuracao.h"
#include "dados/ConsultaRastro.h"
#include "dados/CriaBanco.h"
#include "dados/uDM.h"
#include "plataforma/Erro.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using Ids = QList<qint64>;
// Registers FiltroRastro with Qt's meta-type system, which QTest::addColumn and QFETCH need to
// carry it through the data tables below.
Q_DECLARE_METATYPE(FiltroRastro)

namespace {

// Fills the fields in the order selo, livro, folha, usuário, de, até. Any argument left out stays
// empty or a null QDate, and the rows below use that to switch a filter off: Filtro() alone
// returns all six acts.
FiltroRastro Filtro(const QString &selo = {}, const QString &livro = {}, const QString &folha = {},
                    const QString &usuario = {}, QDate de = {}, QDate ate = {})
{
    return {selo, livro, folha, usuario, de, ate};
}

// Fixes the year so that the seeded moments and the filter dates always fall in the same year;
// Dia(2, 1) is the first of February.
QDate Dia(int mes, int dia) { return QDate(2026, mes, dia); }

}  // namespace

class TesteConsultaRastro : public QObject {
    Q_OBJECT

private:
    // The folder holds both the configuration file and the database, and is removed along with the
    // test object.
    QTemporaryDir m_pasta{QStringLiteral("/tmp/tavolin-consulta-XXXXXX")};

    // Only checks that something accepts a TCP connection on port 3050 within 2000 ms; it says
    // nothing about logging in.
    static bool ServidorResponde()
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
        return s.waitForConnected(2000);
    }

    // Keeps the rows in the order the search returned them, so comparing against Ids checks the
    // order as well as which rows came back.
    static Ids IdsDe(const ResultadoConsulta &r)
    {
        Ids ids;
        for (const AtoRegistrado &a : r.atos)
            ids << a.id;
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        // This must come before any GravaValorConfiguracao call, so that the credentials below go
        // to this test's own file.
        DefineArquivoConfiguracao(m_pasta.filePath(QStringLiteral("Tavolin.ini")));
#ifdef TAVOLIN_CONSULTA_SERVIDOR
        EXIGE_SERVICO(ServidorResponde(), "no Firebird server on 127.0.0.1:3050 (scripts/services/firebird.sh start)");
        // The server runs as its own user and creates the file itself.
        QVERIFY(QFile::setPermissions(m_pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                          | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                          | QFileDevice::ExeOther));
        // The password comes from TAVOLIN_DB_SENHA, with a built-in fallback when it is unset. The
        // same value goes both into the configuration and into the creation options.
        const QString senha = qEnvironmentVariable("TAVOLIN_DB_SENHA", QStringLiteral("pivotlamp"));
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("User_Name"), QStringLiteral("sysdba"));
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), senha);
        OpcoesCriaBanco o;
        o.banco = QStringLiteral("127.0.0.1:") + m_pasta.filePath(QStringLiteral("Tavolin.fdb"));
        o.usuarioDb = QStringLiteral("sysdba");
        o.senhaDb = senha;
        try {
            CriaBanco(o);
            TConf.DB = o.banco;
            DM = new TDM();
        } catch (const Erro &e) {
            QFAIL(qPrintable(e.texto()));
        }
#else
        // On failure, the message reported is BancoTeste's last error text.
        QVERIFY2(BancoTeste::Conecta(), qPrintable(BancoTeste::UltimoErro()));
#endif
        // Six acts as the program records them, at moments of the test's choosing; acts 4 and 5
        // share their moment, act 6 falls on the first moment of February.
        struct Linha {
            int id;
            const char *selo, *aleatorio;
            QString usuario;
            int ato;
            const char *custas;
            QString livro;
            const char *folha;
            int termo;
            // Act 3 carries 250 ms so that colunasDaLinha can check the milliseconds survive the
            // round trip.
            QDateTime momento;
        };
        // Newest first, the acts run 6, 5, 4, 3, 2, 1. Acts 4 and 5 share 12:00 on January 12, and
        // every expected list below puts 5 before 4.
        const Linha linhas[] = {
            {1, "XBCD00001", "AAA", QStringLiteral("ANA"), 0, "CC", QStringLiteral("12"), "34", 1, {Dia(1, 10), QTime(9, 0)}},
            {2, "XBCD00002", "AAB", QStringLiteral("ANA"), 1, "JG", QStringLiteral("12"), "35", 2, {Dia(1, 10), QTime(10, 0)}},
            {3, "XBCD00003", "AAC", QStringLiteral("JOÃO"), 2, "CC", QStringLiteral("AÇÃO"), "1", 3, {Dia(1, 11), QTime(8, 0, 5, 250)}},
            {4, "XBCE00004", "AAD", QStringLiteral("JOÃO"), 0, "SC", QStringLiteral("12"), "34", 4, {Dia(1, 12), QTime(12, 0)}},
            {5, "XBCE00005", "AAE", QStringLiteral("ANA"), 0, "NH", QStringLiteral("7"), "1V", 5, {Dia(1, 12), QTime(12, 0)}},
            {6, "XBCF00006", "AAF", QStringLiteral("MARIA"), 1, "CC", QStringLiteral("AÇÃO"), "2", 6, {Dia(2, 1), QTime(0, 0)}},
        };
        // Every text column takes the same ValorTexto() placeholder, while the integer and moment
        // columns take a plain "?". The values are bound in column order.
        for (const Linha &l : linhas)
            DM->ExecSQL(QStringLiteral("insert into RASTRO (ID, SELO, ALEATORIO, USUARIO, ATO, TP_CUSTAS, LIVRO, FOLHA, TERMO, "
                                       "DATA_HORA) values (?, %1, %1, %1, ?, %1, %1, %1, ?, ?)")
                            .arg(ValorTexto()),
                        {l.id, QLatin1String(l.selo), QLatin1String(l.aleatorio), l.usuario, l.ato, QLatin1String(l.custas),
                         l.livro, QLatin1String(l.folha), l.termo, l.momento});
    }

    void cleanupTestCase()
    {
        delete DM;
        DM = nullptr;
    }

    void filtros_data()
    {
        QTest::addColumn<FiltroRastro>("filtro");
        QTest::addColumn<int>("limite");
        QTest::addColumn<Ids>("esperados");
        QTest::addColumn<bool>("haMais");
        const QString ana = QStringLiteral("ANA"), joao = QStringLiteral("JOÃO");
        // With the limit of 200 above the row count, haMais stays false.
        QTest::newRow("nenhum filtro") << Filtro() << 200 << Ids{6, 5, 4, 3, 2, 1} << false;
        // The stored seal XBCD00002 is matched from its hyphenated form XBCD-00002.
        QTest::newRow("selo na forma de exibição") << Filtro(QStringLiteral("XBCD-00002")) << 200 << Ids{2} << false;
        // Lower case plus the matching code "aab" still finds act 2, but a different code (next
        // row) finds nothing. The code after the space therefore has to agree with ALEATORIO.
        QTest::newRow("selo com o código, minúsculas") << Filtro(QStringLiteral("xbcd-00002 aab")) << 200 << Ids{2} << false;
        QTest::newRow("selo com outro código") << Filtro(QStringLiteral("XBCD00002 ZZZ")) << 200 << Ids{} << false;
        // "XBCE" matches seals 4 and 5 as a prefix.
        QTest::newRow("início do selo") << Filtro(QStringLiteral("XBCE")) << 200 << Ids{5, 4} << false;
        QTest::newRow("livro") << Filtro({}, QStringLiteral("12")) << 200 << Ids{4, 2, 1} << false;
        QTest::newRow("livro e folha") << Filtro({}, QStringLiteral("12"), QStringLiteral("34")) << 200 << Ids{4, 1} << false;
        QTest::newRow("folha") << Filtro({}, {}, QStringLiteral("34")) << 200 << Ids{4, 1} << false;
        QTest::newRow("livro com acentos") << Filtro({}, QStringLiteral("AÇÃO")) << 200 << Ids{6, 3} << false;
        QTest::newRow("usuário") << Filtro({}, {}, {}, ana) << 200 << Ids{5, 2, 1} << false;
        QTest::newRow("usuário com acento") << Filtro({}, {}, {}, joao) << 200 << Ids{4, 3} << false;
        QTest::newRow("a partir de um dia") << Filtro({}, {}, {}, {}, Dia(1, 11)) << 200 << Ids{6, 5, 4, 3} << false;
        // Act 3, at 08:00:05 on the 11th, is included. An end date therefore covers that whole
        // day, not just its first instant.
        QTest::newRow("até um dia, inteiro") << Filtro({}, {}, {}, {}, {}, Dia(1, 11)) << 200 << Ids{3, 2, 1} << false;
        // Act 6, at exactly midnight on February 1, is left out when the end date is January 31.
        QTest::newRow("até a véspera de fevereiro") << Filtro({}, {}, {}, {}, {}, Dia(1, 31)) << 200 << Ids{5, 4, 3, 2, 1} << false;
        QTest::newRow("primeiro dia de fevereiro") << Filtro({}, {}, {}, {}, Dia(2, 1), Dia(2, 1)) << 200 << Ids{6} << false;
        QTest::newRow("período") << Filtro({}, {}, {}, {}, Dia(1, 12), Dia(1, 31)) << 200 << Ids{5, 4} << false;
        // When de comes after até, the search returns nothing rather than swapping the two dates.
        QTest::newRow("período invertido") << Filtro({}, {}, {}, {}, Dia(1, 31), Dia(1, 1)) << 200 << Ids{} << false;
        QTest::newRow("usuário e data") << Filtro({}, {}, {}, ana, Dia(1, 11)) << 200 << Ids{5} << false;
        QTest::newRow("livro e usuário") << Filtro({}, QStringLiteral("12"), {}, joao) << 200 << Ids{4} << false;
        QTest::newRow("selo, livro e dia")
            << Filtro(QStringLiteral("XBCD"), QStringLiteral("12"), {}, {}, Dia(1, 10), Dia(1, 10)) << 200 << Ids{2, 1} << false;
        // Leading and trailing blanks are ignored in both the seal and the user.
        QTest::newRow("brancos em volta") << Filtro(QStringLiteral(" XBCE "), {}, {}, QStringLiteral(" ANA ")) << 200 << Ids{5} << false;
        QTest::newRow("usuário sem atos") << Filtro({}, {}, {}, QStringLiteral("Ninguém")) << 200 << Ids{} << false;
        QTest::newRow("livro sem atos") << Filtro({}, QStringLiteral("99")) << 200 << Ids{} << false;
        // A limit of 3 returns 6, 5, 4, and haMais is true because three more rows match. With a
        // limit of exactly 6 (next row), haMais is false, so haMais signals only rows beyond the
        // limit.
        QTest::newRow("limite, sem filtro") << Filtro() << 3 << Ids{6, 5, 4} << true;
        QTest::newRow("limite exato") << Filtro() << 6 << Ids{6, 5, 4, 3, 2, 1} << false;
        QTest::newRow("limite, livro") << Filtro({}, QStringLiteral("12")) << 2 << Ids{4, 2} << true;
        QTest::newRow("limite, usuário") << Filtro({}, {}, {}, ana) << 1 << Ids{5} << true;
        // Acts 1 to 5 fall in January; the limit of 4 keeps the newest four, 5, 4, 3 and 2, and
        // reports more.
        QTest::newRow("limite, período") << Filtro({}, {}, {}, {}, Dia(1, 1), Dia(1, 31)) << 4 << Ids{5, 4, 3, 2} << true;
    }
    void filtros()
    {
        QFETCH(FiltroRastro, filtro);
        QFETCH(int, limite);
        QFETCH(Ids, esperados);
        QFETCH(bool, haMais);
        const ResultadoConsulta r = DM->ConsultaRastro(filtro, limite);
        QCOMPARE(IdsDe(r), esperados);
        QCOMPARE(r.haMais, haMais);
    }

    // Every column of a row as it was recorded, accents and the moment's milliseconds included.
    void colunasDaLinha()
    {
        const ResultadoConsulta r = DM->ConsultaRastro(Filtro(QStringLiteral("XBCD00003")), 10);
        QCOMPARE(r.atos.size(), 1);
        const AtoRegistrado &a = r.atos.first();
        QCOMPARE(a.id, 3);
        QCOMPARE(a.selo, QStringLiteral("XBCD00003"));
        QCOMPARE(a.aleatorio, QStringLiteral("AAC"));
        // SeloBruto joins the seal and the code with a single space.
        QCOMPARE(a.SeloBruto(), QStringLiteral("XBCD00003 AAC"));
        QCOMPARE(a.usuario, QStringLiteral("JOÃO"));
        QCOMPARE(a.ato, 2);
        QCOMPARE(a.custas, QStringLiteral("CC"));
        QCOMPARE(a.livro, QStringLiteral("AÇÃO"));
        QCOMPARE(a.folha, QStringLiteral("1"));
        QCOMPARE(a.termo, 3);
        QCOMPARE(a.dataHora.date(), Dia(1, 11));
        QCOMPARE(a.dataHora.time(), QTime(8, 0, 5, 250));
    }

    // Outside text is a bound value: a quote or SQL in a field finds nothing and breaks nothing.
    void textoDoEscreventeNaoMudaOComando()
    {
        // The quote-laden book value matches no row, so it was compared as plain text.
        const ResultadoConsulta r = DM->ConsultaRastro(Filtro({}, QStringLiteral("12' or '1'='1")), 10);
        QVERIFY(r.atos.isEmpty());
        const ComandoConsulta c = MontaConsultaRastro(Filtro({}, QStringLiteral("12' or '1'='1")), 10);
        // The assembled SQL does not contain the typed text, which shows the value travels as a
        // bound parameter.
        QVERIFY(!c.sql.contains(QStringLiteral("'1'")));
        // All six rows are still there after the attempt.
        QCOMPARE(DM->ConsultaRastro(Filtro(), 10).atos.size(), 6);
    }

    // A character the database cannot hold: the clerk's message, not a crash.
    void caractereForaDoWin1252()
    {
        try {
            // "Ő" has no Windows-1252 code. The search must throw an Erro whose text names the
            // encoding, instead of returning rows.
            DM->ConsultaRastro(Filtro({}, {}, {}, QStringLiteral("Ő")), 10);
            QFAIL("the search should have been refused");
        } catch (const Erro &e) {
            QVERIFY2(e.texto().contains(QStringLiteral("Windows-1252")), qPrintable(e.texto()));
        }
    }

    // Each form of the search reads its index; none reads the whole table.
    void planos_data()
    {
        // In a Firebird plan, "ORDER ix" means rows are read by walking that index in sort order,
        // and "INDEX (ix)" means the index is used for lookup.
        QTest::addColumn<FiltroRastro>("filtro");
        QTest::addColumn<QString>("indice");
        QTest::newRow("sem filtro") << Filtro() << QStringLiteral("ORDER IX_RASTRO_DATA_HORA");
        QTest::newRow("selo") << Filtro(QStringLiteral("XBCD00002")) << QStringLiteral("INDEX (IX_RASTRO_SELO)");
        // Even with a period added, the seal's index is the one expected.
        QTest::newRow("selo e período") << Filtro(QStringLiteral("XBCD00002"), {}, {}, {}, Dia(1, 1), Dia(1, 31))
                                        << QStringLiteral("INDEX (IX_RASTRO_SELO)");
        QTest::newRow("livro e folha") << Filtro({}, QStringLiteral("12"), QStringLiteral("34"))
                                       << QStringLiteral("INDEX (IX_RASTRO_LIVRO_FOLHA)");
        QTest::newRow("livro") << Filtro({}, QStringLiteral("12")) << QStringLiteral("INDEX (IX_RASTRO_LIVRO_FOLHA)");
        QTest::newRow("período") << Filtro({}, {}, {}, {}, Dia(1, 1), Dia(1, 31)) << QStringLiteral("ORDER IX_RASTRO_DATA_HORA");
        // With a user filter, the user index is walked in order rather than the date index,
        // including when a period is added.
        QTest::newRow("usuário") << Filtro({}, {}, {}, QStringLiteral("ANA")) << QStringLiteral("ORDER IX_RASTRO_USUARIO");
        QTest::newRow("usuário e período") << Filtro({}, {}, {}, QStringLiteral("ANA"), Dia(1, 1), Dia(1, 31))
                                           << QStringLiteral("ORDER IX_RASTRO_USUARIO");
    }
    void planos()
    {
        QFETCH(FiltroRastro, filtro);
        QFETCH(QString, indice);
        // NATURAL in a plan marks a full table scan, which is what the second check rules out for
        // each form.
        const QString plano = DM->PlanoConsultaRastro(filtro, 200);
        QVERIFY2(plano.contains(indice), qPrintable(plano));
        QVERIFY2(!plano.contains(QStringLiteral("NATURAL")), qPrintable(plano));
    }
};

QTEST_MAIN(TesteConsultaRastro)
#include "TesteConsultaRastro.moc"
