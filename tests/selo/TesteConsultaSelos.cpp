// The seal history window over a database where seals were issued by the seal commands
// themselves: the rows found, and each reuse (text, picture, print on book and certificate)
// through the real clipboard picture and print window, printed into a PDF file. A reuse adds no
// RASTRO row and leaves the stock as it was; a "no" at its question does nothing; each reuse
// writes its log line.
#include "apoio/BancoTeste.h"
#include "apoio/EstacaoTeste.h"
#include "apoio/RespondeModal.h"
#include "apoio/ServicoTeste.h"
#include "config/Configuracao.h"
#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "estoque/uCarregaDLL.h"
#include "estoque/uSelos.h"
#include "impressao/ImagemSelo.h"
#include "impressao/NxPrint.h"
#include "impressao/Uprn.h"
#include "selo/ComandosSelo.h"
#include "selo/ReusoSelo.h"
#include "selo/texto/SeloTexto.h"
#include "selo/uConsultaSelos.h"
#include "ui/CaixaMensagem.h"
#include "ui/Diario.h"
#include "ui/uDispMsg.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// Registering ReusoSelo as a metatype lets it serve as a column type in the QTest data tables,
// since addColumn<ReusoSelo> and QFETCH both need it.
Q_DECLARE_METATYPE(ReusoSelo)

namespace {

// The main window as the commands and the reuse see it: fixed act fields, and the real delivery
// (the clipboard picture into labels of its own, the program's print window).
class JanelaEntrega : public JanelaSelo {
public:
    // GeraImagemSelo draws into these two labels and escondeTraslado hides both; the picture reuse
    // test then checks img to see that the picture reached the window.
    QLabel img, traslado;
    // Counts calls to the book position handler; reimpressao compares it with a count taken before
    // the click, because m_janela is shared and the counts add up across tests.
    int livroClicks = 0;
    int certClicks = 0;

    // Answers true on every call, so the seal code always takes its clipboard path; the reuse
    // tests then read the real clipboard.
    bool usaAreaTransferencia() const override { return true; }
    // Always accepts, so the commands and reuses never stop at a login check.
    bool confereLogin() override { return true; }
    void escondeTraslado() override
    {
        img.hide();
        traslado.hide();
    }
    void defineTextoTraslado(const QString &t) override { traslado.setText(t); }
    // Act index 0, charge index 0, book "AÇÃO" and page "034V" are fixed; mostraOsAtosRecentes
    // expects the book and page back in grid columns 4 and 5.
    int atoSelecionado() const override { return 0; }
    QString descricaoAto() const override { return QStringLiteral("Escritura"); }
    int cobrancaSelecionada() const override { return 0; }
    QString textoLivro() const override { return QStringLiteral("AÇÃO"); }
    QString textoFolha() const override { return QStringLiteral("034V"); }
    QString textoTermo() const override { return QStringLiteral("5"); }
    // Ignores the value it is given, so textoTermo keeps returning "5" whatever the commands set.
    void defineTextoTermo(const QString &) override {}
    // Forwards to the free GeraImagemSelo with this window's labels, so a picture reuse takes the
    // same path as a seal command.
    void GeraImagemSelo(const QString &S) override { ::GeraImagemSelo(S, &img, &traslado); }
    // Forwards to the free ImprimeSelo, which prints through the print window set with
    // DefineFrmImpr; reimpressao points that window at a PDF file.
    bool ImprimeSelo(bool cert, const QString &selo) override { return ::ImprimeSelo(cert, selo); }
    void RG_LocalPrnLivroClick() override { ++livroClicks; }
    void RG_LocalPrnCertClick() override { ++certClicks; }
};

}  // namespace

class TesteConsultaSelos : public QObject {
    Q_OBJECT

private:
    // Holds the workstation folders, the log file and the PDF, all under one temporary path.
    QTemporaryDir m_dir;
    QString m_ini;
    JanelaEntrega m_janela;
    QString m_seloLivro, m_seloCert;  // raw texts of the two seals issued

    // Runs the stock tool's "lista" command against this workstation's ini and returns its
    // standard output; tests compare it before and after a reuse to show the stock did not move.
    QString estoque()
    {
        QString saida;
        EstacaoTeste::RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("lista")}, &saida);
        return saida;
    }

    int linhasRastro()
    {
        // Uses DM's scratch query; the result is -1 when no row comes back, so a failed query is
        // not mistaken for an empty table.
        DM->OpenSQL(DM->SQL_Tmp, QStringLiteral("select count(*) from RASTRO"));
        const int n = DM->SQL_Tmp.next() ? DM->SQL_Tmp.value(0).toInt() : -1;
        // Ends the active result so the next OpenSQL on SQL_Tmp starts from a fresh query.
        DM->SQL_Tmp.finish();
        return n;
    }

    // init removes this file before each test, so eventosDiario sees only the lines the current
    // test wrote.
    QString diario() const { return m_dir.filePath(QStringLiteral("Tavolin.log")); }

    // The events of the log (the text after the date, workstation and user).
    QStringList eventosDiario()
    {
        QFile f(diario());
        // A missing log gives an empty list, which is what the "no" cases expect.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList eventos;
        // Each non-empty line is cut at " | " and everything from the fourth field on is kept; for
        // example "d | w | u | selo X" gives "selo X", and an event that itself contains " | "
        // stays whole.
        for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            eventos << l.section(QStringLiteral(" | "), 3);
        return eventos;
    }

    // Maps each reuse mode to the button that starts it; the nullptr after the switch is reached
    // only for a value outside the four enumerators.
    static QPushButton *botao(TFrmConsultaSelos &f, ReusoSelo modo)
    {
        switch (modo) {
        case ReusoSelo::Texto:
            return f.BtnCopiaTexto;
        case ReusoSelo::Imagem:
            return f.BtnCopiaImagem;
        case ReusoSelo::ImpressaoLivro:
            return f.BtnImprimeLivro;
        case ReusoSelo::ImpressaoCertidao:
            return f.BtnImprimeCert;
        }
        return nullptr;
    }

    // The window open with its first search done, the row of the given seal chosen.
    void escolhe(TFrmConsultaSelos &f, const QString &seloBruto)
    {
        f.show();
        // The rows are read only after the window is exposed, so the grid is filled from the
        // search the window runs when it opens.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Scans the loaded acts for the raw seal text and selects that row; a seal that is not
        // listed leaves nothing selected, and the QVERIFY below catches this.
        for (int i = 0; i < f.Atos().size(); ++i)
            if (f.Atos().at(i).SeloBruto() == seloBruto)
                f.GradeAtos->selectRow(i);
        QVERIFY(f.AtoSelecionado());
        QCOMPARE(f.AtoSelecionado()->SeloBruto(), seloBruto);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(BancoTeste::Conecta(), qPrintable(BancoTeste::UltimoErro()));
        const EstacaoTeste::Pastas estacao = EstacaoTeste::Cria(m_dir.path());
        QVERIFY(estacao.valida());
        m_ini = estacao.iniEstoque;
        // Loads seals XBCD00001 to XBCD00005 into stock through the tool, which must exit with 0;
        // initTestCase issues two of them below.
        QCOMPARE(EstacaoTeste::RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("carrega"),
                                               QStringLiteral("XBCD00001-XBCD00005")}),
                 0);
        // The program folder must be set before CarregaDLLSelos, and BibliotecaSelosCarregada
        // confirms that the library was actually loaded.
        DefinePastaPrograma(estacao.programa);
        CarregaDLLSelos(7, QString());
        QVERIFY(BibliotecaSelosCarregada());
        // This user name is recorded with each seal issued below, and the grid's user column must
        // show it.
        UsuarioLogado = QStringLiteral("JOÃO");
        // In test mode, questions are answered from a queue and recorded for Perguntas, so no
        // dialog waits for a person.
        DispMsgTeste::Ativa();
        CaixaMensagemTeste::Ativa();
        Diario::DefineArquivo(diario());

        // A book seal (text on the clipboard, no traslado) and a certificate seal (picture).
        DispMsgTeste::Enfileira(QStringLiteral("SN"));
        // Queues "S" then "N" for the questions SelaLivro asks; the certificate seal below needs
        // only one "S".
        SelaLivro(m_janela, m_seloLivro);
        DispMsgTeste::Enfileira(QStringLiteral("S"));
        // The certificate seal is issued second, so it is the newest and shows up as row 0 in
        // mostraOsAtosRecentes.
        SelaCertidao(m_janela, m_seloCert);
        // Exactly two RASTRO rows after the two seal commands; the window tests rely on this
        // count.
        QCOMPARE(linhasRastro(), 2);
        // Drops any answers left unused so they cannot answer a later test's question.
        DispMsgTeste::LimpaFila();
    }

    void cleanupTestCase()
    {
        // The print window is cleared before the seal library is finalized; DM is deleted last and
        // set to null so nothing reaches a freed object.
        DefineFrmImpr(nullptr);
        FinalizaSelos();
        DefinePastaPrograma(QString());
        Diario::DefineArquivo(QString());
        DispMsgTeste::Desativa();
        CaixaMensagemTeste::Desativa();
        delete DM;
        DM = nullptr;
    }

    void init()
    {
        DispMsgTeste::LimpaPerguntas();
        DispMsgTeste::LimpaFila();
        CaixaMensagemTeste::Limpa();
        QFile::remove(diario());
        // "antes" is a marker: a reuse answered "no" must leave it on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    }

    void cleanup()
    {
        // Cancels any modal watcher still waiting, so it cannot answer a window opened in a later
        // test.
        RespondeModal::cancelaTodos();
        // Removes the PDF print window that reimpressao installed.
        DefineFrmImpr(nullptr);
    }

    // Opened, the window shows the newest acts at once with what they recorded.
    void mostraOsAtosRecentes()
    {
        // With this act list, index 0 shows as "Escritura" in column 3; buscaPelosCampos passes an
        // empty list and sees the bare index instead.
        TFrmConsultaSelos f(m_janela, {QStringLiteral("Escritura"), QStringLiteral("Procuração")});
        QCOMPARE(f.windowTitle(), QStringLiteral("Consulta de selos"));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Only the two seals from initTestCase exist here; QtTest runs the slots in declaration
        // order, so avisaQuandoHaMais's extra rows come later.
        QCOMPARE(f.GradeAtos->rowCount(), 2);
        QCOMPARE(f.lblResultado->text(), QStringLiteral("2 atos encontrados."));
        // Newest first: the certificate's seal was issued last.
        QCOMPARE(f.GradeAtos->item(0, 1)->text(), FormataSelo(m_seloCert));
        QCOMPARE(f.GradeAtos->item(1, 1)->text(), FormataSelo(m_seloLivro));
        QCOMPARE(f.GradeAtos->item(0, 2)->text(), QStringLiteral("JOÃO"));
        QCOMPARE(f.GradeAtos->item(0, 3)->text(), QStringLiteral("Escritura"));
        QCOMPARE(f.GradeAtos->item(0, 4)->text(), QStringLiteral("AÇÃO"));
        QCOMPARE(f.GradeAtos->item(0, 5)->text(), QStringLiteral("034V"));
        // Column 0 must read as dd/MM/yyyy hh:mm:ss; only the shape is checked, because the time
        // is the moment of issue.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(f.GradeAtos->item(0, 0)->text())
                    .hasMatch());
        QVERIFY(f.BtnCopiaTexto->isEnabled());
        // The registered user is offered in the user field.
        QVERIFY(f.CB_Usuario->findText(QStringLiteral("Administrador")) >= 0);
    }

    // The fields become the filter; a search that finds nothing says so and offers no reuse.
    void buscaPelosCampos()
    {
        TFrmConsultaSelos f(m_janela, {});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Types the first ten characters of the display form in lower case, for example
        // "xbcd-12345" for "XBCD-12345 ABC"; getting one row back shows that the match is partial
        // and ignores case.
        QTest::keyClicks(f.ED_Selo, FormataSelo(m_seloLivro).left(10).toLower());
        // Return in the seal field runs the search, just as BtnBusca does below.
        QTest::keyClick(f.ED_Selo, Qt::Key_Return);
        QCOMPARE(f.GradeAtos->rowCount(), 1);
        QCOMPARE(f.lblResultado->text(), QStringLiteral("1 ato encontrado."));
        QCOMPARE(f.GradeAtos->item(0, 3)->text(), QStringLiteral("0"));  // no act list given: the index
        f.ED_Selo->clear();
        // Nobody named "Maria" issued a seal, so with the date filter on, the search finds nothing
        // and the reuse buttons turn off.
        f.CB_Usuario->setEditText(QStringLiteral("Maria"));
        f.CK_De->setChecked(true);
        QVERIFY(f.DT_De->isEnabled());
        f.BtnBusca->click();
        QCOMPARE(f.GradeAtos->rowCount(), 0);
        QCOMPARE(f.lblResultado->text(), QStringLiteral("Nenhum ato encontrado."));
        QVERIFY(!f.BtnCopiaTexto->isEnabled());
        QVERIFY(!f.BtnImprimeCert->isEnabled());
        // Filtro reads the fields back: the user text, "de" as today because DT_De was left at its
        // default, and an invalid "ate" because its checkbox stays off.
        const FiltroRastro filtro = f.Filtro();
        QCOMPARE(filtro.usuario, QStringLiteral("Maria"));
        QCOMPARE(filtro.de, QDate::currentDate());
        QVERIFY(!filtro.ate.isValid());
    }

    // More acts than the window shows: it says so.
    void avisaQuandoHaMais()
    {
        QCOMPARE(TextosConsulta::HaMais(200),
                 QStringLiteral("Mostrando os 200 atos mais recentes; há mais atos com estes filtros. "
                                "Preencha mais campos para ver os outros."));
        QCOMPARE(TFrmConsultaSelos::Limite, 200);
        // Adds Limite rows marked "ZZZ"; arg(i, 5, 10, '0') pads the number, so i=7 gives
        // "XBCZ00007". With the two issued seals that makes 202 rows, so the grid stops at 200 and
        // shows the HaMais text.
        for (int i = 0; i < TFrmConsultaSelos::Limite; ++i)
            DM->InsereRastro({QStringLiteral("XBCZ%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("ZZZ"),
                              QStringLiteral("Lote"), 0, QStringLiteral("CC"), QStringLiteral("L"), QStringLiteral("1"), 1});
        TFrmConsultaSelos f(m_janela, {});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.GradeAtos->rowCount(), TFrmConsultaSelos::Limite);
        QCOMPARE(f.lblResultado->text(), TextosConsulta::HaMais(TFrmConsultaSelos::Limite));
        // Removes only the rows marked "ZZZ", leaving the two issued seals for the later tests.
        DM->ExecSQL(QStringLiteral("delete from RASTRO where ALEATORIO = 'ZZZ'"));
    }

    // Text and picture again on the clipboard, or nothing on a "no".
    void reusoNaAreaTransferencia_data()
    {
        // Four rows: each clipboard mode, answered yes and answered no.
        QTest::addColumn<ReusoSelo>("modo");
        QTest::addColumn<bool>("sim");
        QTest::newRow("texto") << ReusoSelo::Texto << true;
        QTest::newRow("imagem") << ReusoSelo::Imagem << true;
        QTest::newRow("texto, não") << ReusoSelo::Texto << false;
        QTest::newRow("imagem, não") << ReusoSelo::Imagem << false;
    }
    void reusoNaAreaTransferencia()
    {
        QFETCH(ReusoSelo, modo);
        QFETCH(bool, sim);
        // Snapshots of the stock and the RASTRO count, compared at the end of every row.
        const QString antesEstoque = estoque();
        const int antesRastro = linhasRastro();
        TFrmConsultaSelos f(m_janela, {});
        escolhe(f, m_seloLivro);
        // The row id of the chosen act goes into the log line as "registro".
        const qint64 registro = f.AtoSelecionado()->id;
        const QString exibicao = FormataSelo(m_seloLivro);
        // Exactly one answer is queued, and the check below confirms the button asks exactly one
        // question.
        DispMsgTeste::Enfileira(sim ? QLatin1Char('S') : QLatin1Char('N'));
        botao(f, modo)->click();

        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].titulo, QStringLiteral("Consulta de selos"));
        QCOMPARE(perguntas[0].tipo, 2);
        QCOMPARE(perguntas[0].texto, modo == ReusoSelo::Texto
                                         ? QStringLiteral("Copiar de novo para a área de transferência o texto do selo ")
                                               + exibicao + QStringLiteral("?\r\rNenhum selo novo será gerado.")
                                         : QStringLiteral("Copiar de novo para a área de transferência a imagem do selo ")
                                               + exibicao + QStringLiteral("?\r\rNenhum selo novo será gerado."));
        const QMimeData *dados = QGuiApplication::clipboard()->mimeData();
        if (!sim) {
            // After a "no", the marker from init is still on the clipboard and nothing is logged.
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
            QCOMPARE(eventosDiario(), QStringList());
        } else if (modo == ReusoSelo::Texto) {
            // The text reuse puts the display form after the fixed prefix "Selo Eletrônico Número:
            // ".
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Selo Eletrônico Número: ") + exibicao);
            QCOMPARE(eventosDiario(), QStringList{QStringLiteral("selo %1 (registro %2) copiado de novo na área de "
                                                                 "transferência (texto), pela consulta de selos")
                                                      .arg(exibicao)
                                                      .arg(registro)});
        } else {
            // The same picture a seal command puts there.
            QVERIFY(dados->hasFormat(QStringLiteral("image/png")));
            // The SVG placed on the clipboard must equal what CriaImagemSelo produces at the
            // configured seal resolution, which is the same picture a seal command delivers.
            QCOMPARE(dados->data(QStringLiteral("image/svg+xml")), CriaImagemSelo(exibicao, TConf.ResolucaoSelo).svg);
            QVERIFY(m_janela.img.isVisibleTo(nullptr) || !m_janela.img.pixmap().isNull());
            QCOMPARE(eventosDiario(), QStringList{QStringLiteral("selo %1 (registro %2) copiado de novo na área de "
                                                                 "transferência (imagem), pela consulta de selos")
                                                      .arg(exibicao)
                                                      .arg(registro)});
        }
        // In every row, yes or no, a reuse adds no RASTRO row and leaves the stock listing
        // unchanged.
        QCOMPARE(linhasRastro(), antesRastro);
        QCOMPARE(estoque(), antesEstoque);
    }

    // The stamp printed again through the print window into a PDF file, at the kind's place.
    void reimpressao_data()
    {
        QTest::addColumn<ReusoSelo>("modo");
        QTest::addColumn<QChar>("resposta");
        QTest::addColumn<bool>("imprime");  // "Imprime" pressed in the print window, else Escape
        // The last row answers "N", so the print window never opens and its Escape never fires.
        QTest::newRow("livro") << ReusoSelo::ImpressaoLivro << QChar('S') << true;
        QTest::newRow("certidão") << ReusoSelo::ImpressaoCertidao << QChar('S') << true;
        QTest::newRow("livro, janela fechada") << ReusoSelo::ImpressaoLivro << QChar('S') << false;
        QTest::newRow("certidão, não") << ReusoSelo::ImpressaoCertidao << QChar('N') << false;
    }
    void reimpressao()
    {
        QFETCH(ReusoSelo, modo);
        QFETCH(QChar, resposta);
        QFETCH(bool, imprime);
        // Reading the printed text back needs pdftotext.
        EXIGE_SERVICO(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                      "pdftotext (poppler-utils) is not installed");
        const bool cert = modo == ReusoSelo::ImpressaoCertidao;
        const QString pdf = m_dir.filePath(QStringLiteral("reimpressao.pdf"));
        // The PDF is removed first, so if it exists afterwards this print made it.
        QFile::remove(pdf);
        // The print window installed here writes its output into the PDF file instead of a
        // printer.
        DefineFrmImpr(new TFrmImpr(nullptr, CriaCamadaImpressoraPdf(pdf, 600)));
        const QString antesEstoque = estoque();
        const int antesRastro = linhasRastro();
        // Snapshot of the counter for the kind being printed; a confirmed reprint must add exactly
        // one.
        const int antesCliques = cert ? m_janela.certClicks : m_janela.livroClicks;

        TFrmConsultaSelos f(m_janela, {});
        // Both kinds reprint the certificate seal; only the button pressed decides book or
        // certificate.
        escolhe(f, m_seloCert);
        const qint64 registro = f.AtoSelecionado()->id;
        const QString exibicao = FormataSelo(m_seloCert);
        // Waits for a modal widget named "FrmImpr" and, depending on the row, either clicks
        // BtnImprime or presses Escape; imprime is captured by value.
        auto vigia = RespondeModal::quandoAbrirNomeada(QStringLiteral("FrmImpr"), [imprime](QWidget *w) {
            if (imprime)
                RespondeModal::clica(w, QStringLiteral("BtnImprime"));
            else
                RespondeModal::pressionaTecla(w, Qt::Key_Escape);
        });
        DispMsgTeste::Enfileira(resposta);
        botao(f, modo)->click();

        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].texto, QStringLiteral("Imprimir de novo o selo ") + exibicao
                                         + (cert ? QStringLiteral(" na certidão") : QStringLiteral(" no livro"))
                                         + QStringLiteral("?\r\rPonha a folha na impressora, na posição correta. "
                                                          "Nenhum selo novo será gerado."));
        const QString onde = cert ? QStringLiteral("na certidão") : QStringLiteral("no livro");
        if (resposta != QLatin1Char('S')) {
            // After a "no", the print window never opened, so the watcher is cancelled here and no
            // PDF, log line or preset call exists.
            QVERIFY(!vigia->executada);
            RespondeModal::cancela(vigia);
            QVERIFY(!QFile::exists(pdf));
            QCOMPARE(eventosDiario(), QStringList());
            QCOMPARE(cert ? m_janela.certClicks : m_janela.livroClicks, antesCliques);
        } else {
            // After a "yes", the print window opened whether or not it was then printed.
            QVERIFY(vigia->executada);
            // The kind's position is its preset again, as after a seal command.
            QCOMPARE(cert ? m_janela.certClicks : m_janela.livroClicks, antesCliques + 1);
            if (imprime) {
                QVERIFY(QFile::exists(pdf));
                QProcess t;
                // "-layout" keeps the page layout, and "-" sends the text to standard output to be
                // read below.
                t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
                QVERIFY(t.waitForFinished(30000));
                const QString texto = QString::fromUtf8(t.readAllStandardOutput());
                // On failure, the extracted text is shown so the seal's absence can be seen.
                QVERIFY2(texto.contains(exibicao), qPrintable(texto));
                QCOMPARE(eventosDiario(), QStringList{QStringLiteral("selo %1 (registro %2) impresso de novo %3, pela "
                                                                     "consulta de selos")
                                                          .arg(exibicao)
                                                          .arg(registro)
                                                          .arg(onde)});
            } else {
                QVERIFY(!QFile::exists(pdf));
                // Escape in the print window leaves no PDF, but it still writes a line saying the
                // reprint was not done.
                QCOMPARE(eventosDiario(), QStringList{QStringLiteral("selo %1 (registro %2): nova impressão %3 não feita, "
                                                                     "pela consulta de selos")
                                                          .arg(exibicao)
                                                          .arg(registro)
                                                          .arg(onde)});
            }
        }
        // A reprint, done or not, adds no RASTRO row and leaves the stock as it was.
        QCOMPARE(linhasRastro(), antesRastro);
        QCOMPARE(estoque(), antesEstoque);
    }
};

QTEST_MAIN(TesteConsultaSelos)
#include "TesteConsultaSelos.moc"
