// The main window end to end, offscreen: start-up with a fresh embedded database and the stand-in
// stock, login, the seal commands through the clipboard and the printer, themes, settings at
// close, logout, and the early ends that write nothing.
#include "apoio/BancoTeste.h"
#include "apoio/EstacaoTeste.h"
#include "apoio/RespondeModal.h"
#include "apoio/ServicoTeste.h"
#include "app/Aplicacao.h"
#include "app/RadioGroup.h"
#include "app/Temas.h"
#include "app/uMain.h"
#include "atualizacao/uCheckNewVersion.h"
#include "config/Configuracao.h"
#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "estoque/uCarregaDLL.h"
#include "estoque/uSelos.h"
#include "impressao/Uprn.h"
#include "ui/CaixaMensagem.h"
#include "ui/uDispMsg.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleOptionFrame>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Shared setup: initTestCase builds the database, the station folders and the settings path once.
// init loads a fresh stock batch and rewrites the settings before each test. cleanup destroys the
// window and releases the seal library and DM, so each test that calls abre starts from a new
// TMainFrm and a new connection.
class TesteMainFrm : public QObject {
    Q_OBJECT

private:
    // Holds the station folders for the whole run; QTemporaryDir removes it when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    QString m_banco;
    QString m_ini;         // the program's settings file
    QString m_iniEstoque;  // the stand-in's NerixGeral.ini
    std::unique_ptr<TMainFrm> m_janela;
    // Counts the stock batches loaded so far, so each test's batch has numbers no earlier test
    // used.
    int m_lote = 0;

    static int roda(const QStringList &args, QString *saida = nullptr) { return EstacaoTeste::RodaFerramenta(args, saida); }

    // Runs the tool's "lista" command, splits the output into lines and each line at tabs, and
    // returns the fields of the row whose first field is the seal number. It returns an empty list
    // when no row matches. The tests read field 2 as the seal's state and fields 11 and 12 as the
    // act and the charge.
    QStringList linhaEstoque(const QString &numero)
    {
        QString saida;
        roda({QStringLiteral("--ini"), m_iniEstoque, QStringLiteral("lista")}, &saida);
        for (const QString &l : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList campos = l.split(QLatin1Char('\t'));
            if (campos.value(0) == numero)
                return campos;
        }
        return {};
    }

    // The settings file as a test starts it: the database, a server path (no search), a theme.
    void escreveIni(const QString &tema = QStringLiteral("Iceberg Classico"), const QString &banco = QString())
    {
        // Truncate discards whatever the previous test or the window's close wrote, so each test
        // starts from these same settings.
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The line ends are CRLF. An empty banco uses the test database. Top=40 and Left=60 come
        // back as the window position (60, 40) in inicio, and LastAto=1 selects the second act.
        const QString texto = QStringLiteral("[GERAL]\r\nCaminhoServer=SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb\r\nDB=%1\r\n"
                                             "LastAto=1\r\n[Janela]\r\nTema=%2\r\nTop=40\r\nLeft=60\r\n")
                                  .arg(banco.isEmpty() ? m_banco : banco, tema);
        f.write(texto.toUtf8());
    }

    QByteArray conteudoIni()
    {
        QFile f(m_ini);
        // An unreadable file gives an empty array. fimAntecipado compares these bytes before and
        // after a run.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString valorIni(const QString &secao, const QString &chave)
    {
        // The "<ausente>" default keeps a missing key apart from a key saved empty.
        return LeValorConfiguracao(secao, chave, QStringLiteral("<ausente>"));
    }

    // The login window's answer: the first user, or "Sair" confirmed through the seam.
    std::shared_ptr<RespondeModal::Vigia> respondeLogin(bool entra)
    {
        // The class filter keeps this watcher off any other modal window that opens before the
        // login.
        return RespondeModal::quandoAbrir(
            [entra](QWidget *w) {
                if (entra) {
                    // The fields are filled directly rather than typed. The casts assume the login
                    // window has both line edits under these names.
                    qobject_cast<QLineEdit *>(RespondeModal::filho(w, QStringLiteral("ED_Usuario")))->setText(QStringLiteral("ADMIN"));
                    auto *senha = qobject_cast<QLineEdit *>(RespondeModal::filho(w, QStringLiteral("ED_Senha")));
                    senha->setText(QStringLiteral("ADMIN"));
                    // OK with the focus in the user field only moves it to the password field.
                    senha->setFocus();
                    // With the focus now in the password field, the OK button submits the login.
                    RespondeModal::clica(w, QStringLiteral("BtnOk"));
                } else {
                    // The answer is queued before the click, so it is ready when the click's
                    // handling asks the question.
                    DispMsgTeste::Enfileira(QLatin1Char('S'));
                    RespondeModal::clica(w, QStringLiteral("BtnSair"));
                }
            },
            QStringLiteral("TFrmSenha"));
    }

    // Nenhum registers no watcher; it is for starts that end before any login window opens.
    enum class Login { Entra, Sai, Nenhum };

    // Creates and shows the main window and waits until the login is done or the program ends.
    TMainFrm *abre(Login login = Login::Entra)
    {
        // The watcher must exist before show, because the login window opens from the start-up
        // that showing triggers.
        std::shared_ptr<RespondeModal::Vigia> vigia;
        if (login != Login::Nenhum)
            vigia = respondeLogin(login == Login::Entra);
        m_janela = std::make_unique<TMainFrm>();
        m_janela->show();
        // QTRY_VERIFY_WITH_TIMEOUT ends in a plain return on failure, so it sits in a void lambda
        // inside this function that returns a pointer. On failure the test is marked failed and
        // abre still returns the window. The 20 s covers start-up with the database and the
        // library load.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(m_janela->ComSenha || m_janela->Encerrando(), 20000); }();
        if (vigia)
            [&] { QTRY_VERIFY(vigia->executada); }();
        return m_janela.get();
    }

    // Tears down in the order the next abre needs. The window is closed only when it is not
    // already ending, then destroyed. The seal library is released next, and the data module is
    // deleted last, with the global cleared so a later start creates a new one.
    void fecha()
    {
        if (m_janela && !m_janela->Encerrando())
            m_janela->close();
        m_janela.reset();
        FinalizaSelos();
        delete DM;
        DM = nullptr;
    }

    void carregaLote()
    {
        ++m_lote;
        // The prefix is zero-padded to three digits. For m_lote 1 the prefix is "M001" and the
        // range is "M00100001-M00100003": three seals per test.
        const QString p = QStringLiteral("M%1").arg(m_lote, 3, 10, QLatin1Char('0'));
        // An exit code other than 0 means the batch did not load, and the test fails here in init
        // before its body runs.
        QCOMPARE(roda({QStringLiteral("--ini"), m_iniEstoque, QStringLiteral("carrega"),
                       p + QStringLiteral("00001-") + p + QStringLiteral("00003")}),
                 0);
    }

    int linhasRastro()
    {
        QSqlQuery q(DM->db());
        // -1 on a failed query, so a count comparison against a real number fails instead of
        // passing.
        if (!q.exec(QStringLiteral("select count(*) from RASTRO")) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    QString exibicao(const QString &selo)
    {
        // Formats a seal as the clipboard text shows it. Characters 0 to 3, a dash, characters 4
        // to 8, a space, then characters 10 to 12; character 9 is skipped. For "abcdefghijklm"
        // this gives "abcd-efghi klm".
        return selo.left(4) + QLatin1Char('-') + selo.mid(4, 5) + QLatin1Char(' ') + selo.mid(10, 3);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Cria returns an empty path on failure, and UltimoErro explains why.
        m_banco = BancoTeste::Cria();
        QVERIFY2(!m_banco.isEmpty(), qPrintable(BancoTeste::UltimoErro()));
        const EstacaoTeste::Pastas estacao = EstacaoTeste::Cria(m_dir.path());
        QVERIFY(estacao.valida());
        m_iniEstoque = estacao.iniEstoque;
        // The program folder and the settings file are set before any window exists, because the
        // window reads its settings while it is being built.
        DefinePastaPrograma(estacao.programa);
        m_ini = estacao.programa + QStringLiteral("/Tavolin.ini");
        DefineArquivoConfiguracao(m_ini);
        // The message seams are switched on, so the questions and boxes are answered from queues
        // and recorded instead of shown.
        DispMsgTeste::Ativa();
        CaixaMensagemTeste::Ativa();
        // The program's own look: style, start theme, face and icon.
        PreparaAparencia(*qApp);
    }

    void init()
    {
        // The batch is loaded before the settings are written, so every test has three unused
        // seals and the settings as escreveIni gives them.
        carregaLote();
        escreveIni();
        // Questions and boxes recorded by the previous test are cleared, so the counts checked
        // below belong to this test alone.
        DispMsgTeste::LimpaPerguntas();
        CaixaMensagemTeste::Limpa();
    }

    // QtTest calls cleanup after every test function, failed ones included, so a window left open
    // by a failure does not reach the next test.
    void cleanup() { fecha(); }

    void cleanupTestCase()
    {
        // The print window is cleared and the program folder is reset before the seams are
        // switched off.
        DefineFrmImpr(nullptr);
        DefinePastaPrograma(QString());
        DispMsgTeste::Desativa();
        CaixaMensagemTeste::Desativa();
    }

    // Every control at its place and size, in the client area below the menu bar.
    void controles_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QRect>("lugar");
        // Rectangles in the central widget's coordinates, the area below the menu bar.
        QTest::newRow("BarraFerramentas") << QStringLiteral("BarraFerramentas") << QRect(0, 0, 652, 35);
        QTest::newRow("BtnCadUsu") << QStringLiteral("BtnCadUsu") << QRect(10, 2, 30, 30);
        QTest::newRow("BtnCfgResolucao") << QStringLiteral("BtnCfgResolucao") << QRect(44, 2, 30, 30);
        QTest::newRow("BtnLogout") << QStringLiteral("BtnLogout") << QRect(78, 2, 30, 30);
        QTest::newRow("BtnSair") << QStringLiteral("BtnSair") << QRect(112, 2, 30, 30);
        QTest::newRow("BtnAtu") << QStringLiteral("BtnAtu") << QRect(219, 2, 30, 30);
        QTest::newRow("lblUsuario") << QStringLiteral("lblUsuario") << QRect(138, 51, 499, 20);
        QTest::newRow("BtnClip") << QStringLiteral("BtnClip") << QRect(14, 83, 149, 32);
        QTest::newRow("BtnPrn") << QStringLiteral("BtnPrn") << QRect(183, 83, 149, 32);
        QTest::newRow("CB_Atos") << QStringLiteral("CB_Atos") << QRect(14, 139, 318, 24);
        QTest::newRow("ED_Livro") << QStringLiteral("ED_Livro") << QRect(14, 188, 105, 24);
        QTest::newRow("ED_Folha") << QStringLiteral("ED_Folha") << QRect(149, 188, 53, 24);
        QTest::newRow("ED_Termo") << QStringLiteral("ED_Termo") << QRect(251, 188, 81, 24);
        QTest::newRow("BtnSelaLivro") << QStringLiteral("BtnSelaLivro") << QRect(14, 224, 110, 35);
        QTest::newRow("BtnSelaCert") << QStringLiteral("BtnSelaCert") << QRect(222, 224, 110, 35);
        QTest::newRow("moldura") << QStringLiteral("MolduraSelo") << QRect(379, 110, 224, 109);
        QTest::newRow("lblTraslado") << QStringLiteral("lblTraslado") << QRect(381, 92, 220, 19);
        QTest::newRow("img") << QStringLiteral("img") << QRect(381, 112, 220, 105);
        QTest::newRow("RG_Cobranca") << QStringLiteral("RG_Cobranca") << QRect(14, 279, 185, 105);
        QTest::newRow("RG_LocalPrnLivro") << QStringLiteral("RG_LocalPrnLivro") << QRect(233, 279, 185, 105);
        QTest::newRow("RG_LocalPrnCert") << QStringLiteral("RG_LocalPrnCert") << QRect(450, 279, 185, 105);
    }
    void controles()
    {
        QFETCH(QString, nome);
        QFETCH(QRect, lugar);
        // The window is built but never shown or logged in, so these checks see the layout as the
        // constructor leaves it.
        TMainFrm j;
        QWidget *c = j.findChild<QWidget *>(nome);
        QVERIFY2(c, qPrintable(nome));
        const QWidget *cliente = j.centralWidget();
        // mapTo the central widget gives the position even for controls nested inside the toolbar
        // or a group box.
        QCOMPARE(QRect(c->mapTo(cliente, QPoint(0, 0)), c->size()), lugar);
    }

    // Fixed size, the client area of 652 x 417 with the status bar, white, texts and colours.
    void janela()
    {
        TMainFrm j;
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(j.minimumSize(), j.maximumSize());
        QCOMPARE(j.centralWidget()->width(), 652);
        // The 417 pixels include the 19-pixel status bar, which leaves 398 for the central widget.
        QCOMPARE(j.centralWidget()->height() + j.statusBar()->height(), 417);
        QCOMPARE(j.statusBar()->height(), 19);
        QVERIFY(!(j.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(j.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(j.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(j.font().pixelSize(), 11);
        QCOMPARE(j.lblUsuario->font().pixelSize(), 16);
        QCOMPARE(j.lblTraslado->font().pixelSize(), 16);
        QCOMPARE(j.ED_Livro->font().pixelSize(), 13);
        QCOMPARE(j.LblAto->text(), QStringLiteral("Descrição do Ato"));
        QCOMPARE(j.LblFolha->text(), QStringLiteral("Fol"));
        QCOMPARE(j.LblTermo->text(), QStringLiteral("Ato"));
        QCOMPARE(j.BtnSelaLivro->text(), QStringLiteral("&Livro"));
        QCOMPARE(j.BtnSelaCert->text(), QStringLiteral("C&ertidão"));
        QCOMPARE(j.RG_Cobranca->title(), QStringLiteral(" Cobrança "));
        QCOMPARE(j.RG_LocalPrnLivro->title(), QStringLiteral(" Local da Impressão - Livro "));
        QCOMPARE(j.RG_LocalPrnLivro->item(3)->text(), QStringLiteral("Posição predefinida &4"));
        QCOMPARE(j.RG_LocalPrnCert->item(3)->text(), QStringLiteral("Posição predefinida 4 (&8)"));
        QCOMPARE(j.RG_Cobranca->itemIndex(), 0);
        QVERIFY(j.BtnClip->isChecked() && !j.BtnPrn->isChecked());
        QVERIFY(j.lblTraslado->isHidden() && j.img->isHidden() && j.BtnAtu->isHidden());
        QCOMPARE(j.ED_Folha->toolTip(), QStringLiteral("Número da Folha  (Ex: 012)"));
        QCOMPARE(j.BtnCfgResolucao->toolTip(), QStringLiteral("Muda a resolução do selo que é criado na área de transferência"));
        QCOMPARE(j.BtnAtu->toolTip(), QStringLiteral("Existe uma nova versão do sistema!\rClique aqui para atualizar..."));
        QVERIFY(j.PainelStatus->text().startsWith(QLatin1Char(' ')));
        // The two coloured captions stay blue and red under every theme, in the shade that reads
        // on its background (how well is the themes' test's business).
        for (const QString &tema : Temas::Disponiveis() + QStringList{Temas::Windows}) {
            Temas::DefineTema(tema);
            j.lblUsuario->ensurePolished();
            j.lblTraslado->ensurePolished();
            const QColor azul = j.lblUsuario->palette().color(QPalette::WindowText);
            const QColor vermelho = j.lblTraslado->palette().color(QPalette::WindowText);
            // The thresholds, worked through: a blue of (0x20, 0x40, 0xC0) passes, since 192 > 32
            // + 60 and 192 > 64 + 40. A red must exceed twice its green and twice its blue and be
            // above 150.
            QVERIFY2(azul.blue() > azul.red() + 60 && azul.blue() > azul.green() + 40, qPrintable(tema + QLatin1Char(' ') + azul.name()));
            QVERIFY2(vermelho.red() > 2 * vermelho.green() && vermelho.red() > 2 * vermelho.blue() && vermelho.red() > 150,
                     qPrintable(tema + QLatin1Char(' ') + vermelho.name()));
        }
        // The theme is application-wide, so the one the other tests expect is put back.
        Temas::DefineTema(QStringLiteral("Iceberg Classico"));
    }

    void menus_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QKeySequence>("atalho");
        QTest::addColumn<bool>("habilitada");
        QTest::newRow("Logout") << QStringLiteral("MnuLogout") << QStringLiteral("Logout") << QKeySequence(Qt::Key_F6) << true;
        QTest::newRow("Sair") << QStringLiteral("Sair1") << QStringLiteral("Sair") << QKeySequence(Qt::ALT | Qt::Key_X) << true;
        QTest::newRow("Livro") << QStringLiteral("MnuGeraLivro") << QStringLiteral("Gerar para Livro")
                               << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L) << true;
        QTest::newRow("Certidão") << QStringLiteral("MnuGeraCertidao") << QStringLiteral("Gerar para Certidão")
                                  << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C) << true;
        QTest::newRow("consulta") << QStringLiteral("MnuConsultaSelos") << QStringLiteral("Consulta de selos") << QKeySequence() << true;
        QTest::newRow("servidor") << QStringLiteral("Especificarservidor1") << QStringLiteral("Especificar servidor") << QKeySequence() << true;
        // The two stock-source entries are disabled, while their submenu stays enabled;
        // menuTemaEOrigem checks the submenu.
        QTest::newRow("estoque") << QStringLiteral("MnuUsaEstoque") << QStringLiteral("Usar estoque do Cartório") << QKeySequence() << false;
        QTest::newRow("reserva") << QStringLiteral("MnuUsaReserva") << QStringLiteral("Usar reserva local") << QKeySequence() << false;
        QTest::newRow("usuários") << QStringLiteral("CadastrodeUsurios1") << QStringLiteral("Cadastro de Usuários") << QKeySequence() << true;
        QTest::newRow("resolução") << QStringLiteral("MnuResolucao") << QStringLiteral("Resolução do selo") << QKeySequence() << true;
        QTest::newRow("impressão livro") << QStringLiteral("MnuImpressaoLivro") << QStringLiteral("Livro") << QKeySequence() << true;
        QTest::newRow("impressão certidão") << QStringLiteral("MnuImpressaoCertidao") << QStringLiteral("Certidão") << QKeySequence() << true;
        QTest::newRow("não usar") << QStringLiteral("MnuTema0") << QStringLiteral("Não usar") << QKeySequence() << true;
        QTest::newRow("Cyan Dusk") << QStringLiteral("MnuTema6") << QStringLiteral("Cyan Dusk") << QKeySequence() << true;
    }
    void menus()
    {
        QFETCH(QString, nome);
        QFETCH(QString, texto);
        QFETCH(QKeySequence, atalho);
        QFETCH(bool, habilitada);
        // A window that is neither shown nor logged in; the actions exist from construction.
        TMainFrm j;
        auto *a = j.findChild<QAction *>(nome);
        QVERIFY2(a, qPrintable(nome));
        QCOMPARE(a->text(), texto);
        QCOMPARE(a->shortcut(), atalho);
        QCOMPARE(a->isEnabled(), habilitada);
    }

    void menuTemaEOrigem()
    {
        TMainFrm j;
        QStringList textos;
        for (QAction *a : j.MnuTema->actions())
            textos << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // The menu order fixes the action names. MnuTema0 is "Não usar", and the entries after the
        // separator are MnuTema1 to MnuTema6, so Auric is MnuTema3 and Cyan Dusk is MnuTema6.
        QCOMPARE(textos, (QStringList{QStringLiteral("Não usar"), QStringLiteral("-"), QStringLiteral("Amethyst Kamri"),
                                      QStringLiteral("Aqua Light Slate"), QStringLiteral("Auric"),
                                      QStringLiteral("Iceberg Classico"), QStringLiteral("Light"), QStringLiteral("Cyan Dusk")}));
        QVERIFY(j.MnuTema0->isChecked());
        QVERIFY(j.MnuUsaEstoque->isChecked() && !j.MnuUsaReserva->isChecked());
        QVERIFY(j.MnuOrigemSelos->menuAction()->isEnabled());
    }

    // Start-up: caption, login, the saved theme, the act list and LastAto, the window position.
    void inicio()
    {
        // The theme is saved before the window starts, so start-up applies it.
        escreveIni(QStringLiteral("Auric"));
        TMainFrm *j = abre();
        QVERIFY(j->windowTitle().startsWith(QStringLiteral("Tavolin Nerix - Selos Eletrônicos - ")));
        QCOMPARE(j->lblUsuario->text(), QStringLiteral("Administrador"));
        QCOMPARE(UsuarioLogado, QStringLiteral("Administrador"));
        QCOMPARE(Temas::Atual(), QStringLiteral("Auric"));
        QVERIFY(j->findChild<QAction *>(QStringLiteral("MnuTema3"))->isChecked());
        QVERIFY(!j->MnuTema0->isChecked());
        // The three acts of the test database. LastAto=1 from escreveIni selects index 1.
        QCOMPARE(j->CB_Atos->count(), 3);
        QCOMPARE(j->CB_Atos->currentIndex(), 1);
        QCOMPARE(j->CB_Atos->currentText(), QStringLiteral("Procuração"));
        QVERIFY(BibliotecaSelosCarregada());
        // After login the focus is on the book field.
        QCOMPARE(j->focusWidget(), j->ED_Livro);
        // Typing into the act list opens it.
        QTest::keyClick(j->CB_Atos, Qt::Key_T);
        QTRY_VERIFY(j->CB_Atos->view()->isVisible());
        j->CB_Atos->hidePopup();
        // Left=60 and Top=40 from escreveIni become the position (60, 40).
        QCOMPARE(j->pos(), QPoint(60, 40));
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    }

    // The version check waits for the clerk: nothing starts while the login window is up (painted),
    // it starts once after the login, and a later logout and login do not start it again.
    void verificacaoDepoisDoLogin()
    {
        // Resets the count of version checks started, so the counts below belong to this test.
        VerificacaoTeste::ZeraInicios();
        int duranteLogin = -1;
        auto vigia = RespondeModal::quandoAbrir(
            [&duranteLogin](QWidget *w) {
                // Some time on screen first: the login window is painted and the events after it run.
                RespondeModal::espera(300);
                // Read inside the action, while the login window is still open. The result is
                // compared only after the window closes, since a failing compare inside the action
                // would leave the window open.
                duranteLogin = VerificacaoTeste::Inicios();
                qobject_cast<QLineEdit *>(RespondeModal::filho(w, QStringLiteral("ED_Usuario")))->setText(QStringLiteral("ADMIN"));
                auto *senha = qobject_cast<QLineEdit *>(RespondeModal::filho(w, QStringLiteral("ED_Senha")));
                senha->setText(QStringLiteral("ADMIN"));
                senha->setFocus();
                RespondeModal::clica(w, QStringLiteral("BtnOk"));
            },
            QStringLiteral("TFrmSenha"));
        // Opened by hand rather than with abre, because this test's action differs from
        // respondeLogin.
        m_janela = std::make_unique<TMainFrm>();
        m_janela->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_janela->ComSenha, 20000);
        QVERIFY(vigia->executada);
        QCOMPARE(duranteLogin, 0);
        // The check starts some time after the login, so the count is polled.
        QTRY_COMPARE(VerificacaoTeste::Inicios(), 1);

        auto outro = respondeLogin(true);
        // Logout opens the login window at once, and the watcher registered just before answers it
        // within the trigger.
        m_janela->MnuLogout->trigger();
        QVERIFY(outro->executada);
        QVERIFY(m_janela->ComSenha);
        // Gives a deferred start time to run; the count must still be 1.
        RespondeModal::espera(100);
        QCOMPARE(VerificacaoTeste::Inicios(), 1);
    }

    // The act list is in alphabetical order even where the database's order is not (lower case
    // and accented initials come after Z there); the first act is selected.
    void atosEmOrdemAlfabetica()
    {
        TMainFrm *j = abre();
        // Each statement is committed, so CarregaAtos sees the new acts and the cleanup's delete
        // takes effect.
        const auto executa = [](const QString &sql) {
            QSqlQuery q(DM->db());
            const bool ok = q.exec(sql);
            DM->db().commit();
            return ok;
        };
        // The scope guard deletes the two rows on every exit, a failed QVERIFY included, so they
        // do not change the act list of later tests.
        const auto limpa = qScopeGuard([&] { executa(QStringLiteral("delete from ATOS where ID in (901, 902)")); });
        QVERIFY(executa(QStringLiteral("insert into ATOS (ID, DESCRICAO) values (901, 'Área de registro')")));
        QVERIFY(executa(QStringLiteral("insert into ATOS (ID, DESCRICAO) values (902, 'apostila')")));
        // Index 2 is selected before the reload, to show that reloading selects the first act
        // rather than keeping the index.
        j->CB_Atos->setCurrentIndex(2);
        j->CarregaAtos();
        QStringList itens;
        for (int i = 0; i < j->CB_Atos->count(); ++i)
            itens << j->CB_Atos->itemText(i);
        QCOMPARE(itens, (QStringList{QStringLiteral("apostila"), QStringLiteral("Área de registro"), QStringLiteral("Escritura"),
                                     QStringLiteral("Procuração"), QStringLiteral("Testamento")}));
        QCOMPARE(j->CB_Atos->currentIndex(), 0);
    }

    // The theme edge cases.
    void temaInexistente()
    {
        TMainFrm *j = abre();
        const QString folha = qApp->styleSheet();
        QAction *cyan = j->findChild<QAction *>(QStringLiteral("MnuTema6"));
        // MnuTema6 names a theme that has no style sheet.
        cyan->trigger();
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].icone, QMessageBox::Critical);
        QCOMPARE(caixas[0].texto, QStringLiteral("Style 'Cyan Dusk' not found"));
        QCOMPARE(caixas[0].botoes, QMessageBox::StandardButtons(QMessageBox::Close));
        // The failed theme leaves the current style sheet as it was. It still ticks the entry and
        // saves the name.
        QCOMPARE(qApp->styleSheet(), folha);
        QVERIFY(cyan->isChecked());
        QCOMPARE(valorIni(QStringLiteral("Janela"), QStringLiteral("Tema")), QStringLiteral("Cyan Dusk"));
        // No init runs between fecha and the next abre, so the second start reads the "Cyan Dusk"
        // saved above.
        fecha();

        // At the next start the same box comes after the login, and the entry is ticked again.
        CaixaMensagemTeste::Limpa();
        j = abre();
        QCOMPARE(CaixaMensagemTeste::Registros().size(), 1);
        QCOMPARE(CaixaMensagemTeste::Registros()[0].texto, QStringLiteral("Style 'Cyan Dusk' not found"));
        QVERIFY(j->findChild<QAction *>(QStringLiteral("MnuTema6"))->isChecked());
        QVERIFY(!j->MnuTema0->isChecked());
    }

    void naoUsarDepoisDeAuric()
    {
        TMainFrm *j = abre();
        // MnuTema3 is Auric in the menu order.
        j->findChild<QAction *>(QStringLiteral("MnuTema3"))->trigger();
        QCOMPARE(Temas::Atual(), QStringLiteral("Auric"));
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(valorIni(QStringLiteral("Janela"), QStringLiteral("Tema")), QStringLiteral("Auric"));
        j->MnuTema0->trigger();
        // "Não usar" is saved as "Windows" and applies the plain look's sheet, not an empty one.
        QCOMPARE(Temas::Atual(), QStringLiteral("Windows"));
        QCOMPARE(qApp->styleSheet(), Temas::FolhaAspectoSimples());
        QVERIFY(j->MnuTema0->isChecked());
        // MnuTemas holds the themed entries after the separator; none may stay ticked.
        for (QAction *a : j->MnuTemas)
            QVERIFY(!a->isChecked());
        QCOMPARE(valorIni(QStringLiteral("Janela"), QStringLiteral("Tema")), QStringLiteral("Windows"));
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    }

    void temaWindowsSalvo()
    {
        // The "Windows" theme saved by "Não usar" must start as the plain look with no error box.
        escreveIni(QStringLiteral("Windows"));
        TMainFrm *j = abre();
        QCOMPARE(qApp->styleSheet(), Temas::FolhaAspectoSimples());
        QVERIFY(j->MnuTema0->isChecked());
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    }

    // Each of the six themes loads a style sheet of its own.
    void seisTemas()
    {
        QSet<QString> folhas;
        for (const QString &nome : Temas::Disponiveis()) {
            QVERIFY(Temas::DefineTema(nome));
            QVERIFY(!qApp->styleSheet().isEmpty());
            folhas.insert(qApp->styleSheet());
        }
        // The set keeps distinct sheets only, so 6 means no two themes share a sheet.
        QCOMPARE(folhas.size(), 6);
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
        // Puts back the theme the other tests expect.
        Temas::DefineTema(QStringLiteral("Iceberg Classico"));
    }

    // Each press of a delivery button writes the settings; a restart restores the last choice.
    void modoDeEntrega()
    {
        TMainFrm *j = abre();
        j->BtnPrn->click();
        // The settings are read right after each click, so each press writes them at once, not
        // only at close.
        QCOMPARE(valorIni(QStringLiteral("GERAL"), QStringLiteral("UsaAreaTransf")), QStringLiteral("0"));
        j->BtnClip->click();
        QCOMPARE(valorIni(QStringLiteral("GERAL"), QStringLiteral("UsaAreaTransf")), QStringLiteral("1"));
        j->BtnPrn->click();
        // The last choice before the restart is the printer, so the new window must start with
        // BtnPrn checked.
        fecha();
        j = abre();
        QVERIFY(j->BtnPrn->isChecked());
        QVERIFY(!j->BtnClip->isChecked());
    }

    // Closing writes the settings: position, act, theme; the library is unloaded.
    void fechaGravaConfiguracao()
    {
        TMainFrm *j = abre();
        j->move(120, 90);
        j->CB_Atos->setCurrentIndex(2);
        // Sair goes through the normal close path, which writes the settings, unloads the library
        // and disconnects the database.
        j->Sair1->trigger();
        QVERIFY(!j->isVisible());
        QVERIFY(!BibliotecaSelosCarregada());
        QVERIFY(!DM->Conectado());
        // The position moved to (120, 90) is saved as Left and Top, and act index 2 as LastAto.
        QCOMPARE(valorIni(QStringLiteral("Janela"), QStringLiteral("Left")), QStringLiteral("120"));
        QCOMPARE(valorIni(QStringLiteral("Janela"), QStringLiteral("Top")), QStringLiteral("90"));
        QCOMPARE(valorIni(QStringLiteral("GERAL"), QStringLiteral("LastAto")), QStringLiteral("2"));
        fecha();
        j = abre();
        QCOMPARE(j->pos(), QPoint(120, 90));
        QCOMPARE(j->CB_Atos->currentIndex(), 2);
    }

    // The early ends: the database unreachable and declined, a login cancelled at start. Nothing
    // is written, and the first one loads no library and shows no login.
    void fimAntecipado_data()
    {
        QTest::addColumn<bool>("bancoFora");
        QTest::newRow("banco fora, Não") << true;
        QTest::newRow("login cancelado") << false;
    }
    void fimAntecipado()
    {
        QFETCH(bool, bancoFora);
        if (bancoFora)
            escreveIni(QStringLiteral("Iceberg Classico"), m_dir.path() + QStringLiteral("/nao-existe/Tavolin.fdb"));
        // The bytes are taken after any rewrite, so the comparison covers only what the run itself
        // writes.
        const QByteArray antes = conteudoIni();
        if (bancoFora)
            DispMsgTeste::Enfileira(QLatin1Char('N'));
        // No login watcher for the database case, because no login window opens there. Sai refuses
        // the login at start.
        TMainFrm *j = abre(bancoFora ? Login::Nenhum : Login::Sai);
        QVERIFY(j->Encerrando());
        QVERIFY(!j->ComSenha);
        if (bancoFora) {
            QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
            QCOMPARE(DispMsgTeste::Perguntas()[0].texto,
                     QStringLiteral("Erro na conexão como banco de dados!\rDeseja selecionar o nome do servidor?"));
            QVERIFY(!BibliotecaSelosCarregada());
            QCOMPARE(j->lblUsuario->text(), QStringLiteral("Nenhum"));  // no login window ran
        } else {
            QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
            // The refused login asks its exit question under this title.
            QCOMPARE(DispMsgTeste::Perguntas()[0].titulo, QStringLiteral("BRAVIK"));
        }
        // Whatever reaches the window afterwards, nothing is written.
        j->close();
        QCOMPARE(conteudoIni(), antes);
    }

    // Tab walks the window with the delivery mode in it, and enters each choice group at its
    // chosen item (also a choice made in code, as the settings make it), leaving it with the next Tab.
    void tabulacao()
    {
        TMainFrm *j = abre();
        // Tab moves the focus only in the active window, so the test waits for activation.
        j->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(j));
        // The printer is chosen, item 2 is clicked, and the presets are set in code, so each stop
        // must follow the chosen item whichever way it was chosen.
        j->BtnPrn->click();
        j->RG_Cobranca->item(2)->click();
        j->RG_LocalPrnLivro->setItemIndex(3);
        j->RG_LocalPrnCert->setItemIndex(1);
        j->BtnSelaLivro->setFocus();
        QCOMPARE(QApplication::focusWidget(), j->BtnSelaLivro);
        QList<QWidget *> visitados;
        // Nine presses from BtnSelaLivro. The order wraps from the last preset group to the
        // delivery stop and on through the act list and the three fields.
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visitados.append(QApplication::focusWidget());
        }
        const QList<QWidget *> esperados{j->BtnSelaCert, j->RG_Cobranca->item(2), j->RG_LocalPrnLivro->item(3),
                                         j->RG_LocalPrnCert->item(1), j->BtnPrn, j->CB_Atos, j->ED_Livro,
                                         j->ED_Folha, j->ED_Termo};
        // Turns the widgets into "name/text" strings, so a failing compare prints readable names.
        // A null focus shows as "null".
        const auto nomes = [](const QList<QWidget *> &ws) {
            QStringList n;
            for (QWidget *w : ws)
                n << (w ? w->objectName() + QLatin1Char('/') + (qobject_cast<QAbstractButton *>(w) ? qobject_cast<QAbstractButton *>(w)->text() : QString()) : QStringLiteral("null"));
            return n;
        };
        QCOMPARE(nomes(visitados), nomes(esperados));
        // The delivery mode is one stop too, at the chosen button; an arrow chooses the other one
        // (and writes the settings), which then is the stop.
        j->BtnPrn->setFocus();
        // The arrow moves the checked state within the delivery pair and writes the settings like
        // a click.
        QTest::keyClick(j->BtnPrn, Qt::Key_Left);
        QTRY_VERIFY(j->BtnClip->isChecked() && !j->BtnPrn->isChecked());
        QCOMPARE(QApplication::focusWidget(), j->BtnClip);
        QCOMPARE(valorIni(QStringLiteral("GERAL"), QStringLiteral("UsaAreaTransf")), QStringLiteral("1"));
        j->CB_Atos->setFocus();
        // Backtab from the act list lands on the delivery stop, which is now BtnClip.
        QTest::keyClick(j->CB_Atos, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), j->BtnClip);
        // A choice made in code (the settings at start-up) moves the stop as well.
        j->defineUsaAreaTransferencia(false);
        j->CB_Atos->setFocus();
        QTest::keyClick(j->CB_Atos, Qt::Key_Backtab, Qt::ShiftModifier);
        // After the choice made in code, the stop is BtnPrn again.
        QCOMPARE(QApplication::focusWidget(), j->BtnPrn);
    }

    // Each preset group has keys of its own: Alt+1 to Alt+4 the book's, Alt+5 to Alt+8 the
    // certificate's; each chooses its preset and runs the group's handler.
    void aceleradoresDosPresets_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("livro");
        QTest::addColumn<int>("indice");
        QTest::newRow("Alt+1") << int(Qt::Key_1) << true << 0;
        QTest::newRow("Alt+2") << int(Qt::Key_2) << true << 1;
        QTest::newRow("Alt+4") << int(Qt::Key_4) << true << 3;
        QTest::newRow("Alt+5") << int(Qt::Key_5) << false << 0;
        QTest::newRow("Alt+7") << int(Qt::Key_7) << false << 2;
        QTest::newRow("Alt+8") << int(Qt::Key_8) << false << 3;
    }
    void aceleradoresDosPresets()
    {
        QFETCH(int, tecla);
        QFETCH(bool, livro);
        QFETCH(int, indice);
        TMainFrm *j = abre();
        j->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(j));
        // Distinct preset values, so the position copied by the handler shows which preset ran.
        // For Alt+7 the certificate index is 2, and PosiSeloCX must become 33.
        TConf.SeloX = {11, 22, 33, 44};
        // The other group starts at an index that no key in this row selects, so it can be checked
        // as unchanged: 1 for the certificate and 2 for the book.
        j->RG_LocalPrnLivro->setItemIndex(2);
        j->RG_LocalPrnCert->setItemIndex(1);
        j->ED_Livro->setFocus();
        // Sent to the book field, so the shortcut has to work from a control outside the groups.
        QTest::keyClick(j->ED_Livro, Qt::Key(tecla), Qt::AltModifier);
        TRadioGroup *grupo = livro ? j->RG_LocalPrnLivro : j->RG_LocalPrnCert;
        TRadioGroup *outro = livro ? j->RG_LocalPrnCert : j->RG_LocalPrnLivro;
        // A mnemonic clicks its button after a short press animation.
        QTRY_COMPARE(grupo->itemIndex(), indice);
        // Only the group that owns the key moves.
        QCOMPARE(outro->itemIndex(), livro ? 1 : 2);
        // The handler ran: the current position is the preset's.
        QCOMPARE(livro ? TConf.PosiSeloLX : TConf.PosiSeloCX, TConf.SeloX[size_t(indice)]);
        // The captions keep the preset's number.
        QVERIFY(grupo->item(indice)->text().contains(QString::number(indice + 1)));
    }

    // After a new login the clerk types the next book at once.
    void focoNoLivroAposNovoLogin()
    {
        TMainFrm *j = abre();
        j->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(j));
        // The focus is moved off the book field first, so its return is due to the new login.
        j->CB_Atos->setFocus();
        auto vigia = respondeLogin(true);
        // F6 is Logout's shortcut. The login window opens inside this key press and is answered by
        // the watcher above.
        QTest::keyClick(j->CB_Atos, Qt::Key_F6);
        QTRY_VERIFY(vigia->executada);
        QVERIFY(j->ComSenha);
        // The field that has the focus when the window is active again.
        QCOMPARE(j->focusWidget(), j->ED_Livro);
    }

    // The book field shows all ten characters it takes (ten of its widest digit, or ten of an
    // average capital), in every look.
    void livroMostraDezCaracteres_data()
    {
        QTest::addColumn<QString>("aspecto");
        // The plain look and every theme, since each can change the field's font, frame and
        // margins.
        for (const QString &a : QStringList{Temas::Windows} + Temas::Disponiveis())
            QTest::newRow(qPrintable(a)) << a;
    }
    void livroMostraDezCaracteres()
    {
        QFETCH(QString, aspecto);
        Temas::DefineTema(aspecto);
        // The scope guard restores the theme on every exit, a failed QVERIFY included.
        const auto volta = qScopeGuard([] { Temas::DefineTema(QStringLiteral("Iceberg Classico")); });
        TMainFrm j;
        QLineEdit *livro = j.ED_Livro;
        livro->ensurePolished();
        // Builds the frame option as a line edit does for its own painting, so the style reports
        // the same content rectangle the field uses.
        QStyleOptionFrame opcao;
        opcao.initFrom(livro);
        opcao.rect = livro->rect();
        opcao.lineWidth = livro->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, livro);
        opcao.midLineWidth = 0;
        opcao.state |= QStyle::State_Sunken;
        const QRect conteudo = livro->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, livro);
        const QMargins margens = livro->textMargins();
        // QLineEdit keeps 2 pixels free at each side of its text.
        const int livre = conteudo.width() - margens.left() - margens.right() - 4;
        const QFontMetrics medida(livro->font());
        int digito = 0;
        // The widest of the ten digits, so a book number made entirely of that digit still fits.
        for (char c = '0'; c <= '9'; ++c)
            digito = std::max(digito, medida.horizontalAdvance(QLatin1Char(c)));
        QVERIFY2(10 * digito <= livre, qPrintable(QStringLiteral("%1 for %2").arg(livre).arg(10 * digito)));
        const QString maiusculas = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // The average advance of the 26 capitals, in floating point so the average is not
        // truncated.
        const double media = medida.horizontalAdvance(maiusculas) / double(maiusculas.size());
        QVERIFY2(10 * media <= livre, qPrintable(QStringLiteral("%1 for %2").arg(livre).arg(10 * media)));
        QCOMPARE(livro->maxLength(), 10);
        // It still ends before the page field's label.
        QVERIFY(livro->geometry().right() < j.LblFolha->x());
    }

    // "Logout" then a cancelled login: the previous user shows again, and the next activation
    // asks again; a second refusal there ends the program.
    void logoutCancelado()
    {
        TMainFrm *j = abre();
        // After the logout, this refused login leaves the program running and keeps the previous
        // user.
        auto vigia = respondeLogin(false);
        j->MnuLogout->trigger();
        QVERIFY(vigia->executada);
        QVERIFY(!j->ComSenha);
        QCOMPARE(j->lblUsuario->text(), QStringLiteral("Administrador"));
        QVERIFY(!j->Encerrando());

        auto segunda = respondeLogin(false);
        // A posted activation makes the window ask for the login again. The second refusal ends
        // the program, which the poll waits for.
        QApplication::postEvent(j, new QEvent(QEvent::WindowActivate));
        QTRY_VERIFY_WITH_TIMEOUT(j->Encerrando(), 20000);
        QVERIFY(segunda->executada);
    }

    // "Logout" and a cancelled login, and no activation of the window after it: a seal command
    // asks for the login instead of drawing a seal; refused there, the program ends.
    void comandoSemLogin_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::newRow("Livro") << QStringLiteral("BtnSelaLivro");
        QTest::newRow("Certidão") << QStringLiteral("BtnSelaCert");
    }
    void comandoSemLogin()
    {
        QFETCH(QString, botao);
        TMainFrm *j = abre();
        auto vigia = respondeLogin(false);
        j->MnuLogout->trigger();
        QVERIFY(vigia->executada);
        QVERIFY(!j->ComSenha);
        // The state before the command: RASTRO rows, the current seal and the stock summary. All
        // three must come out unchanged.
        const int antes = linhasRastro();
        const QString selo = j->SeloAtual;
        QString estoqueAntes, estoqueDepois;
        roda({QStringLiteral("--ini"), m_iniEstoque, QStringLiteral("resumo")}, &estoqueAntes);
        DispMsgTeste::LimpaPerguntas();
        // Answers that would confirm a seal are queued, so a seal question, had one been asked,
        // would have led to a write. The checks below see none.
        DispMsgTeste::Enfileira(QStringLiteral("SS"));
        auto segunda = respondeLogin(false);
        j->findChild<QPushButton *>(botao)->click();
        QVERIFY(segunda->executada);
        // Clears the answers left over, so they cannot reach a later test.
        DispMsgTeste::LimpaFila();
        // The only question is the login's own "Deseja sair do sistema agora?": no seal question.
        for (const auto &p : DispMsgTeste::Perguntas())
            QCOMPARE(p.titulo, QStringLiteral("BRAVIK"));
        QCOMPARE(j->SeloAtual, selo);
        QVERIFY(j->Encerrando());
        QCOMPARE(linhasRastro(), antes);
        roda({QStringLiteral("--ini"), m_iniEstoque, QStringLiteral("resumo")}, &estoqueDepois);
        // The stock summary from the tool is unchanged, so no seal was taken or returned.
        QCOMPARE(estoqueDepois, estoqueAntes);
    }

    // The seal history after a logout whose login was cancelled: the login is asked for instead,
    // and the window does not open.
    void consultaSemLogin()
    {
        TMainFrm *j = abre();
        auto vigia = respondeLogin(false);
        j->MnuLogout->trigger();
        QVERIFY(vigia->executada);
        QVERIFY(!j->ComSenha);
        bool abriuConsulta = false;
        // A plain timer rather than a RespondeModal watcher: it only records whether the history
        // window opens, and closes it if so, without competing with the login watcher registered
        // below.
        QTimer olho;
        connect(&olho, &QTimer::timeout, this, [&] {
            if (QWidget *w = QApplication::activeModalWidget(); w && w->inherits("TFrmConsultaSelos")) {
                abriuConsulta = true;
                w->close();
            }
        });
        // Started before the trigger, because the trigger blocks while the modal windows it opens
        // are running.
        olho.start(20);
        auto segunda = respondeLogin(false);
        j->MnuConsultaSelos->trigger();
        olho.stop();
        QVERIFY(segunda->executada);
        QVERIFY(!abriuConsulta);
    }

    // Book, clipboard: 'S' then "&Não", then 'S' and 'S'; certificate; a refusal.
    void selosPelaAreaDeTransferencia()
    {
        TMainFrm *j = abre();
        j->ED_Livro->setText(QStringLiteral("12"));
        j->ED_Folha->setText(QStringLiteral("034V"));
        // The empty act number is saved as 0 and shown back as "0" after the seal.
        j->ED_Termo->setText(QString());
        const int antes = linhasRastro();

        // With 'N' as the second answer, the clipboard gets the text form and the traslado stays
        // hidden.
        DispMsgTeste::Enfileira(QStringLiteral("SN"));
        j->BtnSelaLivro->click();
        const QString primeiro = j->SeloAtual;
        // The clipboard text uses the display form built by exibicao.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Selo Eletrônico Número: ") + exibicao(primeiro));
        QVERIFY(j->lblTraslado->isHidden() && j->img->isHidden());
        QCOMPARE(j->ED_Termo->text(), QStringLiteral("0"));
        QCOMPARE(linhasRastro(), antes + 1);
        QSqlQuery q(DM->db());
        // RASTRO keeps the seal's first nine characters in SELO and characters 10 to 12 in
        // ALEATORIO, which the query and the checks below rely on.
        QVERIFY(q.exec(QStringLiteral("select SELO, ALEATORIO, USUARIO, ATO, TP_CUSTAS, LIVRO, FOLHA, TERMO from RASTRO "
                                      "where SELO = '%1'").arg(primeiro.left(9))));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), primeiro.mid(10, 3));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Administrador"));
        // Act 1 comes from LastAto. "CC" is the charge for the default first item of RG_Cobranca.
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toString(), QStringLiteral("CC"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("12"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("034V"));
        QCOMPARE(q.value(7).toLongLong(), 0);
        QCOMPARE(linhaEstoque(primeiro.left(9)).value(2), QStringLiteral("usado"));
        QCOMPARE(linhaEstoque(primeiro.left(9)).value(11), QStringLiteral("Procuração"));

        // With both answers 'S', the clipboard holds an image, as a bitmap or as SVG, and no text,
        // and the traslado caption is shown.
        DispMsgTeste::Enfileira(QStringLiteral("SS"));
        j->BtnSelaLivro->click();
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage()
                || QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/svg+xml")));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasText());
        QVERIFY(j->lblTraslado->isVisible() && j->img->isVisible());
        QCOMPARE(j->lblTraslado->text(), QStringLiteral("TRASLADO"));
        QCOMPARE(linhasRastro(), antes + 2);

        // The second charge item is recorded in the stock as "JG".
        j->RG_Cobranca->setItemIndex(1);
        DispMsgTeste::Enfileira(QStringLiteral("S"));
        j->BtnSelaCert->click();
        QCOMPARE(j->lblTraslado->text(), QStringLiteral("CERTIDÃO"));
        QVERIFY(j->img->isVisible());
        QCOMPARE(linhasRastro(), antes + 3);
        QCOMPARE(linhaEstoque(j->SeloAtual.left(9)).value(12), QStringLiteral("JG"));

        // A refusal writes no RASTRO row. The seal drawn for it is still SeloAtual and goes back
        // to the stock as "devolvido".
        DispMsgTeste::Enfileira(QStringLiteral("N"));
        j->BtnSelaCert->click();
        QVERIFY(j->lblTraslado->isHidden() && j->img->isHidden());
        QCOMPARE(linhasRastro(), antes + 3);
        QCOMPARE(linhaEstoque(j->SeloAtual.left(9)).value(2), QStringLiteral("devolvido"));
    }

    // Menu entries and toolbar buttons open their windows (each closed with Escape); the
    // shortcuts of the seal commands and of Logout reach their handlers.
    void comandosDoMenu_data()
    {
        QTest::addColumn<QString>("controle");
        QTest::addColumn<QString>("classe");
        QTest::newRow("Cadastro de Usuários") << QStringLiteral("CadastrodeUsurios1") << QStringLiteral("TFrmCadUsu");
        QTest::newRow("BtnCadUsu") << QStringLiteral("BtnCadUsu") << QStringLiteral("TFrmCadUsu");
        QTest::newRow("Resolução do selo") << QStringLiteral("MnuResolucao") << QStringLiteral("TFrmResolucao");
        QTest::newRow("BtnCfgResolucao") << QStringLiteral("BtnCfgResolucao") << QStringLiteral("TFrmResolucao");
        QTest::newRow("Impressão / Livro") << QStringLiteral("MnuImpressaoLivro") << QStringLiteral("TFrmImpr");
        QTest::newRow("Impressão / Certidão") << QStringLiteral("MnuImpressaoCertidao") << QStringLiteral("TFrmImpr");
        QTest::newRow("BtnLogout") << QStringLiteral("BtnLogout") << QStringLiteral("TFrmSenha");
        QTest::newRow("Consulta de selos") << QStringLiteral("MnuConsultaSelos") << QStringLiteral("TFrmConsultaSelos");
    }
    void comandosDoMenu()
    {
        QFETCH(QString, controle);
        QFETCH(QString, classe);
        TMainFrm *j = abre();
        QString aberta;
        // Handles whichever modal window opens first and records only its class. The empty check
        // makes every later tick do nothing.
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, this, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!aberta.isEmpty() || !w || !w->isVisible())
                return;
            // The most derived class name, so the comparison with classe is exact and not by
            // inheritance.
            aberta = QString::fromLatin1(w->metaObject()->className());
            if (w->inherits("TFrmSenha")) {
                // Logout: log in again.
                qobject_cast<QLineEdit *>(RespondeModal::filho(w, QStringLiteral("ED_Usuario")))->setText(QStringLiteral("ADMIN"));
                auto *senha = qobject_cast<QLineEdit *>(RespondeModal::filho(w, QStringLiteral("ED_Senha")));
                senha->setText(QStringLiteral("ADMIN"));
                senha->setFocus();
                RespondeModal::clica(w, QStringLiteral("BtnOk"));
            } else {
                // Every window except the login one is closed with Escape.
                RespondeModal::pressionaTecla(w, Qt::Key_Escape);
            }
        });
        // Started before the command, because the command blocks until its window closes.
        vigia.start(20);
        // A name is looked up as an action first, then as a button.
        if (auto *a = j->findChild<QAction *>(controle))
            a->trigger();
        else
            qobject_cast<QAbstractButton *>(j->findChild<QWidget *>(controle))->click();
        vigia.stop();
        QCOMPARE(aberta, classe);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // After the logout row, the login done inside the timer must leave the clerk logged in
        // again.
        QVERIFY(j->ComSenha);
    }

    void atalhos()
    {
        TMainFrm *j = abre();
        j->activateWindow();
        // Shortcuts reach only the active window; offscreen, activation is forced and then waited
        // for.
        QApplication::setActiveWindow(j);
        QTRY_VERIFY(j->isActiveWindow());
        const int antes = linhasRastro();
        // Each shortcut must ask exactly one question, the book's and then the certificate's, and
        // the declines leave RASTRO unchanged.
        DispMsgTeste::Enfileira(QStringLiteral("N"));
        QTest::keyClick(j, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
        QVERIFY(DispMsgTeste::Perguntas()[0].texto.startsWith(QStringLiteral("Este livro receberá o selo ")));
        DispMsgTeste::LimpaPerguntas();
        QTest::keyClick(j, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
        QVERIFY(DispMsgTeste::Perguntas()[0].texto.startsWith(QStringLiteral("Esta certidão receberá o selo ")));
        QCOMPARE(linhasRastro(), antes);
    }

    // The book position returns to its preset after every book command.
    void posicaoVoltaAoPreset()
    {
        TMainFrm *j = abre();
        j->RG_LocalPrnLivro->setItemIndex(2);
        // An arbitrary value that is no preset; after a declined book command it must be preset
        // 2's value again.
        TConf.PosiSeloLX = 99;
        DispMsgTeste::Enfileira(QStringLiteral("N"));
        j->BtnSelaLivro->click();
        QCOMPARE(TConf.PosiSeloLX, TConf.SeloX[2]);
    }

    // Book by the printer with the traslado through the CUPS PDF queue: two stamps, one row.
    void livroPelaImpressora()
    {
        const QPrinterInfo impressora = QPrinterInfo::defaultPrinter();
        // Skips when no default printer exists, or fails under CI.
        EXIGE_SERVICO(!impressora.isNull(), "no default printer (CUPS with the PDF queue is started by scripts/services/cups.sh)");
        // The folder where the PDF queue writes its files, unless the environment names another.
        const QString pasta = qEnvironmentVariable("TAVOLIN_CUPS_PDF_DIR", QStringLiteral("/tmp/tavolin-cups-pdf"));
        const auto pdfs = [&] { return QDir(pasta).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(); };
        const int antesPdf = pdfs();

        TMainFrm *j = abre();
        // Switches delivery to the printer, so the book command prints instead of using the
        // clipboard.
        j->BtnPrn->click();
        const int antes = linhasRastro();
        // Four answers are queued for the questions this printed book run asks.
        DispMsgTeste::Enfileira(QStringLiteral("SISS"));
        // The same print window opens twice (book, then traslado); each opening is answered with
        // "Imprime", which prints and closes it.
        int impressoes = 0;
        // The flag keeps a tick that fires while clica is still printing from clicking the same
        // window again.
        bool clicando = false;
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, this, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (clicando || !w || !w->inherits("TFrmImpr") || !w->isVisible())
                return;
            clicando = true;
            ++impressoes;
            RespondeModal::clica(w, QStringLiteral("BtnImprime"));
            clicando = false;
        });
        vigia.start(20);
        j->BtnSelaLivro->click();
        vigia.stop();
        // The print window opened twice, once for the book and once for the traslado, and one
        // RASTRO row was written.
        QCOMPARE(impressoes, 2);
        QCOMPARE(linhasRastro(), antes + 1);
        QCOMPARE(linhaEstoque(j->SeloAtual.left(9)).value(2), QStringLiteral("usado"));
        // At least two new jobs (another test may print to the same queue at the same time).
        QTRY_VERIFY_WITH_TIMEOUT(pdfs() >= antesPdf + 2, 60000);
        // Both jobs produced a page (the stamp's place on it is the printing tests' matter).
        const QFileInfoList novos = QDir(pasta).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        for (int i = 0; i < 2; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(novos.at(i).filePath()).size() > 1000, 30000);
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TesteMainFrm.
QTEST_MAIN(TesteMainFrm)
#include "TesteMainFrm.moc"
