// No password and no password hash ever reaches the workstation's log: a wrong and a right login,
// a user added and his password changed, a change refused for a name the database cannot hold, and
// then the log scanned for every password typed and every hash stored.
#include "apoio/BancoTeste.h"
#include "apoio/RespondeModal.h"

#include "config/Configuracao.h"
#include "dados/uCadUsu.h"
#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "ui/CaixaMensagem.h"
#include "ui/Diario.h"
#include "ui/uDispMsg.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Test class with one scenario: a login, then a user saved and altered through the registry
// window, then the log file and the USUARIOS table are read back and compared. Every slot shares
// the same temporary folder, the same log file and the same DM.
class TesteDiarioSenhas : public QObject {
    Q_OBJECT

private:
    // A fresh folder holding both the configuration file and the log, so the scan at the end reads
    // only what this run wrote.
    QTemporaryDir m_pasta;

    // Shows the window without a modal loop and waits until it is active, so focus and keys behave
    // as for a user. A window that never activates only produces a warning; the later assertions
    // then fail on their own.
    template <typename Janela>
    static std::unique_ptr<Janela> Abre()
    {
        auto f = std::make_unique<Janela>();
        f->show();
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f.get()))
            qWarning("the window did not become active");
        return f;
    }

    // The focus is put on the password field before BtnOkClick is called. With the focus on the
    // user field the same call only moves the focus, as TesteSenhas checks, and no login would be
    // tried.
    static void Entra(TFrmSenha &f, const QString &senha)
    {
        f.ED_Usuario->setText(QStringLiteral("ADMIN"));
        f.ED_Senha->setText(senha);
        f.ED_Senha->setFocus();
        f.BtnOkClick();
    }

    // The password is typed key by key instead of set, so it goes through the field as a clerk's
    // typing would. The field is cleared first so a second call does not append to the previous
    // password. The default name is the one SelecionaBeto looks for.
    static void Grava(TFrmCadUsu &f, const QString &senha, const QString &nome = QStringLiteral("Beto Lima"))
    {
        f.ED_Nome->setText(nome);
        f.ED_Login->setText(QStringLiteral("BETO"));
        f.ED_Psw->clear();
        RespondeModal::digitaCaracteres(f.ED_Psw, senha);
        f.BtnOk->click();
    }

    // BtnAlterar edits the selected row, so this must run before each alteration. If several rows
    // match, the last one stays selected; if none matches, the selection is left as it was.
    static void SelecionaBeto(TFrmCadUsu &f)
    {
        const QAbstractItemModel *m = f.Grade->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == QLatin1String("Beto Lima"))
                f.Grade->selectRow(r);
    }

private slots:
    // The configuration file and the log path are set before connecting, so anything written
    // during the connection already goes into the scanned file. The test modes of both message
    // helpers are turned on before any window opens.
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        DefineArquivoConfiguracao(m_pasta.filePath(QStringLiteral("Tavolin.ini")));
        Diario::DefineArquivo(m_pasta.filePath(QStringLiteral("Tavolin.log")));
        QVERIFY2(BancoTeste::Conecta(), qPrintable(BancoTeste::UltimoErro()));
        DispMsgTeste::Ativa();
        CaixaMensagemTeste::Ativa();
    }

    // The log path is cleared first, then DM is deleted and nulled, so nothing later reaches a
    // freed module.
    void cleanupTestCase()
    {
        Diario::DefineArquivo(QString());
        delete DM;
        DM = nullptr;
        DispMsgTeste::Desativa();
        CaixaMensagemTeste::Desativa();
    }

    // In order, the four passwords are: a wrong one at the login, Beto's first password, his
    // second, and the one refused together with the bad name.
    void semSenhaNemHash()
    {
        const QStringList senhas{QStringLiteral("ERRADA7"), QStringLiteral("SEGREDO7"), QStringLiteral("OUTRA9X"),
                                 QStringLiteral("TERCEIRA5")};
        {
            // Each window lives in its own block, so the login dialog is destroyed before the
            // registry opens.
            auto login = Abre<TFrmSenha>();
            Entra(*login, senhas[0]);
            QVERIFY(!login->ComSenha);
            Entra(*login, QStringLiteral("ADMIN"));
            QVERIFY(login->ComSenha);
        }
        {
            auto cadastro = Abre<TFrmCadUsu>();
            // A hidden FundoEdit after Grava is the sign that the save went through and the edit
            // form closed.
            cadastro->BtnIncluir->trigger();
            Grava(*cadastro, senhas[1]);
            QVERIFY(!cadastro->FundoEdit->isVisible());
            SelecionaBeto(*cadastro);
            cadastro->BtnAlterar->trigger();
            Grava(*cadastro, senhas[2]);
            QVERIFY(!cadastro->FundoEdit->isVisible());
            SelecionaBeto(*cadastro);
            cadastro->BtnAlterar->trigger();
            // Refused: the database cannot hold the name's first letter.
            Grava(*cadastro, senhas[3], QString::fromUtf8("Łukasz"));
            QVERIFY(cadastro->FundoEdit->isVisible());
        }

        QStringList hashes;
        // Exactly two rows are expected, ADMIN and BETO, which proves the alteration rewrote
        // Beto's row instead of adding one. Values are trimmed so padding blanks do not enter the
        // search.
        DM->OpenSQL(DM->SQL_Tmp, QStringLiteral("select senha from usuarios"));
        while (DM->SQL_Tmp.next())
            hashes << DM->SQL_Tmp.value(0).toString().trimmed();
        DM->SQL_Tmp.finish();
        QCOMPARE(hashes.size(), 2);

        QFile f(m_pasta.filePath(QStringLiteral("Tavolin.log")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString diario = QString::fromUtf8(f.readAll());
        // The log did record the story, so the scan below looks at real lines.
        QVERIFY2(diario.contains(QStringLiteral("[ATENÇÃO] Usuário e senha não combinam!")), qPrintable(diario));
        QVERIFY2(diario.contains(QStringLiteral("entrada no sistema")), qPrintable(diario));
        QVERIFY2(diario.contains(QStringLiteral("Windows-1252")), qPrintable(diario));
        // The search ignores case because typed text can reach the log in another case than
        // written here.
        for (const QString &senha : senhas)
            QVERIFY2(!diario.contains(senha, Qt::CaseInsensitive), qPrintable(senha));
        // Each stored value must be an Argon2 encoded hash, which proves the rows hold no plain
        // text. Splitting on '$' and keeping parts of 16 or more characters skips short fields
        // such as "argon2id" (8), which every hash shares, and leaves long parts such as the salt
        // and the digest.
        for (const QString &hash : hashes) {
            QVERIFY2(hash.startsWith(QLatin1String("$argon2")), qPrintable(hash));
            QVERIFY2(!diario.contains(hash), qPrintable(hash));
            // Nor its salt or digest alone.
            for (const QString &parte : hash.split(QLatin1Char('$'), Qt::SkipEmptyParts))
                if (parte.size() >= 16)
                    QVERIFY2(!diario.contains(parte), qPrintable(parte));
        }
        QVERIFY(!diario.contains(QLatin1String("$argon2")));
    }
};

// QTEST_MAIN builds the application and runs initTestCase, semSenhaNemHash and cleanupTestCase in
// that order.
QTEST_MAIN(TesteDiarioSenhas)
#include "TesteDiarioSenhas.moc"
