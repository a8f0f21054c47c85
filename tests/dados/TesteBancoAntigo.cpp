// Databases made by the original program: default character set NONE holding Windows-1252 bytes
// (it connected as WIN1252), narrow or blank-padded password columns, users with repeated ids 0,
// plain passwords, no RASTRO.DATA_HORA. Read and written with accents, logins, the registry's
// message, and the upgrade of tavolin-criabanco.
#include "config/Configuracao.h"
#include "dados/Atos.h"
#include "dados/ConsultaRastro.h"
#include "dados/CriaBanco.h"
#include "dados/SenhaHash.h"
#include "dados/uCadUsu.h"
#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "plataforma/Erro.h"
#include "ui/CaixaMensagem.h"
#include "ui/uDispMsg.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <ibase.h>
#include <string>

namespace {

bool Falhou(const ISC_STATUS *s) { return s[0] == 1 && s[1] != 0; }

QString Texto(const ISC_STATUS *status)
{
    QStringList l;
    const ISC_STATUS *p = status;
    char b[1024];
    while (fb_interpret(b, sizeof b, &p) > 0)
        l << QString::fromLocal8Bit(b);
    return l.join(QLatin1Char('\n'));
}

// Runs statements given as Windows-1252 bytes over a WIN1252 connection, as the original
// program did; `cria` creates the database first, with no default character set (NONE).
QString RodaWin1252(const QString &banco, const QList<QByteArray> &comandos, bool cria)
{
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    dpb += static_cast<char>(isc_dpb_lc_ctype);
    dpb += static_cast<char>(7);
    dpb += "WIN1252";
    if (cria) {
        dpb += static_cast<char>(isc_dpb_sql_dialect);
        dpb += static_cast<char>(1);
        dpb += static_cast<char>(3);
    }
    const QByteArray caminho = banco.toLocal8Bit();
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    if (cria)
        isc_create_database(st, 0, caminho.constData(), &db, static_cast<short>(dpb.size()), dpb.data(), 0);
    else
        isc_attach_database(st, 0, caminho.constData(), &db, static_cast<short>(dpb.size()), dpb.data());
    if (Falhou(st))
        return Texto(st);
    QString erro;
    for (const QByteArray &sql : comandos) {
        isc_tr_handle tr = 0;
        isc_start_transaction(st, &tr, 1, &db, 0, nullptr);
        if (!Falhou(st))
            isc_dsql_execute_immediate(st, &db, &tr, 0, sql.constData(), 3, nullptr);
        if (Falhou(st)) {
            erro = Texto(st) + QStringLiteral("\n") + QString::fromLatin1(sql);
            isc_rollback_transaction(st, &tr);
            break;
        }
        isc_commit_transaction(st, &tr);
        if (Falhou(st)) {
            erro = Texto(st);
            break;
        }
    }
    isc_detach_database(st, &db);
    return erro;
}

QByteArray W(const QString &s) { return s.toLatin1(); }  // the test's texts are all in Latin-1

}  // namespace

class TesteBancoAntigo : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_pasta;
    int m_numero = 0;

    // An old database: `senha` is the SENHA column's type; `senhaJoao` what JOAO's row holds.
    QString CriaAntigo(const QString &senha, const QString &senhaJoao)
    {
        const QString banco = m_pasta.filePath(QStringLiteral("antigo%1.fdb").arg(++m_numero));
        const QString erro = RodaWin1252(
            banco,
            {"CREATE GENERATOR GEN_RASTRO_ID",
             W(QStringLiteral("CREATE TABLE USUARIOS (ID INTEGER, NOME VARCHAR(30), LOGIN VARCHAR(10), SENHA %1)").arg(senha)),
             "CREATE TABLE RASTRO (ID INTEGER NOT NULL PRIMARY KEY, SELO VARCHAR(9), ALEATORIO VARCHAR(3), USUARIO VARCHAR(30), "
             "ATO INTEGER, TP_CUSTAS VARCHAR(2), LIVRO VARCHAR(10), FOLHA VARCHAR(4), TERMO INTEGER)",
             "CREATE TABLE ATOS (ID INTEGER, DESCRICAO VARCHAR(60))",
             W(QStringLiteral("INSERT INTO ATOS VALUES (1, 'Escritura')")),
             W(QStringLiteral("INSERT INTO ATOS VALUES (2, 'Procuração')")),
             W(QStringLiteral("INSERT INTO ATOS VALUES (3, 'Testamento')")),
             W(QStringLiteral("INSERT INTO USUARIOS VALUES (0, 'João Conceição', 'JOAO', '%1')").arg(senhaJoao)),
             W(QStringLiteral("INSERT INTO USUARIOS VALUES (0, 'Maria', 'MARIA', 'OUTRA')"))},
            true);
        if (!erro.isEmpty())
            qWarning("%s", qPrintable(erro));
        return erro.isEmpty() ? banco : QString();
    }

    static QVariant Le(const QString &sql, const QVariantList &valores = {})
    {
        DM->OpenSQL(DM->SQL_Tmp, sql, valores);
        const QVariant v = DM->SQL_Tmp.next() ? DM->SQL_Tmp.value(0) : QVariant();
        DM->SQL_Tmp.finish();
        return v;
    }

    void Conecta(const QString &banco)
    {
        delete DM;
        TConf.DB = banco;
        DM = new TDM();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        DefineArquivoConfiguracao(m_pasta.filePath(QStringLiteral("Tavolin.ini")));
        DispMsgTeste::Ativa();
        CaixaMensagemTeste::Ativa();
    }

    void init()
    {
        DispMsgTeste::LimpaPerguntas();
        CaixaMensagemTeste::Limpa();
    }

    void cleanupTestCase()
    {
        delete DM;
        DispMsgTeste::Desativa();
        CaixaMensagemTeste::Desativa();
    }

    // Accents read and written as Windows-1252 bytes, as the original's WIN1252 connection did.
    void textoComAcentosNosDoisSentidos()
    {
        const QString banco = CriaAntigo(QStringLiteral("VARCHAR(10)"), QStringLiteral("SENHA"));
        QVERIFY(!banco.isEmpty());
        Conecta(banco);
        QCOMPARE(Le(QStringLiteral("select rdb$character_set_name from rdb$database")).toString().trimmed(), QStringLiteral("NONE"));
        QComboBox cb;
        CarregaAtos(&cb);
        QCOMPARE(cb.itemText(1), QStringLiteral("Procuração"));
        DM->AbreUsuarios();
        QVERIFY(DM->SQL_Usuarios.first());
        QCOMPARE(DM->SQL_Usuarios.value(QStringLiteral("NOME")).toString(), QStringLiteral("João Conceição"));

        const qint32 id = DM->InsereRastro({QStringLiteral("XBCD12345"), QStringLiteral("ABC"), QStringLiteral("João Conceição"), 1,
                                            QStringLiteral("CC"), QStringLiteral("AÇÃO"), QStringLiteral("1"), 5});
        QVERIFY(id > 0);
        // One byte a character in the file, and the original's connection reads the same text.
        QCOMPARE(Le(QStringLiteral("select octet_length(usuario) from rastro where id = ?"), {id}).toInt(), 14);
        QCOMPARE(Le(QStringLiteral("select %1 from rastro where id = ?").arg(ColunaTexto(QStringLiteral("LIVRO"))), {id}).toString(),
                 QStringLiteral("AÇÃO"));
        const QString erro = RodaWin1252(banco,
                                         {W(QStringLiteral("UPDATE RASTRO SET FOLHA = '2' WHERE USUARIO = 'João Conceição' "
                                                           "AND LIVRO = 'AÇÃO'"))},
                                         false);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(Le(QStringLiteral("select folha from rastro where id = ?"), {id}).toString(), QStringLiteral("2"));
        // A login with an accented name, compared in the same bytes.
        QString nome;
        QVERIFY(ConfereLogin(QStringLiteral("JOAO"), QStringLiteral("SENHA"), &nome));
        QCOMPARE(nome, QStringLiteral("João Conceição"));
    }

    // The password column variants of older databases.
    void colunaDeSenha_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("hash");  // JOAO's row holds a hash made by this program
        QTest::newRow("varchar(10), senha aberta") << QStringLiteral("VARCHAR(10)") << false;
        QTest::newRow("char(128), hash com brancos") << QStringLiteral("CHAR(128)") << true;
        QTest::newRow("char(128), senha aberta") << QStringLiteral("CHAR(128)") << false;
    }

    void colunaDeSenha()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, hash);
        const QString banco = CriaAntigo(tipo, hash ? GeraHashSenha(QStringLiteral("SENHA")) : QStringLiteral("SENHA"));
        QVERIFY(!banco.isEmpty());
        Conecta(banco);
        // Twice: the first login may rewrite the row, the second must still get in.
        for (int vez = 0; vez < 2; ++vez) {
            QString nome;
            QVERIFY2(ConfereLogin(QStringLiteral("JOAO"), QStringLiteral("SENHA"), &nome), qPrintable(QString::number(vez)));
            QVERIFY(!ConfereLogin(QStringLiteral("JOAO"), QStringLiteral("ERRADA"), &nome));
        }
        // The other user of the same id 0 keeps a password of her own.
        QVERIFY(ConfereLogin(QStringLiteral("MARIA"), QStringLiteral("OUTRA"), nullptr));
        QVERIFY(!ConfereLogin(QStringLiteral("MARIA"), QStringLiteral("SENHA"), nullptr));
        const QString maria = Le(QStringLiteral("select senha from usuarios where login = 'MARIA'")).toString();
        if (tipo.startsWith(QLatin1String("CHAR")))
            QVERIFY(EhHashSenha(maria));  // rewritten by her own login
        else
            QCOMPARE(maria.trimmed(), QStringLiteral("OUTRA"));  // the column cannot take a hash
    }

    // The registry on a SENHA column too narrow for a hash: a message that says so, nothing written.
    void cadastroComColunaEstreita()
    {
        const QString banco = CriaAntigo(QStringLiteral("VARCHAR(10)"), QStringLiteral("SENHA"));
        QVERIFY(!banco.isEmpty());
        Conecta(banco);
        const int antes = Le(QStringLiteral("select count(*) from usuarios")).toInt();
        TFrmCadUsu f;
        f.show();
        f.BtnIncluir->trigger();
        f.ED_Nome->setText(QStringLiteral("Zé"));
        f.ED_Login->setText(QStringLiteral("ZE"));
        f.ED_Psw->setText(QStringLiteral("X"));
        f.BtnOk->click();
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QVERIFY2(caixas[0].texto.contains(QStringLiteral("A coluna SENHA da tabela USUARIOS guarda só 10 caracteres")),
                 qPrintable(caixas[0].texto));
        QVERIFY(caixas[0].texto.contains(QStringLiteral("tavolin-criabanco --atualiza")));
        QCOMPARE(Le(QStringLiteral("select count(*) from usuarios")).toInt(), antes);
        QVERIFY(f.FundoEdit->isVisible());
    }

    // The upgrade widens what is narrow and adds the moment of the act; run again it changes nothing.
    void atualizacao()
    {
        const QString banco = CriaAntigo(QStringLiteral("VARCHAR(10)"), QStringLiteral("SENHA"));
        QVERIFY(!banco.isEmpty());
        delete DM;
        DM = nullptr;
        OpcoesCriaBanco o;
        o.banco = banco;
        const QStringList feitas = AtualizaBanco(o);
        QCOMPARE(feitas, QStringList({QStringLiteral("USUARIOS.SENHA passa de 10 para 128 caracteres"),
                                      QStringLiteral("RASTRO.DATA_HORA criada, com o momento do ato"),
                                      QStringLiteral("RASTRO: índice IX_RASTRO_SELO criado (busca por selo)"),
                                      QStringLiteral("RASTRO: índice IX_RASTRO_LIVRO_FOLHA criado (busca por livro e folha)"),
                                      QStringLiteral("RASTRO: índice IX_RASTRO_DATA_HORA criado (busca por data, mais "
                                                     "recentes primeiro)"),
                                      QStringLiteral("RASTRO: índice IX_RASTRO_USUARIO criado (busca por usuário)")}));
        QCOMPARE(AtualizaBanco(o), QStringList());

        Conecta(banco);
        QCOMPARE(DM->LarguraColuna(QStringLiteral("usuarios"), QStringLiteral("senha")), 128);
        // Still NONE: the old program's rows and the new ones stay one encoding.
        QCOMPARE(Le(QStringLiteral("select trim(cs.rdb$character_set_name) from rdb$relation_fields r join rdb$fields f on "
                                   "f.rdb$field_name = r.rdb$field_source join rdb$character_sets cs on "
                                   "cs.rdb$character_set_id = f.rdb$character_set_id where r.rdb$relation_name = 'USUARIOS' "
                                   "and r.rdb$field_name = 'SENHA'"))
                     .toString(),
                 QStringLiteral("NONE"));
        QString nome;
        QVERIFY(ConfereLogin(QStringLiteral("JOAO"), QStringLiteral("SENHA"), &nome));
        QVERIFY(EhHashSenha(Le(QStringLiteral("select senha from usuarios where login = 'JOAO'")).toString()));
        QCOMPARE(nome, QStringLiteral("João Conceição"));
        const qint32 id = DM->InsereRastro({QStringLiteral("XBCD12345"), QStringLiteral("ABC"), nome, 1, QStringLiteral("CC"),
                                            QStringLiteral("1"), QStringLiteral("1"), 5});
        QVERIFY(Le(QStringLiteral("select data_hora from rastro where id = ?"), {id}).toDateTime().isValid());
        // The history's searches read the new indexes on the NONE columns and find the row.
        FiltroRastro porSelo;
        porSelo.selo = QStringLiteral("XBCD-12345");
        const QString plano = DM->PlanoConsultaRastro(porSelo, 10);
        QVERIFY2(plano.contains(QStringLiteral("INDEX (IX_RASTRO_SELO)")), qPrintable(plano));
        FiltroRastro porUsuario;
        porUsuario.usuario = nome;
        QVERIFY2(DM->PlanoConsultaRastro(porUsuario, 10).contains(QStringLiteral("ORDER IX_RASTRO_USUARIO")),
                 qPrintable(DM->PlanoConsultaRastro(porUsuario, 10)));
        const ResultadoConsulta achados = DM->ConsultaRastro(porUsuario, 10);
        QCOMPARE(achados.atos.size(), 1);
        QCOMPARE(achados.atos.first().id, id);
        QCOMPARE(DM->ConsultaRastro(porSelo, 10).atos.size(), 1);
        // A database that needs nothing.
        delete DM;
        DM = nullptr;
        OpcoesCriaBanco novo;
        novo.banco = m_pasta.filePath(QStringLiteral("novo.fdb"));
        CriaBanco(novo);
        QCOMPARE(AtualizaBanco(novo), QStringList());
    }
};

QTEST_MAIN(TesteBancoAntigo)
#include "TesteBancoAntigo.moc"
