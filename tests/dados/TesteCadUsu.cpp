// The user registry TFrmCadUsu against a fresh embedded database: the window, the edit area,
// adding, changing, deleting and searching, with hostile and foreign input and database errors.
#include "apoio/BancoTeste.h"
#include "apoio/RespondeModal.h"

#include "config/Configuracao.h"
#include "dados/SenhaHash.h"
#include "dados/uCadUsu.h"
#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "ui/CaixaMensagem.h"
#include "ui/uDispMsg.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// Builds the exact text the registry shows when a typed character has no Windows-1252 byte, with
// the offending character placed in it. buscaForaDoWin1252 and caractereForaDoWin1252 compare
// message boxes against this text in full, so any change to the registry's wording must be made
// here too.
QString Win1252(const QString &c)
{
    return QStringLiteral("O caractere \"%1\" não pode ser usado: o banco de dados só aceita as letras e sinais "
                          "do Windows-1252. Troque-o e tente de novo.")
        .arg(c);
}

// One USUARIOS row as Tabela reads it, in the select's column order: id, nome, login, senha. The
// senha field holds whatever the column stores, either a hash or plain text written by
// NovoUsuario.
struct Linha {
    qint64 id = 0;
    QString nome, login, senha;
};

}  // namespace

// Drives the user registry TFrmCadUsu against a shared test database. Each test starts with only
// the ADMIN row left in the table (see init), opens a window with Abre, and acts through its
// buttons and fields. It then checks the table with Tabela, the grid with Lista, and the recorded
// questions and message boxes. Tests that disconnect or replace DM leave that state behind, and
// the next init restores the connection.
class TesteCadUsu : public QObject {
    Q_OBJECT

private:
    // Holds Tavolin.ini for the whole run. The configuration file is pointed here in initTestCase,
    // so the directory must outlive every test.
    QTemporaryDir m_pasta;

    // Reads the table straight from the database, bypassing the registry's own query. Ordering by
    // id puts ADMIN first, because init keeps only that row and every later user takes a higher
    // value from the generator. The tests rely on this when they index t[0] and t[1].
    static QList<Linha> Tabela()
    {
        QList<Linha> linhas;
        // SQL_Tmp is a shared scratch query. finish() below releases it before the next caller
        // reopens it.
        DM->OpenSQL(DM->SQL_Tmp, QStringLiteral("select id, nome, login, senha from usuarios order by id"));
        while (DM->SQL_Tmp.next())
            linhas.append({DM->SQL_Tmp.value(0).toLongLong(), DM->SQL_Tmp.value(1).toString(),
                           DM->SQL_Tmp.value(2).toString(), DM->SQL_Tmp.value(3).toString()});
        DM->SQL_Tmp.finish();
        return linhas;
    }

    // A user written straight into the table; the password hashed only when asked (hashing is slow
    // on purpose).
    static qint64 NovoUsuario(const QString &nome, const QString &login, const QString &senha, bool hash = false)
    {
        // GEN_RASTRO_ID is the same generator the registry and the act history draw ids from. The
        // id returned here is therefore also the value the next user must exceed.
        const qint64 id = DM->NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        DM->ExecSQL(QStringLiteral("insert into usuarios (ID, Nome, Login, Senha) values (?, ?, ?, ?)"),
                    {id, nome, login, hash ? GeraHashSenha(senha) : senha});
        return id;
    }

    // The list as the clerk sees it: "Nome|Login" per row.
    static QStringList Lista(TFrmCadUsu &f)
    {
        QStringList l;
        // Column 0 is Nome and column 1 is Login, as janela checks against the header labels.
        const QAbstractItemModel *m = f.Grade->model();
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->index(r, 0).data().toString() + QLatin1Char('|') + m->index(r, 1).data().toString();
        return l;
    }

    // The same, sorted: the whole list is read without an order.
    static QStringList ListaOrdenada(TFrmCadUsu &f)
    {
        QStringList l = Lista(f);
        l.sort();
        return l;
    }

    // Selects the first grid row whose Nome matches exactly. Alterar and Excluir act on the
    // selected row, so the tests call this before pressing them.
    static void SelecionaNome(TFrmCadUsu &f, const QString &nome)
    {
        const QAbstractItemModel *m = f.Grade->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == nome) {
                f.Grade->selectRow(r);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no row named ") + nome));
    }

    // Returned as unique_ptr so the window is destroyed when the test ends. buscaForaDoWin1252
    // calls f.reset() to end one window early.
    static std::unique_ptr<TFrmCadUsu> Abre()
    {
        auto f = std::make_unique<TFrmCadUsu>();
        f->show();
        f->activateWindow();
        // Keyboard checks such as focusWidget and keyClick need the window active. A timeout only
        // warns, so later comparisons are the ones that fail.
        if (!QTest::qWaitForWindowActive(f.get()))
            qWarning("the registry did not become active");
        return f;
    }

    // Clears all three fields, then types each text character by character. The line edits' own
    // handling of typed input applies: "l" ends up as "L", as areaDeEdicao and the uppercase
    // expectations in incluir_data show.
    static void Preenche(TFrmCadUsu &f, const QString &nome, const QString &login, const QString &senha)
    {
        f.ED_Nome->clear();
        f.ED_Login->clear();
        f.ED_Psw->clear();
        RespondeModal::digitaCaracteres(f.ED_Nome, nome);
        RespondeModal::digitaCaracteres(f.ED_Login, login);
        RespondeModal::digitaCaracteres(f.ED_Psw, senha);
    }

private slots:
    // The configuration file must be set before BancoTeste::Conecta reads it. The DispMsg and
    // CaixaMensagem test modes record questions and boxes instead of showing them, so no test
    // blocks on a dialog.
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        DefineArquivoConfiguracao(m_pasta.filePath(QStringLiteral("Tavolin.ini")));
        QVERIFY2(BancoTeste::Conecta(), qPrintable(BancoTeste::UltimoErro()));
        DispMsgTeste::Ativa();
        CaixaMensagemTeste::Ativa();
    }

    // Reconnects first, because erroDoBancoDeixaAJanelaComoEstava and primeiraAberturaLeALista
    // leave DM disconnected.
    void init()
    {
        if (!DM->Conectado())
            DM->Conecta();
        // "is distinct from" also deletes rows whose login is null; a plain <> would evaluate null
        // for them and keep them.
        DM->ExecSQL(QStringLiteral("delete from usuarios where login is distinct from 'ADMIN'"));
        // Reopens the registry's list query without a search. A search left by an earlier test
        // would otherwise carry into this one's window, as buscaFicaParaAProximaJanela shows
        // happens between windows.
        DM->OpenSQL(DM->SQL_Usuarios, QStringLiteral("select * from usuarios"));
        DispMsgTeste::LimpaPerguntas();
        CaixaMensagemTeste::Limpa();
    }

    // DM is deleted here, after every window owned by a test has been destroyed.
    void cleanupTestCase()
    {
        delete DM;
        DispMsgTeste::Desativa();
        CaixaMensagemTeste::Desativa();
    }

    // Checks the closed layout: 357 by 224 with the edit area hidden, the field length limits, the
    // toolbar order and the two grid columns.
    void janela()
    {
        auto f = Abre();
        QCOMPARE(f->windowTitle(), QStringLiteral("Cadastro de Uauários"));
        QCOMPARE(f->size(), QSize(357, 224));
        QVERIFY(!f->FundoEdit->isVisible());
        QVERIFY(!f->incluindo);
        QCOMPARE(f->findChild<QWidget *>(QStringLiteral("FundoEdit")), f->FundoEdit);
        QCOMPARE(f->findChild<QLineEdit *>(QStringLiteral("ed_Busca")), f->ed_Busca);
        for (const char *nome : {"ED_Nome", "ED_Login", "ED_Psw"})
            QVERIFY(f->FundoEdit->findChild<QLineEdit *>(QLatin1String(nome)));
        QCOMPARE(f->ED_Nome->maxLength(), 30);
        QCOMPARE(f->ED_Login->maxLength(), 10);
        QCOMPARE(f->ED_Psw->maxLength(), 10);
        QCOMPARE(f->ED_Psw->echoMode(), QLineEdit::Password);
        QCOMPARE(f->BtnIncluir->toolTip(), QStringLiteral("Incluir"));
        QCOMPARE(f->BtnAlterar->toolTip(), QStringLiteral("Alterar"));
        QCOMPARE(f->BtnExcluir->toolTip(), QStringLiteral("Excluir"));
        QCOMPARE(f->BtnLocalizar->text(), QStringLiteral("Localizar"));
        QCOMPARE(f->Barra->actions().indexOf(f->BtnIncluir), 0);
        QVERIFY(f->Barra->actions().indexOf(f->BtnLocalizar) > f->Barra->actions().indexOf(f->BtnExcluir));
        // "Localizar" at the right end of the toolbar, the search field just before it.
        const QWidget *localizar = f->Barra->widgetForAction(f->BtnLocalizar);
        // A 16-pixel slack allows for the toolbar's own margin and extension area while still
        // requiring Localizar to sit at the right end.
        QVERIFY(localizar->geometry().right() >= f->Barra->width() - 16);
        QVERIFY(f->ed_Busca->geometry().right() < localizar->geometry().left());
        QVERIFY(f->ed_Busca->geometry().left() > f->Barra->widgetForAction(f->BtnExcluir)->geometry().right());
        QCOMPARE(f->BtnOk->text(), QStringLiteral("OK"));
        QVERIFY(f->BtnOk->isDefault());
        QCOMPARE(f->BtnCancela->text(), QStringLiteral("Cancela"));
        QCOMPARE(f->BtnFechar->text(), QStringLiteral("Fechar"));
        const QAbstractItemModel *m = f->Grade->model();
        QCOMPARE(m->columnCount(), 2);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Login"));
        QCOMPARE(f->Grade->columnWidth(0), 200);
        QCOMPARE(f->Grade->columnWidth(1), 86);
        // After init only the admin row is left, so the grid holds exactly one line.
        QCOMPARE(Lista(*f), QStringList{QStringLiteral("Administrador|ADMIN")});
    }

    void areaDeEdicao()
    {
        auto f = Abre();
        // Space below Fechar while the edit area is closed. The same margin after growing to 348
        // shows the buttons move down with the new area rather than being covered by it.
        const int margem = f->height() - f->BtnFechar->geometry().bottom();
        f->BtnIncluir->trigger();
        QVERIFY(f->incluindo);
        QVERIFY(f->FundoEdit->isVisible());
        QCOMPARE(f->size(), QSize(357, 348));
        QCOMPARE(f->focusWidget(), f->ED_Nome);
        QCOMPARE(f->height() - f->BtnFechar->geometry().bottom(), margem);
        // BtnAlterar with the area already open neither resizes nor hides it; it only clears
        // incluindo.
        f->BtnAlterar->trigger();  // shown already: only the mode changes
        QVERIFY(!f->incluindo);
        QCOMPARE(f->height(), 348);
        Preenche(*f, QStringLiteral("Nome"), QStringLiteral("l"), QStringLiteral("p"));
        f->BtnCancela->click();
        QVERIFY(!f->incluindo);
        QVERIFY(!f->FundoEdit->isVisible());
        QCOMPARE(f->height(), 224);
        // Cancela writes nothing: only ADMIN remains.
        QCOMPARE(Tabela().size(), 1);
        // The fields keep what was typed while the window is open.
        f->BtnIncluir->trigger();
        QCOMPARE(f->ED_Nome->text(), QStringLiteral("Nome"));
        QCOMPARE(f->ED_Login->text(), QStringLiteral("L"));
    }

    // Each row gives what is typed in the three fields, the login the table must hold, the
    // password text the login dialog would pass after trimming, and whether that login succeeds.
    void incluir_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("loginGravado");
        QTest::addColumn<QString>("senhaLogin");  // what the login dialog passes, trimmed
        QTest::addColumn<bool>("entra");
        QTest::newRow("simples") << "Maria" << "maria" << "segredo" << "MARIA" << "SEGREDO" << true;
        QTest::newRow("aspas") << "D'Ávila \"Zé\"" << "o'b" << "a'b''" << "O'B" << "A'B''" << true;
        QTest::newRow("acentos") << "João Conceição" << "joão" << "ção" << "JOÃO" << "ÇÃO" << true;
        QTest::newRow("SQL") << "x'); delete from usuarios; --" << "' or 1=1 -" << "' or ''='" << "' OR 1=1 -"
                             << "' OR ''='" << true;
        // Stored as typed; the database compares ignoring trailing blanks, and the login trims.
        QTest::newRow("brancos no fim") << "  Ana  " << "ana " << "senha  " << "ANA " << "SENHA" << true;
        QTest::newRow("branco na frente do login") << "Bia" << " bia" << "x" << " BIA" << "X" << false;
        QTest::newRow("branco na frente da senha") << "Cid" << "cid" << " x" << "CID" << "X" << false;
        // 30 é characters fill NOME exactly, since each is one Windows-1252 byte. In the next row
        // the typed 35, 14 and 12 characters are cut to 30, 10 and 10, and the ten-character
        // password still logs in.
        QTest::newRow("nos limites") << QString(30, QChar(0xE9)) << QString(10, QLatin1Char('z')) << QString(10, QLatin1Char('q'))
                                     << QString(10, QLatin1Char('Z')) << QString(10, QLatin1Char('Q')) << true;
        QTest::newRow("além dos limites") << QString(35, QLatin1Char('n')) << QString(14, QLatin1Char('l'))
                                          << QString(12, QLatin1Char('s')) << QString(10, QLatin1Char('L'))
                                          << QString(10, QLatin1Char('S')) << true;
    }

    void incluir()
    {
        QFETCH(QString, nome);
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(QString, loginGravado);
        QFETCH(QString, senhaLogin);
        QFETCH(bool, entra);
        auto f = Abre();
        // An act recorded in between leaves a gap: users and acts share the generator.
        const qint64 antes = DM->NextGenerator(QStringLiteral("GEN_RASTRO_ID"));
        f->BtnIncluir->trigger();
        Preenche(*f, nome, login, senha);
        f->BtnOk->click();
        // No box means no Windows-1252 or database complaint, even for the quote and SQL rows, so
        // the texts reach the table as values.
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
        QVERIFY(!f->FundoEdit->isVisible());
        QVERIFY(!f->incluindo);
        const QList<Linha> t = Tabela();
        QCOMPARE(t.size(), 2);
        const Linha &novo = t.last();
        QCOMPARE(novo.id, antes + 1);
        // left(30) mirrors the name field's maxLength, so the over-long row still compares equal.
        QCOMPARE(novo.nome, nome.left(30));
        QCOMPARE(novo.login, loginGravado);
        QVERIFY2(EhHashSenha(novo.senha), qPrintable(novo.senha));
        QVERIFY(Lista(*f).contains(nome.left(30) + QLatin1Char('|') + loginGravado));
        // The new user logs in; the dialog trims what was typed.
        QString logado;
        // The trimmed login mirrors the dialog. This call passes "BIA" where the table holds "
        // BIA", which is the case that makes entra false.
        QCOMPARE(ConfereLogin(loginGravado.trimmed(), senhaLogin, &logado), entra);
        if (entra)
            QCOMPARE(logado, nome.left(30));
    }

    // Duplicate logins are accepted, giving 3 rows with ADMIN. Logging in with IGUAL and DOIS
    // returns "Dois", so the password decides which row matches.
    void doisUsuariosComOMesmoLogin()
    {
        auto f = Abre();
        for (const QString &nome : {QStringLiteral("Um"), QStringLiteral("Dois")}) {
            f->BtnIncluir->trigger();
            Preenche(*f, nome, QStringLiteral("igual"), nome);
            f->BtnOk->click();
        }
        QCOMPARE(Tabela().size(), 3);
        QString logado;
        QVERIFY(ConfereLogin(QStringLiteral("IGUAL"), QStringLiteral("DOIS"), &logado));
        QCOMPARE(logado, QStringLiteral("Dois"));
    }

    void alterarMudaSoASelecionada()
    {
        const qint64 id = NovoUsuario(QStringLiteral("Antigo"), QStringLiteral("ANTIGO"), QStringLiteral("VELHA"));
        // The user was inserted behind the registry's back; reopening the list query lets the grid
        // show it.
        DM->OpenSQL(DM->SQL_Usuarios, QStringLiteral("select * from usuarios"));
        auto f = Abre();
        SelecionaNome(*f, QStringLiteral("Antigo"));
        f->BtnAlterar->trigger();
        QVERIFY(!f->incluindo);
        Preenche(*f, QStringLiteral("Novo O'Nome"), QStringLiteral("novo"), QStringLiteral("nova"));
        f->BtnOk->click();
        QVERIFY(!f->FundoEdit->isVisible());
        const QList<Linha> t = Tabela();
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].login, QStringLiteral("ADMIN"));
        // The same id with new values shows the row was updated in place, not deleted and
        // re-added. The password was typed as "nova" and is hashed as "NOVA".
        QCOMPARE(t[1].id, id);
        QCOMPARE(t[1].nome, QStringLiteral("Novo O'Nome"));
        QCOMPARE(t[1].login, QStringLiteral("NOVO"));
        QVERIFY(ConfereHashSenha(QStringLiteral("NOVA"), t[1].senha));
        QVERIFY(Lista(*f).contains(QStringLiteral("Novo O'Nome|NOVO")));
    }

    void alterarLogoAoAbrirGravaVazios()
    {
        NovoUsuario(QStringLiteral("Alvo"), QStringLiteral("ALVO"), QStringLiteral("X"));
        // Descending by name puts Alvo first. That first row is the current one when the window
        // opens, even with nothing selected.
        DM->OpenSQL(DM->SQL_Usuarios, QStringLiteral("select * from usuarios order by nome desc"));
        auto f = Abre();
        QCOMPARE(Lista(*f).first(), QStringLiteral("Alvo|ALVO"));  // the first row is the current one
        f->BtnAlterar->trigger();
        // A fresh window has empty fields, so OK here overwrites Alvo with an empty name, an empty
        // login and the hash of an empty password, as checked below.
        QVERIFY(f->ED_Nome->text().isEmpty());
        f->BtnOk->click();
        const QList<Linha> t = Tabela();
        QCOMPARE(t[1].nome, QString());
        QCOMPARE(t[1].login, QString());
        QVERIFY(ConfereHashSenha(QString(), t[1].senha));
        QCOMPARE(t[0].nome, QStringLiteral("Administrador"));
    }

    // A search for NINGUEM empties the list. Alterar+OK and Excluir then each raise the same
    // question, two in all, and nothing is written.
    void semSelecaoNaoGrava()
    {
        auto f = Abre();
        f->ed_Busca->setText(QStringLiteral("NINGUEM"));
        f->BtnLocalizar->trigger();
        QVERIFY(Lista(*f).isEmpty());
        f->BtnAlterar->trigger();
        Preenche(*f, QStringLiteral("X"), QStringLiteral("x"), QStringLiteral("x"));
        f->BtnOk->click();
        f->BtnExcluir->trigger();
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 2);
        for (const auto &p : perguntas) {
            QCOMPARE(p.texto, QStringLiteral("Selecione um usuário na lista."));
            QCOMPARE(p.tipo, 1);
        }
        QCOMPARE(Tabela().size(), 1);
        QVERIFY(f->FundoEdit->isVisible());  // the clerk can still pick a row and confirm
        // A row deselected by the clerk counts as none.
        f->ed_Busca->clear();
        f->BtnLocalizar->trigger();
        f->Grade->selectionModel()->clearSelection();
        f->BtnOk->click();
        QCOMPARE(Tabela()[0].nome, QStringLiteral("Administrador"));
    }

    // The letter the stubbed question will answer with, and whether the row must then be gone.
    void excluir_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("exclui");
        QTest::newRow("Sim") << "S" << true;
        QTest::newRow("Não") << "N" << false;
    }

    void excluir()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, exclui);
        NovoUsuario(QStringLiteral("Zé D'Ávila"), QStringLiteral("ZE"), QStringLiteral("X"));
        auto f = Abre();
        f->BtnLocalizar->trigger();  // ordered by name: Administrador, Zé D'Ávila
        SelecionaNome(*f, QStringLiteral("Zé D'Ávila"));
        // The answer is queued before the trigger, because the question is asked inside
        // BtnExcluir's handler.
        DispMsgTeste::Enfileira(resposta.at(0));
        f->BtnExcluir->trigger();
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        // The name follows a \r inside the question text. tipo 2 here differs from the tipo 1 of
        // the "select a user" notice in semSelecaoNaoGrava.
        QCOMPARE(perguntas[0].texto, QStringLiteral("Deseja excluir o usuário\rZé D'Ávila"));
        QCOMPARE(perguntas[0].titulo, QStringLiteral("Exclusão"));
        QCOMPARE(perguntas[0].tipo, 2);
        QCOMPARE(perguntas[0].erro, false);
        QCOMPARE(Tabela().size(), exclui ? 1 : 2);
        // The grid is reread after an answered S, so its size follows the table.
        QCOMPARE(Lista(*f).size(), exclui ? 1 : 2);
        QCOMPARE(Tabela()[0].login, QStringLiteral("ADMIN"));
    }

    // After a deletion the list is opened again under the search in force.
    void excluirReabreComABusca()
    {
        NovoUsuario(QStringLiteral("Zé D'Ávila"), QStringLiteral("ZE"), QStringLiteral("X"));
        NovoUsuario(QStringLiteral("Zilda"), QStringLiteral("ZILDA"), QStringLiteral("X"));
        NovoUsuario(QStringLiteral("Outro"), QStringLiteral("OUTRO"), QStringLiteral("X"));
        auto f = Abre();
        f->ed_Busca->setText(QStringLiteral("Z"));
        f->BtnLocalizar->trigger();
        // Searching "Z" matches Zilda and Zé D'Ávila but not Outro or ADMIN. Zilda sorts first
        // because é (byte 0xE9) orders above i (0x69).
        QCOMPARE(Lista(*f), QStringList({QStringLiteral("Zilda|ZILDA"), QStringLiteral("Zé D'Ávila|ZE")}));
        SelecionaNome(*f, QStringLiteral("Zé D'Ávila"));
        DispMsgTeste::Enfileira(QChar(u'S'));
        f->BtnExcluir->trigger();
        QCOMPARE(Tabela().size(), 3);
        // The list after deletion keeps the "Z" filter: Outro is still in the table (3 rows) but
        // not shown.
        QCOMPARE(Lista(*f), QStringList{QStringLiteral("Zilda|ZILDA")});
    }

    // digitado is what is typed, campo what the search field shows after Localizar (trimmed and in
    // capitals), and nomes the names listed, in order.
    void localizar_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QStringList>("nomes");
        const QStringList todos{"Administrador", "Ana Maria", "João Conceição", "Mariana", "Pedro_X", "Zé 100%"};
        QTest::newRow("parte do nome") << "ana" << "ANA" << QStringList{"Ana Maria", "Mariana"};
        QTest::newRow("aparado, nome ou login") << "  mari  " << "MARI" << QStringList{"Ana Maria", "Mariana"};
        QTest::newRow("só o login") << "p100" << "P100" << QStringList{"Pedro_X"};
        QTest::newRow("vazio: todos por nome") << "   " << "" << todos;
        // % and _ are not escaped, so they work as LIKE wildcards. "100%" matches Pedro_X through
        // its login P100 as well as "Zé 100%".
        QTest::newRow("% é curinga") << "%" << "%" << todos;
        QTest::newRow("_ é curinga") << "o_x" << "O_X" << QStringList{"Pedro_X"};
        QTest::newRow("100% acha 100 seguido de qualquer coisa") << "100%" << "100%" << QStringList{"Pedro_X", "Zé 100%"};
        QTest::newRow("SQL é só texto") << "' or 1=1 --" << "' OR 1=1 --" << QStringList{};
        QTest::newRow("aspas") << "d'a" << "D'A" << QStringList{};
        QTest::newRow("acento") << "conceição" << "CONCEIÇÃO" << QStringList{"João Conceição"};
        // An 8000-character search must run without an error box and simply find nobody.
        QTest::newRow("longo") << QString(8000, QLatin1Char('a')) << QString(8000, QLatin1Char('A')) << QStringList{};
    }

    void localizar()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, campo);
        QFETCH(QStringList, nomes);
        NovoUsuario(QStringLiteral("Ana Maria"), QStringLiteral("AMARIA"), QStringLiteral("X"));
        NovoUsuario(QStringLiteral("Mariana"), QStringLiteral("MNA"), QStringLiteral("X"));
        NovoUsuario(QStringLiteral("João Conceição"), QStringLiteral("JOAO"), QStringLiteral("X"));
        NovoUsuario(QStringLiteral("Pedro_X"), QStringLiteral("P100"), QStringLiteral("X"));
        NovoUsuario(QStringLiteral("Zé 100%"), QStringLiteral("ZE"), QStringLiteral("X"));
        auto f = Abre();
        RespondeModal::digitaCaracteres(f->ed_Busca, digitado);
        f->BtnLocalizar->trigger();
        // The first box's text is printed on failure so an unexpected database error is visible.
        QVERIFY2(CaixaMensagemTeste::Registros().isEmpty(),
                 qPrintable(CaixaMensagemTeste::Registros().value(0).texto));
        QCOMPARE(f->ed_Busca->text(), campo);
        QStringList achados;
        for (const QString &l : Lista(*f))
            achados << l.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(achados, nomes);
    }

    void buscaForaDoWin1252()
    {
        auto f = Abre();
        // 中 has no Windows-1252 byte, so the search is refused with a box and the list keeps its
        // previous content.
        RespondeModal::digitaCaracteres(f->ed_Busca, QStringLiteral("中"));
        f->BtnLocalizar->trigger();
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].texto, Win1252(QStringLiteral("中")));
        QCOMPARE(Lista(*f), QStringList{QStringLiteral("Administrador|ADMIN")});
        // The next window does not run the refused search again: it lists every user.
        f.reset();
        NovoUsuario(QStringLiteral("Bia"), QStringLiteral("BIA"), QStringLiteral("X"));
        auto g = Abre();
        // Sorted because the refused search was not kept and the next window reads the whole list
        // without an order. The box count stays at 1, so the new window raised nothing.
        QCOMPARE(ListaOrdenada(*g), QStringList({QStringLiteral("Administrador|ADMIN"), QStringLiteral("Bia|BIA")}));
        QCOMPARE(CaixaMensagemTeste::Registros().size(), 1);
    }

    // A search stays in force after an insert and into the next window. "ANA" matches both Ana and
    // Joana, whose login JO does not matter here.
    void buscaFicaParaAProximaJanela()
    {
        NovoUsuario(QStringLiteral("Ana"), QStringLiteral("ANA"), QStringLiteral("X"));
        {
            auto f = Abre();
            f->ed_Busca->setText(QStringLiteral("ANA"));
            f->BtnLocalizar->trigger();
            // A new user under the search: the list is reopened with the same search.
            f->BtnIncluir->trigger();
            Preenche(*f, QStringLiteral("Joana"), QStringLiteral("jo"), QStringLiteral("x"));
            f->BtnOk->click();
            QCOMPARE(Lista(*f), QStringList({QStringLiteral("Ana|ANA"), QStringLiteral("Joana|JO")}));
            // Escape closes the window. The block's end then destroys it before the second window
            // opens.
            QTest::keyClick(f.get(), Qt::Key_Escape);
            QVERIFY(!f->isVisible());
        }
        auto g = Abre();
        QCOMPARE(Lista(*g), QStringList({QStringLiteral("Ana|ANA"), QStringLiteral("Joana|JO")}));
    }

    // The data module reads the list only when the registry first needs it (as after start-up):
    // the registry reads it as it opens; without a connection it says so and opens empty.
    void primeiraAberturaLeALista()
    {
        NovoUsuario(QStringLiteral("Bia"), QStringLiteral("BIA"), QStringLiteral("X"));
        // A fresh TDM has not read the list yet, so opening the registry must trigger that read
        // itself.
        delete DM;
        DM = new TDM();
        {
            auto f = Abre();
            QCOMPARE(ListaOrdenada(*f), QStringList({QStringLiteral("Administrador|ADMIN"), QStringLiteral("Bia|BIA")}));
            QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
        }
        delete DM;
        DM = new TDM();
        // Disconnected before the window opens: the registry opens with an empty grid and one
        // critical box instead of failing.
        DM->Desconecta();
        auto f = Abre();
        QVERIFY(Lista(*f).isEmpty());
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].texto, QStringLiteral("Sem conexão com o banco de dados."));
        QCOMPARE(caixas[0].icone, QMessageBox::Critical);
    }

    // Enter in the search field does not search. The text stays " X ", untrimmed, whereas
    // Localizar would trim it, as localizar_data shows.
    void enterNaBusca()
    {
        auto f = Abre();
        f->ed_Busca->setFocus();
        RespondeModal::digitaCaracteres(f->ed_Busca, QStringLiteral(" x "));
        QTest::keyClick(f->ed_Busca, Qt::Key_Return);
        QCOMPARE(f->ed_Busca->text(), QStringLiteral(" X "));  // no search ran
        QCOMPARE(Lista(*f).size(), 1);
        QVERIFY(f->isVisible());
        // With the edit area shown, Enter there presses OK.
        f->BtnIncluir->trigger();
        Preenche(*f, QStringLiteral("Pelo Enter"), QStringLiteral("enter"), QStringLiteral("x"));
        f->ed_Busca->setFocus();
        // With the edit area open, Enter reaches the default button OK (janela checks isDefault),
        // so the user is written even from the search field.
        QTest::keyClick(f->ed_Busca, Qt::Key_Return);
        QCOMPARE(Tabela().size(), 2);
        QVERIFY(!f->FundoEdit->isVisible());
        QVERIFY(f->isVisible());
    }

    void escapeFechaSemGravar()
    {
        auto f = Abre();
        f->BtnIncluir->trigger();
        Preenche(*f, QStringLiteral("Não gravar"), QStringLiteral("ng"), QStringLiteral("x"));
        // Escape closes the window from inside a field without asking anything and without saving
        // the typed user.
        QTest::keyClick(f->ED_Nome, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QCOMPARE(Tabela().size(), 1);
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
    }

    void caractereForaDoWin1252()
    {
        auto f = Abre();
        f->BtnIncluir->trigger();
        // Ł has no Windows-1252 byte. OK shows a box naming it and leaves the window still adding,
        // with the text as typed.
        Preenche(*f, QStringLiteral("Łukasz"), QStringLiteral("lukasz"), QStringLiteral("x"));
        f->BtnOk->click();
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].texto, Win1252("Ł"));
        // The window as it was: still adding, with the typed texts.
        QVERIFY(f->FundoEdit->isVisible());
        QVERIFY(f->incluindo);
        QCOMPARE(f->ED_Nome->text(), QStringLiteral("Łukasz"));
        QCOMPARE(Tabela().size(), 1);
        // The clerk mends the name and confirms again.
        f->ED_Nome->setText(QStringLiteral("Lukasz"));
        f->BtnOk->click();
        QCOMPARE(Tabela().size(), 2);
    }

    void erroDoBancoDeixaAJanelaComoEstava()
    {
        auto f = Abre();
        f->BtnIncluir->trigger();
        Preenche(*f, QStringLiteral("Sem banco"), QStringLiteral("sb"), QStringLiteral("x"));
        // Disconnecting after filling the fields makes both OK and Localizar fail with a box each.
        // The window stays in add mode, and the grid keeps the rows it already showed.
        DM->Desconecta();
        f->BtnOk->click();
        f->ed_Busca->setText(QStringLiteral("ADM"));
        f->BtnLocalizar->trigger();
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 2);
        QCOMPARE(caixas[0].texto, QStringLiteral("Sem conexão com o banco de dados."));
        QCOMPARE(caixas[0].icone, QMessageBox::Critical);
        QVERIFY(f->FundoEdit->isVisible());
        QVERIFY(f->incluindo);
        QCOMPARE(Lista(*f), QStringList{QStringLiteral("Administrador|ADMIN")});
        // After reconnecting, the same texts are still in the fields and a second OK writes them.
        DM->Conecta();
        f->BtnOk->click();
        QCOMPARE(Tabela().size(), 2);
    }

    // Runs the registry under exec(). quandoAbrir's callback acts once the dialog is open: Incluir
    // focuses ED_Nome, "Modal" is typed there, Return presses OK and Escape ends exec().
    void modalDeVerdade()
    {
        TFrmCadUsu f;
        auto vigia = RespondeModal::quandoAbrir([](QWidget *janela) {
            auto *cad = qobject_cast<TFrmCadUsu *>(janela);
            cad->BtnIncluir->trigger();
            RespondeModal::digita(janela, QStringLiteral("Modal"));
            RespondeModal::pressionaTecla(janela, Qt::Key_Return);
            RespondeModal::pressionaTecla(janela, Qt::Key_Escape);
        });
        f.exec();
        // Confirms the callback really ran, so the row count below is not the result of a dialog
        // that closed on its own.
        QVERIFY(vigia->executada);
        QCOMPARE(Tabela().size(), 2);
        QCOMPARE(Tabela().last().nome, QStringLiteral("Modal"));
    }
};

// Supplies main(), which creates the application object the windows need and runs every private
// slot in order.
QTEST_MAIN(TesteCadUsu)
#include "TesteCadUsu.moc"
