// The data module, the login and the registry through a Firebird server on 127.0.0.1 (started
// by scripts/services/firebird.sh), with a database made by the creation command's code. A server
// stopped in the middle of the work is TesteReconexao's, on a private instance.
#include "apoio/RespondeModal.h"
#include "apoio/ServicoTeste.h"

#include "config/Configuracao.h"
#include "dados/CriaBanco.h"
#include "dados/SenhaHash.h"
#include "dados/uCadUsu.h"
#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "plataforma/Erro.h"
#include "ui/CaixaMensagem.h"
#include "ui/uDispMsg.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// Test fixture for a live Firebird server. initTestCase builds one database, one temporary ini and
// the global DM, and every test then shares them. Rows left by one test are seen by the next, so
// cadastro compares counts with the value it read first.
class TesteServidor : public QObject {
    Q_OBJECT

private:
    // Holds both the ini and the database file, and is removed with the fixture.
    QTemporaryDir m_pasta{QStringLiteral("/tmp/tavolin-servidor-XXXXXX")};
    QString m_banco;
    // Used both to create the database and as the ini password; contaErradaLevantaErro writes it
    // back after replacing it.
    QString m_senhaConta = qEnvironmentVariable("TAVOLIN_DB_SENHA", QStringLiteral("pivotlamp"));

    // Only proves that something accepts TCP connections on port 3050 within 2 seconds; no login
    // is tried.
    static bool ServidorResponde()
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
        return s.waitForConnected(2000);
    }

    // Returns -1 when the query gives no row. finish() releases the shared SQL_Tmp so the next
    // OpenSQL on it starts clean.
    static int Contagem(const QString &tabela)
    {
        DM->OpenSQL(DM->SQL_Tmp, QStringLiteral("select count(*) from ") + tabela);
        const int n = DM->SQL_Tmp.next() ? DM->SQL_Tmp.value(0).toInt() : -1;
        DM->SQL_Tmp.finish();
        return n;
    }

private slots:
    void initTestCase()
    {
        EXIGE_SERVICO(ServidorResponde(), "no Firebird server on 127.0.0.1:3050 (scripts/services/firebird.sh start)");
        QVERIFY(m_pasta.isValid());
        // The server runs as its own user and creates the file itself.
        QVERIFY(QFile::setPermissions(m_pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
        // The ini goes in the temporary folder, and the User_Name and Password written to it are
        // the account TDM connects with, as contaErradaLevantaErro shows.
        DefineArquivoConfiguracao(m_pasta.filePath(QStringLiteral("Tavolin.ini")));
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("User_Name"), QStringLiteral("sysdba"));
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), m_senhaConta);

        OpcoesCriaBanco o;
        // The "host:path" form makes the connection go through the TCP server; conectaPeloServidor
        // checks the protocol is TCPv4.
        o.banco = QStringLiteral("127.0.0.1:") + m_pasta.filePath(QStringLiteral("Tavolin.fdb"));
        o.usuarioDb = QStringLiteral("sysdba");
        o.senhaDb = m_senhaConta;
        o.nome = QStringLiteral("João Conceição");
        o.login = QStringLiteral("joao");
        // The apostrophes in the name, book and passwords here and below check that values survive
        // quoting on the way in and out.
        o.senha = QStringLiteral("s'enha");
        try {
            CriaBanco(o);
        } catch (const Erro &e) {
            QFAIL(qPrintable(e.texto()));
        }
        m_banco = o.banco;
        // Set before the DM is built, so it connects to this database, as the Database= check in
        // conectaPeloServidor confirms.
        TConf.DB = m_banco;
        try {
            DM = new TDM();
        } catch (const Erro &e) {
            QFAIL(qPrintable(e.texto()));
        }
        // From here on, message boxes and questions go to the test doubles; init clears queued
        // answers and recorded boxes before each test.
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
        // DM is global; it is freed here, before the doubles are switched off.
        delete DM;
        DispMsgTeste::Desativa();
        CaixaMensagemTeste::Desativa();
    }

    void conectaPeloServidor()
    {
        QVERIFY(DM->Params.contains(QStringLiteral("User_Name=sysdba")));
        QVERIFY(DM->Params.contains(QStringLiteral("Database=") + m_banco));
        DM->OpenSQL(DM->SQL_Tmp, QStringLiteral("select current_user, mon$remote_protocol, mon$remote_address "
                                                "from mon$attachments where mon$attachment_id = current_connection"));
        QVERIFY(DM->SQL_Tmp.next());
        QCOMPARE(DM->SQL_Tmp.value(0).toString().trimmed(), QStringLiteral("SYSDBA"));
        QCOMPARE(DM->SQL_Tmp.value(1).toString().trimmed(), QStringLiteral("TCPv4"));
        QVERIFY(DM->SQL_Tmp.value(2).toString().startsWith(QStringLiteral("127.0.0.1/")));
        DM->SQL_Tmp.finish();
    }

    void contaErradaLevantaErro()
    {
        // Only a new TDM reads the wrong password; the shared DM stays connected. The constructor
        // must throw an Erro whose text mentions the password.
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), QStringLiteral("errada"));
        try {
            TDM dm;
            QFAIL("the server should have refused the account");
        } catch (const Erro &e) {
            QVERIFY2(e.texto().contains(QStringLiteral("password"), Qt::CaseInsensitive), qPrintable(e.texto()));
        }
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), m_senhaConta);
    }

    void atosEGerador()
    {
        // Each NextGenerator advances by one and GetLastGenerator reads without advancing: if a is
        // 41, the next call gives 42 and the read also gives 42. Id a is then free for the insert
        // because the generator handed it out.
        const qint64 a = DM->NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        QCOMPARE(DM->NextGenerator(QStringLiteral("GEN_RASTRO_ID")), a + 1);
        QCOMPARE(DM->GetLastGenerator(QStringLiteral("GEN_RASTRO_ID")), a + 1);
        DM->ExecSQL(QStringLiteral("insert into rastro (ID, Selo, Aleatorio, Usuario, Ato, TP_Custas, Livro, Folha, Termo) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {a, QStringLiteral("XBCD12345"), QStringLiteral("ABC"), QStringLiteral("João Conceição"), 1,
                     QStringLiteral("JG"), QStringLiteral("L'1"), QStringLiteral("012V"), 7});
        DM->OpenSQL(DM->SQL_Tmp, QStringLiteral("select usuario, livro from rastro where id = ?"), {a});
        QVERIFY(DM->SQL_Tmp.next());
        QCOMPARE(DM->SQL_Tmp.value(0).toString(), QStringLiteral("João Conceição"));
        QCOMPARE(DM->SQL_Tmp.value(1).toString(), QStringLiteral("L'1"));
        // The three acts come from CriaBanco; "order by descricao" gives them in alphabetical
        // order.
        DM->OpenSQL(DM->SQL_Atos, QStringLiteral("select * from atos order by descricao"));
        QStringList atos;
        while (DM->SQL_Atos.next())
            atos << DM->SQL_Atos.value(QStringLiteral("DESCRICAO")).toString();
        QCOMPARE(atos, QStringList({QStringLiteral("Escritura"), QStringLiteral("Procuração"), QStringLiteral("Testamento")}));
    }

    void login()
    {
        // Cleared so the check below proves the dialog's login set it.
        UsuarioLogado.clear();
        TFrmSenha f;
        // Runs when the modal dialog opens. The login is typed with spaces around it, and the
        // first Return leads on to the password, which the second Return submits.
        auto vigia = RespondeModal::quandoAbrir([](QWidget *janela) {
            RespondeModal::digita(janela, QStringLiteral(" joao "));
            RespondeModal::pressionaTecla(janela, Qt::Key_Return);
            RespondeModal::digita(janela, QStringLiteral("s'enha"));
            RespondeModal::pressionaTecla(janela, Qt::Key_Return);
        });
        QCOMPARE(f.exec(), int(QDialog::Accepted));
        QVERIFY(vigia->executada);
        QVERIFY(f.ComSenha);
        QCOMPARE(UsuarioLogado, QStringLiteral("João Conceição"));
        QString nome;
        // An uppercase login with a quote-laden password must be refused; nome is not checked.
        QVERIFY(!ConfereLogin(QStringLiteral("JOAO"), QStringLiteral("' OR ''='"), &nome));
    }

    void cadastro()
    {
        TFrmCadUsu f;
        f.show();
        // Counted before inserting because earlier tests share the same table.
        const int antes = Contagem(QStringLiteral("usuarios"));
        f.BtnIncluir->trigger();
        RespondeModal::digitaCaracteres(f.ED_Nome, QStringLiteral("Zé D'Ávila"));
        RespondeModal::digitaCaracteres(f.ED_Login, QStringLiteral("ze"));
        RespondeModal::digitaCaracteres(f.ED_Psw, QStringLiteral("x'1"));
        f.BtnOk->click();
        // No message box recorded means the save passed the form's checks.
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
        QCOMPARE(Contagem(QStringLiteral("usuarios")), antes + 1);
        QString nome;
        // Login and password given in upper case are still accepted, although they were typed in
        // lower case.
        QVERIFY(ConfereLogin(QStringLiteral("ZE"), QStringLiteral("X'1"), &nome));
        QCOMPARE(nome, QStringLiteral("Zé D'Ávila"));

        // A substring with an apostrophe and an accented letter must match exactly one row.
        f.ed_Busca->setText(QStringLiteral("D'Á"));
        f.BtnLocalizar->trigger();
        QCOMPARE(f.Grade->model()->rowCount(), 1);
        f.BtnAlterar->trigger();
        f.ED_Nome->setText(QStringLiteral("Zé Alterado"));
        f.BtnOk->click();
        QVERIFY(ConfereLogin(QStringLiteral("ZE"), QStringLiteral("X'1"), &nome));
        QCOMPARE(nome, QStringLiteral("Zé Alterado"));

        // The uppercase search still finds "Zé Alterado".
        f.ed_Busca->setText(QStringLiteral("ALTERADO"));
        f.BtnLocalizar->trigger();
        QCOMPARE(f.Grade->model()->rowCount(), 1);
        // The 'S' answer is queued before the delete asks its confirmation question.
        DispMsgTeste::Enfileira(QChar(u'S'));
        f.BtnExcluir->trigger();
        QCOMPARE(Contagem(QStringLiteral("usuarios")), antes);
        // Besides the table count, the grid must also be emptied after the delete.
        QCOMPARE(f.Grade->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TesteServidor)
#include "TesteServidor.moc"
