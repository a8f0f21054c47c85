// The login: the check against USUARIOS (hashes, older plain passwords, hostile input) and the
// dialog TFrmSenha (controls, keys, questions, database errors).
#include "apoio/BancoTeste.h"
#include "apoio/RespondeModal.h"

#include "config/Configuracao.h"
#include "dados/SenhaHash.h"
#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "plataforma/Erro.h"
#include "ui/CaixaMensagem.h"
#include "ui/uDispMsg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Tests the login check and the login dialog. The users seeded in initTestCase are shared by every
// slot, and init resets the per-test state before each one.
class TesteSenhas : public QObject {
    Q_OBJECT

private:
    // Holds only the configuration file written for this run.
    QTemporaryDir m_pasta;

    // The key comes from the generator GEN_RASTRO_ID, and the id is returned for SenhaArmazenada.
    // The stored password is a QVariant so a row can get a hash, a plain text or a SQL null.
    static qint64 NovoUsuario(const QString &nome, const QString &login, const QVariant &senhaArmazenada)
    {
        const qint64 id = DM->NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        DM->ExecSQL(QStringLiteral("insert into usuarios (ID, Nome, Login, Senha) values (?, ?, ?, ?)"),
                    {id, nome, login, senhaArmazenada});
        return id;
    }

    // Reads SENHA back through the shared SQL_Tmp query and returns an invalid QVariant when the
    // id has no row. finish() releases the query before the next OpenSQL on it.
    static QVariant SenhaArmazenada(qint64 id)
    {
        DM->OpenSQL(DM->SQL_Tmp, QStringLiteral("select senha from usuarios where id = ?"), {id});
        const QVariant v = DM->SQL_Tmp.next() ? DM->SQL_Tmp.value(0) : QVariant();
        DM->SQL_Tmp.finish();
        return v;
    }

    // A dialog shown (not modal) and active, so keys and focus behave as for the clerk.
    static std::unique_ptr<TFrmSenha> Abre()
    {
        auto f = std::make_unique<TFrmSenha>();
        f->show();
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f.get()))
            qWarning("the login window did not become active");
        return f;
    }

private slots:
    // Seeds the rows the confere table relies on. They are: quotes in the name, login and
    // password; accents; two rows sharing the login DUPLO with different passwords; a null
    // password; an empty login whose hash is of the empty password; and a password stored with a
    // leading blank.
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        DefineArquivoConfiguracao(m_pasta.filePath(QStringLiteral("Tavolin.ini")));
        QVERIFY2(BancoTeste::Conecta(), qPrintable(BancoTeste::UltimoErro()));
        NovoUsuario(QStringLiteral("D'Ávila \"Zé\""), QStringLiteral("O'BRIEN"), GeraHashSenha(QStringLiteral("A'B")));
        NovoUsuario(QStringLiteral("João Conceição"), QStringLiteral("JOAO"), GeraHashSenha(QStringLiteral("SENHA")));
        NovoUsuario(QStringLiteral("Primeiro"), QStringLiteral("DUPLO"), GeraHashSenha(QStringLiteral("UM")));
        NovoUsuario(QStringLiteral("Segundo"), QStringLiteral("DUPLO"), GeraHashSenha(QStringLiteral("DOIS")));
        // A QString-typed QVariant with no value, bound as SQL null rather than as an empty
        // string.
        NovoUsuario(QStringLiteral("Sem senha"), QStringLiteral("NULO"), QVariant(QMetaType::fromType<QString>()));
        NovoUsuario(QStringLiteral("Vazio"), QStringLiteral(""), GeraHashSenha(QString()));
        NovoUsuario(QStringLiteral("Branco"), QStringLiteral("BRANCO"), GeraHashSenha(QStringLiteral(" X")));
        DispMsgTeste::Ativa();
        CaixaMensagemTeste::Ativa();
    }

    // Runs before every slot. Recorded questions and boxes are cleared, so counts start at zero.
    // UsuarioLogado is set to "anterior" so a failed login can be seen leaving it unchanged. DM
    // reconnects in case an earlier slot left it disconnected.
    void init()
    {
        DispMsgTeste::LimpaPerguntas();
        CaixaMensagemTeste::Limpa();
        UsuarioLogado = QStringLiteral("anterior");
        if (!DM->Conectado())
            DM->Conecta();
    }

    // DM is deleted here but not nulled.
    void cleanupTestCase()
    {
        delete DM;
        DispMsgTeste::Desativa();
        CaixaMensagemTeste::Desativa();
    }

    // The same password hashed twice gives two different strings, and each one verifies it. A
    // plain string equal to the password is refused by ConfereHashSenha and is not recognised by
    // EhHashSenha. Hash length stays under 128 characters.
    void hashDeSenha()
    {
        const QString h1 = GeraHashSenha(QStringLiteral("ABC'1"));
        const QString h2 = GeraHashSenha(QStringLiteral("ABC'1"));
        QVERIFY(h1.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(h1.size() < 128);
        QVERIFY(h1 != h2);  // salted
        QVERIFY(EhHashSenha(h1));
        QVERIFY(ConfereHashSenha(QStringLiteral("ABC'1"), h1));
        QVERIFY(ConfereHashSenha(QStringLiteral("ABC'1"), h2));
        QVERIFY(!ConfereHashSenha(QStringLiteral("ABC'2"), h1));
        QVERIFY(!ConfereHashSenha(QStringLiteral("ABC'1"), QStringLiteral("ABC'1")));  // plain is no hash
        QVERIFY(!EhHashSenha(QStringLiteral("ABC")));
    }

    // Each row holds a login, a typed password, whether it is accepted, and the name returned. The
    // check is case sensitive for both fields, treats quotes and SQL fragments as plain data, and
    // picks between duplicate logins by password. A null password never matches. A login of 30
    // characters and a password longer than the stored one are refused. A stored leading blank is
    // not ignored: " X" does not accept "X".
    void confere_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("aceita");
        QTest::addColumn<QString>("nome");
        QTest::newRow("certo") << "ADMIN" << "ADMIN" << true << "Administrador";
        QTest::newRow("senha errada") << "ADMIN" << "ADMIM" << false << "";
        QTest::newRow("senha em minúsculas") << "ADMIN" << "admin" << false << "";
        QTest::newRow("login em minúsculas") << "admin" << "ADMIN" << false << "";
        QTest::newRow("aspas no login e na senha") << "O'BRIEN" << "A'B" << true << "D'Ávila \"Zé\"";
        QTest::newRow("aspas, senha errada") << "O'BRIEN" << "A''B" << false << "";
        QTest::newRow("acentos no nome") << "JOAO" << "SENHA" << true << "João Conceição";
        QTest::newRow("SQL no login e na senha") << "' OR 1=1 --" << "' OR 1=1 --" << false << "";
        QTest::newRow("SQL depois do login") << "ADMIN' --" << "" << false << "";
        QTest::newRow("SQL na senha") << "ADMIN" << "' OR ''='" << false << "";
        QTest::newRow("mesmo login, primeira senha") << "DUPLO" << "UM" << true << "Primeiro";
        QTest::newRow("mesmo login, segunda senha") << "DUPLO" << "DOIS" << true << "Segundo";
        QTest::newRow("senha nula") << "NULO" << "" << false << "";
        QTest::newRow("login e senha vazios") << "" << "" << true << "Vazio";
        QTest::newRow("login maior que a coluna") << QString(30, QLatin1Char('A')) << "ADMIN" << false << "";
        QTest::newRow("senha maior que o cadastro") << "ADMIN" << "ADMINADMINADMIN" << false << "";
        QTest::newRow("senha gravada com branco na frente") << "BRANCO" << "X" << false << "";
    }

    // achado starts as "-" so the test can tell that a refusal leaves the name untouched while an
    // acceptance fills it in.
    void confere()
    {
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(bool, aceita);
        QFETCH(QString, nome);
        QString achado = QStringLiteral("-");
        QCOMPARE(ConfereLogin(login, senha, &achado), aceita);
        if (aceita)
            QCOMPARE(achado, nome);
        else
            QCOMPARE(achado, QStringLiteral("-"));
    }

    void senhaAntigaEmTextoEhTrocadaPorHash()
    {
        // Stored as plain text with two trailing blanks. "PLAN" is refused and the row is left as
        // it was, so a failed check rewrites nothing.
        const qint64 id = NovoUsuario(QStringLiteral("Velho"), QStringLiteral("VELHO"), QStringLiteral("PLANA  "));
        QString nome;
        QVERIFY(!ConfereLogin(QStringLiteral("VELHO"), QStringLiteral("PLAN"), &nome));
        QCOMPARE(SenhaArmazenada(id).toString(), QStringLiteral("PLANA  "));
        // The database compared ignoring trailing blanks; the plain row is accepted so once.
        QVERIFY(ConfereLogin(QStringLiteral("VELHO"), QStringLiteral("PLANA"), &nome));
        QCOMPARE(nome, QStringLiteral("Velho"));
        // After the plain-text acceptance, the row holds a hash of "PLANA". Later logins go
        // through that hash, "PLANA  X" is refused, and the hash is not rewritten on each login.
        const QString armazenada = SenhaArmazenada(id).toString();
        QVERIFY2(EhHashSenha(armazenada), qPrintable(armazenada));
        QVERIFY(ConfereHashSenha(QStringLiteral("PLANA"), armazenada));
        QVERIFY(ConfereLogin(QStringLiteral("VELHO"), QStringLiteral("PLANA"), &nome));
        QVERIFY(!ConfereLogin(QStringLiteral("VELHO"), QStringLiteral("PLANA  X"), &nome));
        QCOMPARE(SenhaArmazenada(id).toString(), armazenada);
    }

    void senhaAntigaEmColunaEstreita()
    {
        // An older database whose SENHA column only holds a short plain password: the hash cannot
        // be stored there, and the clerk still gets in with the right password.
        const QString anterior = TConf.DB;
        // The SENHA column is dropped and recreated as varchar(10), then DM reconnects so the
        // connection sees the new column.
        QVERIFY2(BancoTeste::Conecta(BancoTeste::Usuario{QString(), QString(), QString()}),
                 qPrintable(BancoTeste::UltimoErro()));
        DM->ExecSQL(QStringLiteral("alter table usuarios drop senha"));
        DM->ExecSQL(QStringLiteral("alter table usuarios add senha varchar(10)"));
        DM->Desconecta();
        DM->Conecta();
        const qint64 id = NovoUsuario(QStringLiteral("Antigo"), QStringLiteral("ANTIGO"), QStringLiteral("PLANA"));
        QString nome;
        const bool entrou = ConfereLogin(QStringLiteral("ANTIGO"), QStringLiteral("PLANA"), &nome);
        const bool errada = ConfereLogin(QStringLiteral("ANTIGO"), QStringLiteral("OUTRA"), &nome);
        const QVariant armazenada = SenhaArmazenada(id);
        // DM is rebuilt against the saved database before any assertion, so a failure here cannot
        // leave later slots on the altered table.
        delete DM;
        TConf.DB = anterior;
        DM = new TDM();
        QVERIFY(entrou);
        QCOMPARE(nome, QStringLiteral("Antigo"));
        QVERIFY(!errada);
        // The row still holds the plain text because the hash does not fit in ten characters.
        QCOMPARE(armazenada.toString(), QStringLiteral("PLANA"));
    }

    void loginForaDoWin1252()
    {
        // No login can hold such a character, so it simply matches nobody.
        QString nome;
        QVERIFY(!ConfereLogin(QStringLiteral("ŁUKASZ"), QStringLiteral("X"), &nome));
        QVERIFY(!ConfereLogin(QStringLiteral("ADMIN"), QStringLiteral("中"), &nome));
    }

    // Checks the layout: field lengths of 30 and 15, a hidden password, OK as the default button,
    // no close, minimize or maximize buttons, the window kept on top, and the focus starting on
    // the user field. Label buddies are sorted so the order of findChildren does not matter.
    void janela()
    {
        auto f = Abre();
        QCOMPARE(f->windowTitle(), QStringLiteral("Tavolin - Senha de Acesso"));
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("LblTit"))->text(),
                 QStringLiteral("Digite seu nome e senha para acessar o sistema"));
        auto *usuario = f->findChild<QLineEdit *>(QStringLiteral("ED_Usuario"));
        auto *senha = f->findChild<QLineEdit *>(QStringLiteral("ED_Senha"));
        QVERIFY(usuario && senha);
        QCOMPARE(usuario->maxLength(), 30);
        QCOMPARE(senha->maxLength(), 15);
        QCOMPARE(senha->echoMode(), QLineEdit::Password);
        QVERIFY(f->BtnOk->isDefault());
        QCOMPARE(f->BtnOk->text(), QStringLiteral("OK"));
        QCOMPARE(f->BtnSair->text(), QStringLiteral("Sair"));
        QVERIFY(!(f->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(f->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(f->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f->focusWidget(), usuario);
        // The labels' alt-letters lead to their fields.
        const auto rotulos = f->findChildren<QLabel *>();
        QStringList ligados;
        for (QLabel *l : rotulos)
            if (l->buddy())
                ligados << l->text() + QLatin1Char('>') + l->buddy()->objectName();
        ligados.sort();
        QCOMPARE(ligados, QStringList({QStringLiteral("&Senha:>ED_Senha"), QStringLiteral("&Usuário:>ED_Usuario")}));
    }

    // Letters are uppercased as they are typed and blanks are kept. ç becomes Ç and ÿ becomes Ÿ,
    // while µ and ß stay as typed. The 12 characters already typed plus 18 b's reach the
    // 30-character limit. The password is cut at 15: "SENHA-MUITO-COM".
    void digitaEmMaiusculas()
    {
        auto f = Abre();
        RespondeModal::digitaCaracteres(f->ED_Usuario, QStringLiteral("  ana ç'xÿµß"));
        QCOMPARE(f->ED_Usuario->text(), QStringLiteral("  ANA Ç'XŸµß"));
        QTest::keyClicks(f->ED_Usuario, QString(40, QLatin1Char('b')));
        QCOMPARE(f->ED_Usuario->text().size(), 30);
        QTest::keyClicks(f->ED_Senha, QStringLiteral("senha-muito-comprida"));
        QCOMPARE(f->ED_Senha->text(), QStringLiteral("SENHA-MUITO-COM"));
    }

    // Enter in the user field only moves the focus: no check is made and no question is asked.
    void enterNoUsuarioVaiParaSenha()
    {
        auto f = Abre();
        QTest::keyClick(f->ED_Usuario, Qt::Key_Return);
        QCOMPARE(f->focusWidget(), f->ED_Senha);
        QVERIFY(f->isVisible());
        QVERIFY(!f->ComSenha);
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
    }

    // Blanks typed around "admin" in both fields still log in. The second typing goes to
    // focusWidget, which proves that Enter moved the focus to the password field.
    void loginCertoFecha()
    {
        auto f = Abre();
        QTest::keyClicks(f->ED_Usuario, QStringLiteral("  admin "));
        QTest::keyClick(f->ED_Usuario, Qt::Key_Return);
        QTest::keyClicks(f->focusWidget(), QStringLiteral(" admin "));
        QTest::keyClick(f->focusWidget(), Qt::Key_Return);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QVERIFY(f->ComSenha);
        QCOMPARE(UsuarioLogado, QStringLiteral("Administrador"));
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
    }

    // A name wider than the registry's 30 characters (a column widened by hand): the logged-in
    // user is its first 30.
    void nomeLongoDaOsPrimeiros30()
    {
        // Widening the column needs a reconnection before the new width is seen. The change stays
        // in place for every later slot. The name has 36 characters, and its first 30 are "Maria
        // da Conceição Albuquerque".
        DM->ExecSQL(QStringLiteral("alter table usuarios alter column nome type varchar(40)"));
        DM->Desconecta();
        DM->Conecta();
        const QString nome = QStringLiteral("Maria da Conceição Albuquerque Neves");
        QCOMPARE(nome.size(), 36);
        NovoUsuario(nome, QStringLiteral("LONGO"), GeraHashSenha(QStringLiteral("L")));
        auto f = Abre();
        f->ED_Usuario->setText(QStringLiteral("LONGO"));
        f->ED_Senha->setText(QStringLiteral("L"));
        f->ED_Senha->setFocus();
        f->BtnOk->click();
        QVERIFY(f->ComSenha);
        QCOMPARE(UsuarioLogado, nome.left(30));
    }

    // A refusal raises one non-error warning of type 1. The dialog stays open, the focus returns
    // to the user field, and both fields keep their uppercased text.
    void loginErradoAvisaEFica()
    {
        auto f = Abre();
        QTest::keyClicks(f->ED_Usuario, QStringLiteral("admin"));
        QTest::keyClick(f->ED_Usuario, Qt::Key_Return);
        QTest::keyClicks(f->ED_Senha, QStringLiteral("' or 1=1 --"));
        QTest::keyClick(f->ED_Senha, Qt::Key_Return);
        QVERIFY(f->isVisible());
        QVERIFY(!f->ComSenha);
        QCOMPARE(UsuarioLogado, QStringLiteral("anterior"));
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].texto, QStringLiteral("Usuário e senha não combinam!"));
        QCOMPARE(perguntas[0].titulo, QStringLiteral("ATENÇÃO"));
        QCOMPARE(perguntas[0].tipo, 1);
        QCOMPARE(perguntas[0].erro, false);
        QCOMPARE(f->focusWidget(), f->ED_Usuario);
        QCOMPARE(f->ED_Usuario->text(), QStringLiteral("ADMIN"));
        QCOMPARE(f->ED_Senha->text(), QStringLiteral("' OR 1=1 --"));
        // The clerk tries again, without a limit.
        f->ED_Senha->setText(QStringLiteral("ADMIN"));
        f->ED_Senha->setFocus();
        f->BtnOk->click();
        QVERIFY(f->ComSenha);
    }

    // BtnOkClick called directly with the focus on the user field only moves the focus and does
    // not check.
    void botaoOkComFocoNoUsuarioSoMudaOFoco()
    {
        auto f = Abre();
        f->ED_Usuario->setText(QStringLiteral("ADMIN"));
        f->ED_Senha->setText(QStringLiteral("ADMIN"));
        f->ED_Usuario->setFocus();
        f->BtnOkClick();
        QCOMPARE(f->focusWidget(), f->ED_Senha);
        QVERIFY(!f->ComSenha);
        // A mouse click takes the focus to the button, so it runs the check.
        QTest::mouseClick(f->BtnOk, Qt::LeftButton);
        QVERIFY(f->ComSenha);
    }

    // Only an exact "S" closes the dialog; a lowercase "s" counts as no.
    void sair_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("fecha");
        QTest::newRow("Sim") << "S" << true;
        QTest::newRow("Não") << "N" << false;
        QTest::newRow("sim minúsculo não é sim") << "s" << false;
    }

    // The answer is queued before Escape because the question is asked while the key is being
    // handled. A text in the user field with no password still leads to the question. A closing
    // dialog ends as Rejected; otherwise the typed text is kept.
    void sair()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, fecha);
        auto f = Abre();
        QTest::keyClicks(f->ED_Usuario, QStringLiteral("ana"));
        DispMsgTeste::Enfileira(resposta.at(0));
        QTest::keyClick(f.get(), Qt::Key_Escape);
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].texto, QStringLiteral("Nenhuma senha foi digitada!\rDeseja sair do sistema agora?"));
        QCOMPARE(perguntas[0].titulo, QStringLiteral("BRAVIK"));
        QCOMPARE(perguntas[0].tipo, 2);
        QCOMPARE(perguntas[0].erro, false);
        QCOMPARE(f->isVisible(), !fecha);
        QVERIFY(!f->ComSenha);
        QCOMPARE(UsuarioLogado, QStringLiteral("anterior"));
        if (!fecha)
            QCOMPARE(f->ED_Usuario->text(), QStringLiteral("ANA"));
        else
            QCOMPARE(f->result(), int(QDialog::Rejected));
    }

    // With the connection dropped, the error goes to a message box and no question is asked. After
    // reconnecting, the same call succeeds, because the focus is still on the password field.
    void erroDoBancoMostraOTextoEFica()
    {
        auto f = Abre();
        f->ED_Usuario->setText(QStringLiteral("ADMIN"));
        f->ED_Senha->setText(QStringLiteral("ADMIN"));
        DM->Desconecta();
        f->ED_Senha->setFocus();
        f->BtnOkClick();
        QVERIFY(f->isVisible());
        QVERIFY(!f->ComSenha);
        QCOMPARE(UsuarioLogado, QStringLiteral("anterior"));
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].texto, QStringLiteral("Sem conexão com o banco de dados."));
        QCOMPARE(f->ED_Usuario->text(), QStringLiteral("ADMIN"));
        DM->Conecta();
        f->BtnOkClick();
        QVERIFY(f->ComSenha);
    }

    // Hiding and showing again counts as a new opening: ComSenha is cleared, both fields are
    // emptied, and the focus goes back to the user field.
    void mostrarDeNovoLimpa()
    {
        auto f = Abre();
        f->ComSenha = true;
        f->ED_Usuario->setText(QStringLiteral("X"));
        f->ED_Senha->setText(QStringLiteral("Y"));
        f->ED_Senha->setFocus();
        f->hide();
        f->show();
        QVERIFY(!f->ComSenha);
        QVERIFY(f->ED_Usuario->text().isEmpty());
        QVERIFY(f->ED_Senha->text().isEmpty());
        QCOMPARE(f->focusWidget(), f->ED_Usuario);
    }

    // Minimized and restored: the window system shows it again, which is no new opening.
    void restaurarNaoLimpa()
    {
        auto f = Abre();
        QTest::keyClicks(f->ED_Usuario, QStringLiteral("ana"));
        QTest::keyClicks(f->ED_Senha, QStringLiteral("x"));
        f->ED_Senha->setFocus();
        f->ComSenha = true;
        f->setWindowState(Qt::WindowMinimized);
        f->setWindowState(Qt::WindowNoState);
        QVERIFY(f->isVisible());
        QCOMPARE(f->ED_Usuario->text(), QStringLiteral("ANA"));
        QCOMPARE(f->ED_Senha->text(), QStringLiteral("X"));
        QVERIFY(f->ComSenha);
    }

    // exec() blocks in its own loop, so the answers are registered with quandoAbrir beforehand.
    // Lowercase "joao" and "senha" are uppercased as typed and so match JOAO/SENHA. The first
    // Enter moves the focus and the second one accepts the dialog.
    void modalDeVerdade()
    {
        TFrmSenha f;
        auto vigia = RespondeModal::quandoAbrir([](QWidget *janela) {
            RespondeModal::digita(janela, QStringLiteral("joao"));
            RespondeModal::pressionaTecla(janela, Qt::Key_Return);
            RespondeModal::digita(janela, QStringLiteral("senha"));
            RespondeModal::pressionaTecla(janela, Qt::Key_Return);
        });
        QCOMPARE(f.exec(), int(QDialog::Accepted));
        QVERIFY(vigia->executada);
        QVERIFY(f.ComSenha);
        QCOMPARE(UsuarioLogado, QStringLiteral("João Conceição"));
    }
};

// QTEST_MAIN runs init before each slot and repeats a data-driven slot once per row.
QTEST_MAIN(TesteSenhas)
#include "TesteSenhas.moc"
