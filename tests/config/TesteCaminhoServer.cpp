// The network walk, the server dialog and the server choice, with a fake network.
#include "config/Configuracao.h"
#include "config/uCaminhoServer.h"
#include "plataforma/EnumeracaoRede.h"
#include "apoio/RespondeModal.h"
#include "ui/uDispMsg.h"
#include "ui/uWait.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using plataforma::RecursoRede;
using plataforma::ResultadoEnumeracao;

namespace {

// Fills only the display type, usage and remote name, the fields this fake network sets.
RecursoRede recurso(quint32 exibicao, quint32 uso, const QString &nome)
{
    RecursoRede r;
    r.dwDisplayType = exibicao;
    r.dwUsage = uso;
    r.lpRemoteName = nome;
    return r;
}

RecursoRede servidor(const QString &nome)
{
    // A server that is also a container, so the walk opens it.
    return recurso(plataforma::ExibeServidor, plataforma::UsoConteiner, nome);
}

// A network given level by level: the entries under each container's remote name ("" is the root).
// Levels not listed fail, as an unreachable provider or workgroup does.
struct RedeFalsa {
    // Keyed by the parent's remote name, with an empty QString as the root.
    QHash<QString, QList<RecursoRede>> niveis;
    QStringList abertos;  // the containers opened, in order

    void instala()
    {
        // The lambda captures `this`, so instala must be called again after each copy into m_rede,
        // as init does. Every call logs the parent in `abertos`, even when it fails. Non-disk
        // requests and levels not listed return a result that is not ok.
        plataforma::DefineEnumeradorRede([this](quint32 tipo, const RecursoRede *pai) {
            ResultadoEnumeracao r;
            const QString chave = pai ? pai->lpRemoteName : QString();
            abertos.append(chave);
            if (tipo != plataforma::TipoDisco || !niveis.contains(chave))
                return r;
            r.ok = true;
            r.recursos = niveis.value(chave);
            return r;
        });
    }
};

// Two providers; a workgroup with servers (one of them a container that holds another server),
// a workgroup whose level fails, a provider whose level fails, shares that are walked, not listed.
RedeFalsa redeExemplo()
{
    using namespace plataforma;
    RedeFalsa rede;
    rede.niveis[QString()] = {recurso(ExibeRede, UsoConteiner, QStringLiteral("Microsoft Windows Network")),
                              recurso(ExibeRede, UsoConteiner, QStringLiteral("Provedor Quebrado"))};
    rede.niveis[QStringLiteral("Microsoft Windows Network")] = {
        recurso(ExibeDominio, UsoConteiner, QStringLiteral("CARTORIO")),
        recurso(ExibeDominio, UsoConteiner, QStringLiteral("FALHA")),
        recurso(ExibeDominio, UsoConteiner, QStringLiteral("OUTRO"))};
    // \\SEMCONTEUDO has usage 0, so it is listed but never opened.
    rede.niveis[QStringLiteral("CARTORIO")] = {servidor(QStringLiteral("\\\\servidor")), servidor(QStringLiteral("\\\\ALFA")),
                                               recurso(ExibeServidor, 0, QStringLiteral("\\\\SEMCONTEUDO"))};
    // KYV is connectable only, so the unfiltered walk lists it without opening it. DADOS is also a
    // container, so it is opened and reveals \\ANINHADO.
    rede.niveis[QStringLiteral("\\\\servidor")] = {
        recurso(ExibeCompartilhamento, UsoConectavel, QStringLiteral("\\\\servidor\\KYV")),
        recurso(ExibeCompartilhamento, UsoConectavel | UsoConteiner, QStringLiteral("\\\\servidor\\DADOS"))};
    rede.niveis[QStringLiteral("\\\\servidor\\DADOS")] = {servidor(QStringLiteral("\\\\ANINHADO"))};
    rede.niveis[QStringLiteral("\\\\ALFA")] = {};
    // \\Servidor differs from \\servidor only in case, so the upper-cased list holds \\SERVIDOR
    // twice.
    rede.niveis[QStringLiteral("OUTRO")] = {servidor(QStringLiteral("\\\\BETA")), servidor(QStringLiteral("\\\\Servidor"))};
    rede.niveis[QStringLiteral("\\\\BETA")] = {};
    rede.niveis[QStringLiteral("\\\\Servidor")] = {};
    return rede;
}

// Runs `acao` on the server dialog once it is open (the real window, shown by exec()).
std::shared_ptr<RespondeModal::Vigia> quandoAbrir(std::function<void(TfrmCaminhoServer *)> acao)
{
    // Returns the watcher so the test can check `executada`. qobject_cast gives null for a window
    // of any other type.
    return RespondeModal::quandoAbrir(
        [acao](QWidget *janela) { acao(qobject_cast<TfrmCaminhoServer *>(janela)); },
        QStringLiteral("TfrmCaminhoServer"));
}

QStringList itens(const QComboBox *cb)
{
    QStringList l;
    for (int i = 0; i < cb->count(); ++i)
        l << cb->itemText(i);
    return l;
}

}  // namespace

class TesteCaminhoServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    RedeFalsa m_rede;
    QString m_ini;

private slots:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    void init()
    {
        // One ini file per test function, removed first, so whether the file exists shows whether
        // this test wrote it.
        m_ini = m_tmp.filePath(QStringLiteral("Tavolin-%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(m_ini);
        DefineArquivoConfiguracao(m_ini);
        // TConf is global and is reset to defaults, so a path stored by an earlier test cannot
        // leak in.
        TConf = TConfiguracao();
        m_rede = redeExemplo();
        m_rede.instala();
        // Messages are recorded instead of shown. The wait window is closed and its counters
        // cleared, so VezesMostrada counts only this test.
        DispMsgTeste::Ativa();
        DispMsgTeste::LimpaPerguntas();
        FechaEspera();
        EsperaTeste::Zera();
    }

    void cleanup()
    {
        // An empty function makes VarreRede use the system enumerator again; enumeradorDoSistema
        // relies on the same thing.
        plataforma::DefineEnumeradorRede({});
        DispMsgTeste::Desativa();
    }

    void varreduraEmProfundidade()
    {
        QStringList lista;
        // Depth-first: \\ANINHADO comes right after \\servidor because it is found under
        // \\servidor\\DADOS before \\ALFA is visited.
        VarreRede(lista, plataforma::ExibeServidor, nullptr);
        QCOMPARE(lista, (QStringList{"\\\\servidor", "\\\\ANINHADO", "\\\\ALFA", "\\\\SEMCONTEUDO", "\\\\BETA", "\\\\Servidor"}));
        // Every container is opened, shares included, each before its next sibling; others never.
        QCOMPARE(m_rede.abertos,
                 (QStringList{"", "Microsoft Windows Network", "CARTORIO", "\\\\servidor", "\\\\servidor\\DADOS", "\\\\ANINHADO",
                              "\\\\ALFA", "FALHA", "OUTRO", "\\\\BETA", "\\\\Servidor", "Provedor Quebrado"}));
    }

    void varreduraSemFiltro()
    {
        QStringList lista;
        // Without a filter every entry is listed, in the same depth-first order, including the
        // share and the levels that fail; the root itself adds no entry.
        VarreRede(lista, std::nullopt, nullptr);
        QCOMPARE(lista, (QStringList{"Microsoft Windows Network", "CARTORIO", "\\\\servidor", "\\\\servidor\\KYV",
                                     "\\\\servidor\\DADOS", "\\\\ANINHADO", "\\\\ALFA", "\\\\SEMCONTEUDO", "FALHA", "OUTRO",
                                     "\\\\BETA", "\\\\Servidor", "Provedor Quebrado"}));
    }

    void raizQueFalha()
    {
        // With no levels the root fails: one open attempt and an empty list.
        m_rede.niveis.clear();
        QStringList lista;
        VarreRede(lista, plataforma::ExibeServidor, nullptr);
        QVERIFY(lista.isEmpty());
        QCOMPARE(m_rede.abertos, QStringList{QString()});
    }

    void controles()
    {
        TfrmCaminhoServer dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Servidor"));
        QCOMPARE(dlg.findChild<QComboBox *>(QStringLiteral("cbServidor")), dlg.cbServidor);
        QCOMPARE(dlg.findChild<QComboBox *>(QStringLiteral("cbDrive")), dlg.cbDrive);
        QCOMPARE(itens(dlg.cbServidor), QStringList{"INDIQUE O SERVIDOR"});
        QStringList unidades;
        // The drive list runs from C: to Z:, 24 entries.
        for (char c = 'C'; c <= 'Z'; ++c)
            unidades << QStringLiteral("%1:").arg(QLatin1Char(c));
        QCOMPARE(itens(dlg.cbDrive), unidades);
        QCOMPARE(dlg.cbDrive->currentText(), QStringLiteral("C:"));
        // A name can be typed into the server list.
        QVERIFY(dlg.cbServidor->isEditable());
        QVERIFY(dlg.btnOK->isDefault());
        QCOMPARE(dlg.btnOK->text(), QStringLiteral("OK"));
        QCOMPARE(dlg.btnCancela->text(), QStringLiteral("Cancela"));
    }

    void preselecao_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("selecionado");
        QTest::addColumn<int>("indice");
        // The list holds \\servidor and \\Servidor (upper-cased): the last match is taken.
        QTest::newRow("encontrado, o último") << "\\\\SERVIDOR" << "\\\\SERVIDOR" << 6;
        QTest::newRow("sem distinção de caixa") << "\\\\alfa" << "\\\\ALFA" << 3;
        QTest::newRow("não encontrado") << "\\\\GAMA" << "INDIQUE O SERVIDOR" << 0;
        QTest::newRow("forma de compartilhamento") << "\\\\\\\\SERVIDOR\\KYV\\Tavolin\\" << "INDIQUE O SERVIDOR" << 0;
    }

    void preselecao()
    {
        QFETCH(QString, server);
        QFETCH(QString, selecionado);
        QFETCH(int, indice);
        // Shown before loading; the final check shows that CarregaServidores closes it.
        MostraEspera(QStringLiteral("EXAMINANDO..."));
        TfrmCaminhoServer dlg;
        dlg.server = server;
        dlg.CarregaServidores();
        // The first line stays, and every server after it is upper-cased.
        QCOMPARE(itens(dlg.cbServidor), (QStringList{"INDIQUE O SERVIDOR", "\\\\SERVIDOR", "\\\\ANINHADO", "\\\\ALFA",
                                                      "\\\\SEMCONTEUDO", "\\\\BETA", "\\\\SERVIDOR"}));
        QCOMPARE(dlg.cbServidor->currentIndex(), indice);
        QCOMPARE(dlg.cbServidor->currentText(), selecionado);
        QVERIFY(!EsperaTeste::Visivel());
    }

    void okEmIndiqueDepoisListaVazia()
    {
        m_rede.niveis.clear();  // no server on the network
        TfrmCaminhoServer dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.cbDrive->setCurrentText(QStringLiteral("F:"));

        // OK while the first line is selected gives the warning and removes that line, here the
        // only one, so nothing is left and nothing is selected.
        dlg.btnOK->click();
        QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
        const auto aviso = DispMsgTeste::Perguntas().first();
        QCOMPARE(aviso.texto, QStringLiteral("Por favor, especifique um servidor válido"));
        QCOMPARE(aviso.titulo, QStringLiteral("ATENÇÃO"));
        QCOMPARE(aviso.tipo, 1);
        QVERIFY(aviso.erro);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.cbServidor->count(), 0);
        QCOMPARE(dlg.cbServidor->currentIndex(), -1);
        QVERIFY(TConf.CaminhoServer.isEmpty());

        // The empty selection is no server: the same warning, nothing stored, the dialog stays.
        dlg.btnOK->click();
        QCOMPARE(DispMsgTeste::Perguntas().size(), 2);
        QCOMPARE(DispMsgTeste::Perguntas().last().texto, QStringLiteral("Por favor, especifique um servidor válido"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(TConf.CaminhoServer.isEmpty());
        QVERIFY(TConf.DB.isEmpty());
        QVERIFY(!QFile::exists(m_ini));

        // The clerk types the server's name instead: Enter confirms it.
        dlg.cbServidor->lineEdit()->setFocus();
        // The typed lower-case name is stored in upper case, with drive F: as set above. Enter
        // accepts without a new warning.
        QTest::keyClicks(dlg.cbServidor->lineEdit(), QStringLiteral("srvdados"));
        QTest::keyClick(dlg.cbServidor->lineEdit(), Qt::Key_Return);
        QCOMPARE(DispMsgTeste::Perguntas().size(), 2);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(TConf.CaminhoServer, QStringLiteral("SRVDADOS:F:\\KYV\\Tavolin\\Tavolin.fdb"));
        QCOMPARE(TConf.DB, QStringLiteral("SRVDADOS:F:\\KYV\\Tavolin\\Tavolin.fdb"));
    }

    // Typing over the first line replaces it: the focus selects "INDIQUE O SERVIDOR" whole.
    void digitaSobreIndique()
    {
        m_rede.niveis.clear();
        TfrmCaminhoServer dlg;
        dlg.show();
        // Waits for an active window rather than only an exposed one, so focus and selection on
        // the click behave as they do for a user.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(dlg.cbServidor->currentText(), QStringLiteral("INDIQUE O SERVIDOR"));
        // The focus is put elsewhere first so the click moves it into the line edit. QTRY_COMPARE
        // waits because the selection may come after the event.
        dlg.btnOK->setFocus();
        QTest::mouseClick(dlg.cbServidor->lineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(dlg.cbServidor->lineEdit()->selectedText(), QStringLiteral("INDIQUE O SERVIDOR"));
        QTest::keyClicks(dlg.cbServidor->lineEdit(), QStringLiteral("cartorio01"));
        dlg.btnOK->click();
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
        // No drive was chosen, so the default C: is used.
        QCOMPARE(TConf.CaminhoServer, QStringLiteral("CARTORIO01:C:\\KYV\\Tavolin\\Tavolin.fdb"));
    }

    // What the server list's text gives as the server's name.
    void nomeServidor_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("nome");
        // Leading backslashes and outer spaces go and the rest is upper-cased. A space, backslash,
        // colon or slash inside makes it empty, and 120 characters are cut to 100.
        QTest::newRow("da lista") << "\\\\SERVIDOR" << "SERVIDOR";
        QTest::newRow("digitado") << "servidor" << "SERVIDOR";
        QTest::newRow("digitado com barras") << "\\\\srv-01" << "SRV-01";
        QTest::newRow("com ponto") << " srv.cartorio.local " << "SRV.CARTORIO.LOCAL";
        QTest::newRow("vazio") << "" << "";
        QTest::newRow("só as barras") << "\\\\" << "";
        QTest::newRow("em branco") << "   " << "";
        QTest::newRow("com espaço") << "MEU SERVIDOR" << "";
        QTest::newRow("compartilhamento") << "\\\\SERVIDOR\\KYV" << "";
        QTest::newRow("unidade") << "SERVIDOR:D" << "";
        QTest::newRow("porta") << "SERVIDOR/3051" << "";
        QTest::newRow("caminho") << "C:\\KYV" << "";
        QTest::newRow("cortado em 100") << QString(120, QLatin1Char('a')) << QString(100, QLatin1Char('A'));
    }
    void nomeServidor()
    {
        QFETCH(QString, texto);
        QFETCH(QString, nome);
        QCOMPARE(NomeServidor(texto), nome);
    }

    // A typed text that cannot be a server's name is refused like the empty one.
    void okComNomeInvalido()
    {
        TfrmCaminhoServer dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Colons, backslashes and a pipe make this no name, so it is warned about like an empty
        // one.
        dlg.cbServidor->setEditText(QStringLiteral("SERVIDOR:C:\\OUTRO\\banco.fdb|"));
        dlg.btnOK->click();
        QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
        QVERIFY(dlg.isVisible());
        QVERIFY(TConf.CaminhoServer.isEmpty());
        // Seven lines: the first line plus the six servers of the example network.
        QCOMPARE(dlg.cbServidor->count(), 7);  // the first line stays: it was not selected
    }

    void okEmIndiqueSelecionaOProximo()
    {
        TfrmCaminhoServer dlg;
        // \\GAMA is not found, so the first line is selected. The first OK removes it (7 to 6
        // lines) and selects \\SERVIDOR; the second OK accepts that.
        dlg.server = QStringLiteral("\\\\GAMA");
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.cbServidor->currentIndex(), 0);
        dlg.btnOK->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.cbServidor->count(), 6);
        QCOMPARE(dlg.cbServidor->currentText(), QStringLiteral("\\\\SERVIDOR"));
        dlg.btnOK->click();
        QCOMPARE(TConf.CaminhoServer, QStringLiteral("SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb"));
    }

    // The whole choice, through the real modal dialog: Enter confirms, Escape cancels.
    void escolhe_data()
    {
        QTest::addColumn<QString>("preselecao");
        QTest::addColumn<QString>("preselecionado");
        QTest::addColumn<QString>("servidorEscolhido");  // empty: keep the preselection
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<QString>("esperado");

        QTest::newRow("servidor e unidade D:") << "" << "INDIQUE O SERVIDOR" << "\\\\SERVIDOR" << "D:" << true
                                               << "SERVIDOR:D:\\KYV\\Tavolin\\Tavolin.fdb";
        // The text before the first colon, "alfa", becomes \\ALFA. The drive is set to E:, so D:
        // from the old path is not kept.
        QTest::newRow("preseleção do caminho atual") << "alfa:D:\\KYV\\Tavolin\\Tavolin.fdb" << "\\\\ALFA" << "" << "E:" << true
                                                     << "ALFA:E:\\KYV\\Tavolin\\Tavolin.fdb";
        // TConf was reset in init, so a cancel leaves both paths empty and writes no ini file.
        QTest::newRow("cancelado") << "SERVIDOR:D:\\KYV\\Tavolin\\Tavolin.fdb" << "\\\\SERVIDOR" << "\\\\BETA" << "D:" << false << "";
    }

    void escolhe()
    {
        QFETCH(QString, preselecao);
        QFETCH(QString, preselecionado);
        QFETCH(QString, servidorEscolhido);
        QFETCH(QString, unidade);
        QFETCH(bool, confirma);
        QFETCH(QString, esperado);

        QString visto;
        bool esperaAberta = true;
        QString textoEspera;
        // Runs while the modal dialog is open, recording what it showed before changing anything.
        const auto vigia = quandoAbrir([&](TfrmCaminhoServer *dlg) {
            visto = dlg->cbServidor->currentText();
            // The wait window must already be closed when the dialog appears, after being shown
            // exactly once with "EXAMINANDO...".
            esperaAberta = EsperaTeste::Visivel();
            textoEspera = EsperaTeste::Texto();
            if (!servidorEscolhido.isEmpty())
                dlg->cbServidor->setCurrentText(servidorEscolhido);
            dlg->cbDrive->setCurrentText(unidade);
            RespondeModal::pressionaTecla(dlg, confirma ? Qt::Key_Return : Qt::Key_Escape);
        });
        // Returns whether the dialog was confirmed; a cancel must store nothing.
        QCOMPARE(EscolheServidor(preselecao), confirma);
        QVERIFY(vigia->executada);
        QCOMPARE(visto, preselecionado);
        QCOMPARE(EsperaTeste::VezesMostrada(), 1);
        QCOMPARE(textoEspera, QStringLiteral("EXAMINANDO..."));
        QVERIFY(!esperaAberta);
        QCOMPARE(TConf.CaminhoServer, esperado);
        QCOMPARE(TConf.DB, esperado);
        if (confirma) {
            QCOMPARE(LeValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("CaminhoServer"), QString()), esperado);
            QCOMPARE(LeValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("DB"), QString()), esperado);
        } else {
            QVERIFY(!QFile::exists(m_ini));  // nothing stored, nothing written
        }
    }

    void preselecaoCortadaNoPrimeiroDoisPontos()
    {
        QString server;
        const auto vigia = quandoAbrir([&](TfrmCaminhoServer *dlg) {
            server = dlg->server;
            dlg->reject();
        });
        // After the first colon come "D:\KYV" (6 characters) and 250 x's. Dropping the colon and
        // 199 characters removes those 6 and 193 x's, which leaves 57 x's after "\\SRV".
        EscolheServidor(QStringLiteral("SRV:D:\\KYV") + QString(250, QLatin1Char('x')));
        QVERIFY(vigia->executada);
        // The colon and at most 199 characters after it go.
        QCOMPARE(server, QStringLiteral("\\\\SRV") + QString(250 - (199 - 6), QLatin1Char('x')));
    }

    void especificarServidor_data()
    {
        QTest::addColumn<QString>("caminhoAntes");
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<bool>("grava");
        QTest::addColumn<QString>("caminhoDepois");
        // Cancelling with a path already set writes it to the ini again; cancelling without one
        // writes nothing. Confirming replaces the old share-form path with BETA.
        QTest::newRow("cancelado com caminho: regrava") << "SERVIDOR:D:\\KYV\\Tavolin\\Tavolin.fdb" << false << true
                                                       << "SERVIDOR:D:\\KYV\\Tavolin\\Tavolin.fdb";
        QTest::newRow("cancelado sem caminho: nada") << "" << false << false << "";
        QTest::newRow("confirmado") << "\\\\SERVIDOR\\KYV\\Tavolin\\" << true << true << "BETA:C:\\KYV\\Tavolin\\Tavolin.fdb";
    }

    void especificarServidor()
    {
        QFETCH(QString, caminhoAntes);
        QFETCH(bool, confirma);
        QFETCH(bool, grava);
        QFETCH(QString, caminhoDepois);
        TConf.CaminhoServer = caminhoAntes;
        // DB is given a value of its own, so the test can see that it is replaced only when the
        // choice is confirmed.
        TConf.DB = QStringLiteral("/dados/Tavolin.fdb");
        const auto vigia = quandoAbrir([&](TfrmCaminhoServer *dlg) {
            dlg->cbServidor->setCurrentText(QStringLiteral("\\\\BETA"));
            if (confirma)
                dlg->btnOK->click();
            else
                dlg->btnCancela->click();
        });
        EspecificaServidor();
        QVERIFY(vigia->executada);
        QCOMPARE(TConf.CaminhoServer, caminhoDepois);
        QCOMPARE(QFile::exists(m_ini), grava);
        if (grava)
            QCOMPARE(LeValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("CaminhoServer"), QString()), caminhoDepois);
        QCOMPARE(TConf.DB, confirma ? caminhoDepois : QStringLiteral("/dados/Tavolin.fdb"));
    }

    // The dialog on the system's own enumerator: the walk ends (here, most likely without a
    // browse service, with nothing), the list keeps its first line and whatever else it holds is
    // in the server form, in upper case; an unknown server leaves the first line selected.
    void enumeradorDoSistema()
    {
        // The result depends on the machine's network, so only the shape of the list is checked.
        plataforma::DefineEnumeradorRede({});
        MostraEspera(QStringLiteral("EXAMINANDO..."));
        TfrmCaminhoServer dlg;
        dlg.server = QStringLiteral("\\\\NENHUM-SERVIDOR-ASSIM");
        dlg.CarregaServidores();
        const QStringList lista = itens(dlg.cbServidor);
        QCOMPARE(lista.value(0), QStringLiteral("INDIQUE O SERVIDOR"));
        QCOMPARE(dlg.cbServidor->currentIndex(), 0);
        for (const QString &s : lista.mid(1)) {
            QVERIFY2(s.startsWith(QLatin1String("\\\\")), qPrintable(s));
            QCOMPARE(s, s.toUpper());
        }
        QVERIFY(!EsperaTeste::Visivel());
    }
};

// A full QApplication main, needed because these tests open widgets.
QTEST_MAIN(TesteCaminhoServer)
#include "TesteCaminhoServer.moc"
