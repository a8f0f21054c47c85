// The print window: controls, keys, the two modes and their results, the preset choice and its
// synchronisation with the main window's groups, "Aplicar", "Gravar", copies, printer failures.
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "ImpressoraFalsa.h"
#include "config/Configuracao.h"
#include "impressao/CampoInteiro.h"
#include "impressao/Uprn.h"
#include "ui/CaixaMensagem.h"

namespace {

// Main-window state that the print window reads and writes: the certificate and book preset
// indices are kept in cert and livro, and every other query returns a fixed value.
class EstadoFalso : public EstadoJanela {
public:
    // Defaults of certificate preset 0 and book preset 2; init resets both before each test.
    int cert = 0;
    int livro = 2;
    bool usaAreaTransferencia() const override { return false; }
    void defineUsaAreaTransferencia(bool) override {}
    int atoSelecionado() const override { return 0; }
    int presetCertidao() const override { return cert; }
    void definePresetCertidao(int i) override { cert = i; }
    int presetLivro() const override { return livro; }
    void definePresetLivro(int i) override { livro = i; }
    QPoint posicaoJanela() const override { return {}; }
    void definePosicaoJanela(const QPoint &) override {}
};

// The key goes where the clerk's key would: to the focused control of the window, or the window.
void Tecla(TFrmImpr *j, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    // If the focused widget belongs to another window, the key goes to the print window itself
    // instead.
    QWidget *foco = QApplication::focusWidget();
    QTest::keyClick(foco && foco->window() == j ? foco : static_cast<QWidget *>(j), k, m);
}

// Runs the action once the window is open; the window is closed after 10 s whatever happens, so
// a failed check inside the action does not leave the test waiting.
void NaJanela(const std::function<void()> &acao)
{
    // geracao counts the calls to NaJanela. Each 10 s timer closes the window only if no later
    // call has started, so a slow earlier timer cannot close a window opened by a later test.
    // Example: after calls 1 and 2, the timer of call 1 sees geracao 2 and does nothing.
    static int geracao = 0;
    const int minha = ++geracao;
    // A zero-delay timer runs inside the event loop of the modal window opened by ImprimeSelo or
    // PosicionaSelo, so the action runs while it is open.
    QTimer::singleShot(0, [acao] {
        // The clerk's keys reach the active window's focused control.
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Activating the window and waiting for it makes the keys sent by Tecla reach the
            // focused control.
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
        }
        acao();
    });
    QTimer::singleShot(10000, [minha] {
        if (minha == geracao)
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
    });
}

}  // namespace

class TesteUprn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set once for the whole run, since m_estado lives as long as the test object;
        // cleanupTestCase clears it.
        DefineEstadoJanela(&m_estado);
    }

    void init()
    {
        m_ini = m_dir.filePath(QStringLiteral("Tavolin.ini"));
        QFile::remove(m_ini);
        DefineArquivoConfiguracao(m_ini);
        TConf = TConfiguracao();
        // Four presets per axis, read by 0-based index: X 11, 22, 33, 44 and Y 15, 25, 35, 45.
        // Preset index 1 is therefore (22, 25) and index 3 is (44, 45), as the preset tests
        // expect.
        TConf.SeloX = {11, 22, 33, 44};
        TConf.SeloY = {15, 25, 35, 45};
        m_estado.cert = 0;
        m_estado.livro = 2;
        // The printer state is shared with the printer object the window owns, so a test can set
        // failures or remove the printer after construction and count the jobs started afterwards.
        m_impressora = std::make_shared<EstadoImpressoraFalsa>();
        m_impressora->dpiX = 600;
        m_impressora->dpiY = 600;
        // Each test gets a new print window on the test printer; cleanup sets it to nullptr again.
        DefineFrmImpr(new TFrmImpr(nullptr, NovaImpressoraFalsa(m_impressora)));
        // Message boxes are recorded so that Registros can read them back; Limpa empties the
        // record between tests.
        CaixaMensagemTeste::Ativa();
        CaixaMensagemTeste::Limpa();
    }

    void cleanup()
    {
        DefineFrmImpr(nullptr);
        CaixaMensagemTeste::Desativa();
    }

    void cleanupTestCase() { DefineEstadoJanela(nullptr); }

    void controles_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("dica");
        QTest::addColumn<QRect>("geometria");
        // Each row gives the object name, caption, tooltip and exact geometry of one button;
        // BtnAplica and BtnGravar have no tooltip.
        QTest::newRow("IncZoom") << "IncZoom" << "+" << "Incrementa Zoom ( + )" << QRect(4, 5, 25, 23);
        QTest::newRow("DecZoom") << "DecZoom" << "-" << "Decrementa Zoom ( - )" << QRect(29, 5, 25, 23);
        QTest::newRow("BtnLargura") << "BtnLargura" << "Largura" << QString::fromUtf8("Ajusta para a largura da p\u00e1gina ( / ou L )") << QRect(63, 5, 62, 23);
        QTest::newRow("BtnAltura") << "BtnAltura" << "Altura" << QString::fromUtf8("Ajusta para a altura da p\u00e1gina ( * ou A )") << QRect(125, 5, 57, 23);
        QTest::newRow("BtnImprime") << "BtnImprime" << "Imprime" << "Imprime o documento (ENTER)" << QRect(192, 5, 69, 23);
        QTest::newRow("BtnAplica") << "BtnAplica" << "Aplicar" << QString() << QRect(23, 152, 84, 32);
        QTest::newRow("BtnGravar") << "BtnGravar" << "Gravar" << QString() << QRect(23, 353, 84, 32);
    }
    void controles()
    {
        QFETCH(QString, nome);
        QFETCH(QString, texto);
        QFETCH(QString, dica);
        QFETCH(QRect, geometria);
        auto *b = FrmImpr()->findChild<QPushButton *>(nome);
        QVERIFY(b);
        QCOMPARE(b->text(), texto);
        QCOMPARE(b->toolTip(), dica);
        QCOMPARE(b->geometry(), geometria);
    }

    void painel()
    {
        TFrmImpr *j = FrmImpr();
        QCOMPARE(j->windowTitle(), QString::fromUtf8("Visualizador de Impress\u00e3o"));
        QVERIFY(j->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(j->width(), 764);
        QCOMPARE(j->font().pixelSize(), 13);
        QVERIFY(j->BtnImprime->isDefault());
        QCOMPARE(j->IncZoom->font().pixelSize(), 19);
        QCOMPARE(j->Label1->text(), QString::fromUtf8("Posi\u00e7\u00e3o do Selo"));
        QCOMPARE(j->Label1->pos(), QPoint(15, 10));
        QCOMPARE(j->Label3->text(), QStringLiteral("Selo (X)"));
        QCOMPARE(j->Label4->text(), QStringLiteral("Selo (Y)"));
        QCOMPARE(j->Label2->text(), QString::fromUtf8("Gravar as configura\u00e7\u00f5es numa das posi\u00e7\u00f5es abaixo"));
        QCOMPARE(j->Label2->geometry(), QRect(8, 208, 110, 43));
        QCOMPARE(j->SeloX->geometry(), QRect(8, 52, 110, 26));
        QCOMPARE(j->SeloY->geometry(), QRect(8, 106, 110, 26));
        QCOMPARE(j->SeloX->minimo(), 1);
        QCOMPARE(j->SeloX->maximo(), 220);
        QCOMPARE(j->SeloY->minimo(), 1);
        QCOMPARE(j->SeloY->maximo(), 350);
        QCOMPARE(j->RG_Slot->geometry(), QRect(10, 253, 109, 89));
        QCOMPARE(j->Bevel1->geometry(), QRect(5, 196, 120, 2));
        // RG_Slot holds four buttons with ids 0 to 3, captioned "Posição &1" to "Posição &4", and
        // a new window starts on id 0.
        const auto itens = j->RG_SlotItens->buttons();
        QCOMPARE(itens.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(j->RG_SlotItens->button(i)->text(), QString::fromUtf8("Posi\u00e7\u00e3o &%1").arg(i + 1));
        QCOMPARE(j->SlotSelecionado(), 0);
        QCOMPARE(j->findChild<TNXPreview *>(QStringLiteral("MyPreview")), j->MyPreview);
        QVERIFY(!j->CloseOnPrint);
        QCOMPARE(j->NumCopias, 1);
    }

    void teclas_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<int>("acao");
        // The keypad modifier matters: * and / act only from the keypad and do nothing on the main
        // keys, and + does the same. Letters act with or without Shift, and an unmapped letter
        // such as X gives Nenhuma.
        const int kp = int(Qt::KeypadModifier);
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << int(AcaoTeclaImpr::Confirma);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << kp << int(AcaoTeclaImpr::Confirma);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << int(AcaoTeclaImpr::Fecha);
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << int(AcaoTeclaImpr::PaginaAnterior);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << int(AcaoTeclaImpr::ProximaPagina);
        QTest::newRow("Home") << int(Qt::Key_Home) << 0 << int(AcaoTeclaImpr::PrimeiraPagina);
        QTest::newRow("End") << int(Qt::Key_End) << 0 << int(AcaoTeclaImpr::UltimaPagina);
        QTest::newRow("A") << int(Qt::Key_A) << 0 << int(AcaoTeclaImpr::AjustaAltura);
        QTest::newRow("shift A") << int(Qt::Key_A) << int(Qt::ShiftModifier) << int(AcaoTeclaImpr::AjustaAltura);
        QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << kp << int(AcaoTeclaImpr::AjustaAltura);
        QTest::newRow("* on the main keys") << int(Qt::Key_Asterisk) << 0 << int(AcaoTeclaImpr::Nenhuma);
        QTest::newRow("L") << int(Qt::Key_L) << 0 << int(AcaoTeclaImpr::AjustaLargura);
        QTest::newRow("keypad /") << int(Qt::Key_Slash) << kp << int(AcaoTeclaImpr::AjustaLargura);
        QTest::newRow("/ on the main keys") << int(Qt::Key_Slash) << 0 << int(AcaoTeclaImpr::Nenhuma);
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << kp << int(AcaoTeclaImpr::AumentaZoom);
        QTest::newRow("+ on the main keys") << int(Qt::Key_Plus) << 0 << int(AcaoTeclaImpr::Nenhuma);
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << kp << int(AcaoTeclaImpr::DiminuiZoom);
        QTest::newRow("I") << int(Qt::Key_I) << 0 << int(AcaoTeclaImpr::Imprime);
        QTest::newRow("P") << int(Qt::Key_P) << 0 << int(AcaoTeclaImpr::ImprimePagina);
        QTest::newRow("X") << int(Qt::Key_X) << 0 << int(AcaoTeclaImpr::Nenhuma);
    }
    void teclas()
    {
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QFETCH(int, acao);
        // AcaoDaTecla maps a key and its modifiers to an action on its own, so the table is
        // checked without opening the window.
        QCOMPARE(int(AcaoDaTecla(tecla, Qt::KeyboardModifiers(modificadores))), acao);
    }

    void escapeDeImediato_data()
    {
        QTest::addColumn<bool>("cert");
        QTest::newRow("certificate") << true;
        QTest::newRow("book") << false;
    }
    void escapeDeImediato()
    {
        QFETCH(bool, cert);
        TFrmImpr *j = FrmImpr();
        bool vistaAberta = false;
        NaJanela([&] {
            vistaAberta = QApplication::activeModalWidget() == j;
            Tecla(j, Qt::Key_Escape);
        });
        // Escape straight after opening returns false, and no print job is started.
        QVERIFY(!ImprimeSelo(cert, QStringLiteral("XBCD12345 ABC")));
        QVERIFY(vistaAberta);
        QVERIFY(!j->isVisible());
        QCOMPARE(m_impressora->trabalhosIniciados, 0);
        // The seal number is passed without the hyphen and kept with one after its fourth
        // character: "XBCD12345 ABC" becomes "XBCD-12345 ABC".
        QCOMPARE(j->SeloAtu, QStringLiteral("XBCD-12345 ABC"));  // the display form
        // ImprimeSelo opens the window in print mode: it closes after printing, is not
        // calibrating, and "Gravar" is disabled.
        QVERIFY(j->CloseOnPrint);
        QVERIFY(!j->ConfigurandoSelo);
        QVERIFY(!j->BtnGravar->isEnabled());
    }

    void imprimeFechaEmModoImpressao_data()
    {
        QTest::addColumn<int>("como");
        QTest::newRow("button") << 0;
        QTest::newRow("key I") << 1;
        QTest::newRow("Enter") << 2;
        QTest::newRow("lower-case i in a position field") << 3;
        QTest::newRow("upper-case I") << 4;
    }
    void imprimeFechaEmModoImpressao()
    {
        QFETCH(int, como);
        TFrmImpr *j = FrmImpr();
        TConf.PosiSeloCX = 10;
        TConf.PosiSeloCY = 10;
        m_estado.cert = 0;  // RG_Slot is on 0 already: the current position is kept
        NaJanela([&] {
            if (como == 0) {
                j->BtnImprime->click();
            } else if (como == 1) {
                Tecla(j, Qt::Key_I);
            } else if (como == 2) {
                Tecla(j, Qt::Key_Return);
            } else if (como == 4) {
                Tecla(j, Qt::Key_I, Qt::ShiftModifier);
            } else {
                // Case 3: a lower-case i typed into a position field still prints, while the field
                // keeps its numeric text.
                j->SeloX->setFocus();
                QVERIFY(QApplication::focusWidget());
                QCOMPARE(QApplication::focusWidget(), j->SeloX);
                Tecla(j, Qt::Key_I);
                QCOMPARE(j->SeloX->text(), QStringLiteral("10"));  // the field refuses the letter
            }
        });
        // Returns true because a job was printed, and the window closes on its own after printing.
        QVERIFY(ImprimeSelo(true, QStringLiteral("XBCD12345 ABC")));
        QVERIFY(!j->isVisible());
        QCOMPARE(m_impressora->trabalhosIniciados, 1);
        QCOMPARE(m_impressora->titulos.value(0), QString::fromUtf8("Selo Eletr\u00f4nico"));
        // The page printed is the stamp at the certificate position: line 1 at row 236.
        const PaginaGravada *pag = j->MyPrint->Pagina(1);
        QVERIFY(pag);
        // A certificate stamp at position (10, 10) is six records; the first lies at row 236 and
        // the fourth holds the seal number in its display form.
        QCOMPARE(int(pag->registros().size()), 6);
        QCOMPARE(pag->registros().front().ponto.y(), 236);
        QCOMPARE(pag->registros()[3].texto, QStringLiteral("XBCD-12345 ABC"));
    }

    void imprimeEmCalibracaoFicaAberta()
    {
        TFrmImpr *j = FrmImpr();
        bool abertaDepois = false;
        NaJanela([&] {
            // PosicionaSelo opens calibration: "Gravar" is enabled and printing leaves the window
            // open, so Escape is still needed to close it.
            QVERIFY(j->BtnGravar->isEnabled());
            j->BtnImprime->click();
            abertaDepois = j->isVisible();
            QCOMPARE(m_impressora->trabalhosIniciados, 1);
            Tecla(j, Qt::Key_Escape);
        });
        // PosicionaSelo returns true here because a job was printed before Escape.
        QVERIFY(PosicionaSelo(true, QStringLiteral("XBCD-12345 ABC")));
        QVERIFY(abertaDepois);
        QVERIFY(j->ConfigurandoSelo);
        QVERIFY(!j->CloseOnPrint);
    }

    void enterNoBotaoComFoco()
    {
        // The window opens fitted to the height: Enter on "Largura" must fit the width instead.
        TFrmImpr *j = FrmImpr();
        NaJanela([&] {
            // Fit 2 is the height fit the window opens with; the zoom is changed first so the
            // check can tell that the width fit (Fit 1) set a new factor.
            QCOMPARE(j->MyPreview->Fit(), 2);
            j->MyPreview->setZoomFator(3);
            j->BtnLargura->setFocus();
            // Return on the focused "Largura" presses that button instead of the default
            // "Imprime", so no job starts.
            QTest::keyClick(j->BtnLargura, Qt::Key_Return);
            QCOMPARE(j->MyPreview->Fit(), 1);
            QVERIFY(j->MyPreview->ZoomFator() != 3.0f);
            QCOMPARE(m_impressora->trabalhosIniciados, 0);
            Tecla(j, Qt::Key_Escape);
        });
        // Closed with Escape and nothing printed, PosicionaSelo returns false.
        QVERIFY(!PosicionaSelo(false, QStringLiteral("XBCD-12345 ABC")));
    }

    void teclaPImprimeAPaginaEFica()
    {
        TFrmImpr *j = FrmImpr();
        bool aberta = false;
        NaJanela([&] {
            // P prints the page without closing the window; ImprimeSelo still returns true after
            // Escape because a page was printed.
            Tecla(j, Qt::Key_P);
            aberta = j->isVisible();
            Tecla(j, Qt::Key_Escape);
        });
        QVERIFY(ImprimeSelo(false, QStringLiteral("XBCD12345 ABC")));
        QVERIFY(aberta);
        QCOMPARE(m_impressora->trabalhosIniciados, 1);
        // The book line at the book position.
        const auto &r = j->MyPrint->Pagina(1)->registros();
        // In book mode the page holds a single line of text.
        QCOMPARE(int(r.size()), 1);
        QCOMPARE(r[0].texto, QString::fromUtf8("Selo Eletr\u00f4nico N\u00famero: XBCD-12345 ABC"));
    }

    void restauradaNaoEhReaberta()
    {
        // Restoring the window from the task bar is not a new opening: a page printed with P
        // still counts, and the keys still reach the window.
        TFrmImpr *j = FrmImpr();
        TConf.PosiSeloLX = 50;
        m_estado.livro = 0;  // RG_Slot is on 0 already: the opening keeps the position
        bool imprimiuAntes = false, imprimiuDepois = false;
        int xDepois = 0;
        NaJanela([&] {
            Tecla(j, Qt::Key_P);
            // imprimiu records that P printed; after the restore it must still be set.
            imprimiuAntes = j->imprimiu;
            j->setWindowState(Qt::WindowMinimized);
            // Changing the main window's book preset between minimise and restore shows whether
            // the restore reloads it; the field must still show 50.
            m_estado.livro = 1;  // a new opening would load preset 2 now
            j->setWindowState(Qt::WindowNoState);
            imprimiuDepois = j->imprimiu;
            xDepois = j->SeloX->valorLimitado();
            Tecla(j, Qt::Key_Escape);
        });
        QVERIFY(ImprimeSelo(false, QStringLiteral("XBCD12345 ABC")));
        QVERIFY(imprimiuAntes);
        QVERIFY(imprimiuDepois);
        QCOMPARE(xDepois, 50);
        QVERIFY(!j->isVisible());
        QCOMPARE(m_impressora->trabalhosIniciados, 1);
    }

    void teclasDaVisualizacao()
    {
        TFrmImpr *j = FrmImpr();
        NaJanela([&] {
            TNXPreview *v = j->MyPreview;
            Tecla(j, Qt::Key_L);
            QCOMPARE(v->Fit(), 1);
            const float largura = v->ZoomFator();
            Tecla(j, Qt::Key_A);
            QCOMPARE(v->Fit(), 2);
            Tecla(j, Qt::Key_Slash, Qt::KeypadModifier);
            QCOMPARE(v->Fit(), 1);
            QCOMPARE(v->ZoomFator(), largura);
            Tecla(j, Qt::Key_Asterisk, Qt::KeypadModifier);
            QCOMPARE(v->Fit(), 2);
            const float antes = v->ZoomFator();
            Tecla(j, Qt::Key_Plus, Qt::KeypadModifier);
            // Keypad + sets the factor to ZoomMenorFator of the previous one and drops the fit
            // (Fit 0); two presses of keypad - then apply ZoomMaiorFator twice.
            QCOMPARE(v->ZoomFator(), TNXPreview::ZoomMenorFator(antes));
            QCOMPARE(v->Fit(), 0);
            Tecla(j, Qt::Key_Minus, Qt::KeypadModifier);
            Tecla(j, Qt::Key_Minus, Qt::KeypadModifier);
            QCOMPARE(v->ZoomFator(), TNXPreview::ZoomMaiorFator(TNXPreview::ZoomMaiorFator(TNXPreview::ZoomMenorFator(antes))));
            // One page: Page Up and Down change nothing; Home selects it again and fits again.
            Tecla(j, Qt::Key_L);
            // Zoom is changed by hand after the width fit, so the check can show that Page Down
            // and Page Up on a one-page document leave the zoom at 5.
            v->IncZoom();
            v->setZoomFator(5);
            Tecla(j, Qt::Key_PageDown);
            Tecla(j, Qt::Key_PageUp);
            QCOMPARE(j->MyPrint->PageNumber(), 1);
            QCOMPARE(v->ZoomFator(), 5.0f);
            Tecla(j, Qt::Key_L);
            v->setZoomFator(5);
            Tecla(j, Qt::Key_Home);
            // Home brings back the width-fit factor measured earlier and scrolls to the left edge.
            QCOMPARE(v->ZoomFator(), largura);
            QCOMPARE(v->horizontalScrollBar()->value(), 0);
            // A letter in a position field acts too; the field keeps its text.
            j->SeloY->setFocus();
            const QString texto = j->SeloY->text();
            Tecla(j, Qt::Key_L);
            QVERIFY(QApplication::focusWidget());
            // Letters do not move the focus away from the position field.
            QCOMPARE(QApplication::focusWidget(), j->SeloY);
            Tecla(j, Qt::Key_A);
            QCOMPARE(v->Fit(), 2);
            QCOMPARE(j->SeloY->text(), texto);
            Tecla(j, Qt::Key_PageUp);
            QCOMPARE(j->SeloY->text(), texto);
            QCOMPARE(m_impressora->trabalhosIniciados, 0);
            Tecla(j, Qt::Key_Escape);
        });
        QVERIFY(!PosicionaSelo(true, QStringLiteral("XBCD-12345 ABC")));
    }

    void duasCopias()
    {
        TFrmImpr *j = FrmImpr();
        // With two copies a message box appears before the second copy only, and two jobs are
        // started.
        j->NumCopias = 2;
        NaJanela([&] { j->BtnImprime->click(); });
        QVERIFY(ImprimeSelo(true, QStringLiteral("XBCD12345 ABC")));
        QCOMPARE(m_impressora->trabalhosIniciados, 2);
        const auto r = CaixaMensagemTeste::Registros();
        QCOMPARE(r.size(), 1);  // before the second copy only
        QCOMPARE(r[0].titulo, QString::fromUtf8("2\u00aa C\u00f3pia"));
        QCOMPARE(r[0].texto, QString::fromUtf8("Pressione OK para imprimir a segunda c\u00f3pia"));
        QCOMPARE(r[0].icone, QMessageBox::Information);
        QCOMPARE(r[0].botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
        // 0 copies counts as 1.
        j->NumCopias = 0;
        CaixaMensagemTeste::Limpa();
        NaJanela([&] { j->BtnImprime->click(); });
        QVERIFY(ImprimeSelo(true, QStringLiteral("XBCD12345 ABC")));
        QCOMPARE(m_impressora->trabalhosIniciados, 3);
        // A count of 0 is stored back as 1, prints one job and shows no message.
        QCOMPARE(j->NumCopias, 1);
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    }

    void semImpressora()
    {
        // With no printer installed, both the button and P show MsgSemImpressora (two records),
        // the window stays open, and ImprimeSelo returns false because nothing was printed.
        m_impressora->instalada = false;
        TFrmImpr *j = FrmImpr();
        bool aberta = false;
        NaJanela([&] {
            j->BtnImprime->click();
            Tecla(j, Qt::Key_P);
            aberta = j->isVisible();
            Tecla(j, Qt::Key_Escape);
        });
        QVERIFY(!ImprimeSelo(true, QStringLiteral("XBCD12345 ABC")));
        QVERIFY(aberta);
        const auto r = CaixaMensagemTeste::Registros();
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].texto, MsgSemImpressora);
    }

    void erroDaImpressora()
    {
        // A printer that refuses to start the job gives one critical message, and the window stays
        // open.
        m_impressora->falhaAoIniciar = true;
        TFrmImpr *j = FrmImpr();
        bool aberta = false;
        NaJanela([&] {
            j->BtnImprime->click();
            aberta = j->isVisible();
            Tecla(j, Qt::Key_Escape);
        });
        QVERIFY(!ImprimeSelo(true, QStringLiteral("XBCD12345 ABC")));
        QVERIFY(aberta);
        const auto r = CaixaMensagemTeste::Registros();
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].icone, QMessageBox::Critical);
        QCOMPARE(r[0].texto, QStringLiteral("A impressora recusou o trabalho."));
    }

    void presetDaJanelaPrincipalAoAbrir()
    {
        // Certificate preset 1 on the main window, RG_Slot last left at 0: opening moves RG_Slot
        // to 1, which loads preset 2 into the fields and the position and recomposes the page.
        TFrmImpr *j = FrmImpr();
        TConf.PosiSeloCX = 10;
        TConf.PosiSeloCY = 10;
        m_estado.cert = 1;
        // The -1 and 0 starting values make sure a lambda that never ran cannot pass the checks.
        int slot = -1, x = 0, y = 0, topo = 0;
        NaJanela([&] {
            slot = j->SlotSelecionado();
            x = j->SeloX->valorLimitado();
            y = j->SeloY->valorLimitado();
            topo = j->MyPrint->Pagina(1)->registros().front().ponto.y();
            Tecla(j, Qt::Key_Escape);
        });
        QVERIFY(!ImprimeSelo(true, QStringLiteral("XBCD12345 ABC")));
        QCOMPARE(slot, 1);
        QCOMPARE(x, 22);
        QCOMPARE(y, 25);
        QCOMPARE(TConf.PosiSeloCX, 22);
        QCOMPARE(TConf.PosiSeloCY, 25);
        // PosY converts a stored position into the page coordinate used by the first record.
        QCOMPARE(topo, j->MyPrint->PosY(25));
        QCOMPARE(TConf.PosiSeloLX, 10);  // the other kind is untouched

        // Same selection as last time: nothing reloaded; the page shows the current position.
        TConf.PosiSeloCX = 50;
        TConf.PosiSeloCY = 60;
        NaJanela([&] {
            slot = j->SlotSelecionado();
            x = j->SeloX->valorLimitado();
            topo = j->MyPrint->Pagina(1)->registros().front().ponto.y();
            Tecla(j, Qt::Key_Escape);
        });
        QVERIFY(!ImprimeSelo(true, QStringLiteral("XBCD12345 ABC")));
        QCOMPARE(slot, 1);
        QCOMPARE(x, 50);
        QCOMPARE(topo, j->MyPrint->PosY(60));
        QCOMPARE(TConf.PosiSeloCX, 50);
    }

    void presetDoLivro()
    {
        TFrmImpr *j = FrmImpr();
        // Book preset 3 selects slot 3 and loads preset (44, 45) into the book position.
        m_estado.livro = 3;
        int topo = 0;
        NaJanela([&] {
            topo = j->MyPrint->Pagina(1)->registros().front().ponto.y();
            Tecla(j, Qt::Key_Escape);
        });
        // The return value is not checked; only the slot and the stored positions are.
        ImprimeSelo(false, QStringLiteral("XBCD12345 ABC"));
        QCOMPARE(j->SlotSelecionado(), 3);
        QCOMPARE(TConf.PosiSeloLX, 44);
        QCOMPARE(TConf.PosiSeloLY, 45);
        QCOMPARE(topo, j->MyPrint->PosY(45));
        // The certificate position keeps the value it started with when a book preset is loaded.
        QCOMPARE(TConf.PosiSeloCX, 10);
    }

    void calibracaoEscolhaDeSlotEGravar()
    {
        // In calibration, choosing "Posição &2" changes neither the fields nor the page; "Gravar"
        // writes the last applied position (not the typed one) to PosiSeloX2/PosiSeloY2.
        TFrmImpr *j = FrmImpr();
        TConf.PosiSeloCX = 30;
        TConf.PosiSeloCY = 40;
        m_estado.cert = 0;
        NaJanela([&] {
            // Button id 1 is "Posição 2"; in calibration choosing it only marks the slot where
            // "Gravar" will write.
            j->RG_SlotItens->button(1)->click();
            QCOMPARE(j->SlotSelecionado(), 1);
            QCOMPARE(j->SeloX->valorLimitado(), 30);
            QCOMPARE(j->MyPrint->Pagina(1)->registros().front().ponto.y(), j->MyPrint->PosY(40));
            QLineEdit *campo = j->SeloX->findChild<QLineEdit *>();
            campo->selectAll();
            QTest::keyClicks(campo, QStringLiteral("99"));  // typed, not applied
            j->BtnGravar->click();
            Tecla(j, Qt::Key_Escape);
        });
        QVERIFY(!PosicionaSelo(true, QStringLiteral("XBCD-12345 ABC")));
        // Slot id 1 is written to the PRN section under the 1-based keys PosiSeloX2 and
        // PosiSeloY2, using the applied 30 and 40 rather than the typed 99.
        QCOMPARE(LeValorConfiguracao(QStringLiteral("PRN"), QStringLiteral("PosiSeloX2"), QString()), QStringLiteral("30"));
        QCOMPARE(LeValorConfiguracao(QStringLiteral("PRN"), QStringLiteral("PosiSeloY2"), QString()), QStringLiteral("40"));
        // The preset in memory too, not only in the file.
        QCOMPARE(TConf.SeloX[1], 30);
        QCOMPARE(TConf.SeloY[1], 40);
        QCOMPARE(TConf.SeloX[0], 11);  // the other presets keep theirs
        QCOMPARE(TConf.SeloY[2], 35);
        QCOMPARE(TConf.PosiSeloCX, 30);
    }

    void presetGravadoValeParaOsSelosSeguintes()
    {
        // A preset saved in calibration is where the next seals of its kind print, without a
        // restart: after each seal the main window's group sets the kind's position from the
        // presets in memory.
        TFrmImpr *j = FrmImpr();
        m_estado.livro = 2;
        NaJanela([&] {
            // 70 and 80 are applied with "Aplicar", then saved with "Gravar" into slot id 2, the
            // keys PosiSeloX3 and PosiSeloY3.
            j->SeloX->defineValor(70);
            j->SeloY->defineValor(80);
            j->BtnAplica->click();
            j->RG_SlotItens->button(2)->click();
            j->BtnGravar->click();
            Tecla(j, Qt::Key_Escape);
        });
        PosicionaSelo(false, QStringLiteral("XBCD-12345 ABC"));
        QCOMPARE(LeValorConfiguracao(QStringLiteral("PRN"), QStringLiteral("PosiSeloX3"), QString()), QStringLiteral("70"));

        // Two seals in a row, so the check also covers a seal after one that already used the
        // saved preset.
        for (int selo = 0; selo < 2; ++selo) {
            TConf.PosiSeloLX = 5;  // whatever the last seal left
            TConf.PosiSeloLY = 5;
            // AplicaPresetLivro reads preset index 2 from memory, so it gives 70 and 80 without
            // reading the file again.
            AplicaPresetLivro(2);  // the end of a book seal command
            int topo = 0, esquerda = 0;
            NaJanela([&] {
                topo = j->MyPrint->Pagina(1)->registros().front().ponto.y();
                esquerda = j->SeloX->valorLimitado();
                Tecla(j, Qt::Key_Escape);
            });
            ImprimeSelo(false, QStringLiteral("XBCD12345 ABC"));
            QCOMPARE(esquerda, 70);
            QCOMPARE(topo, j->MyPrint->PosY(80));
        }
    }

    void aplicarLimitaOCampo()
    {
        // Typing 300 into SeloX and clicking "Aplicar" stores 220 and recomposes the page there.
        TFrmImpr *j = FrmImpr();
        NaJanela([&] {
            QLineEdit *cx = j->SeloX->findChild<QLineEdit *>();
            cx->selectAll();
            QTest::keyClicks(cx, QStringLiteral("300"));
            QLineEdit *cy = j->SeloY->findChild<QLineEdit *>();
            cy->selectAll();
            QTest::keyClicks(cy, QStringLiteral("12"));
            // "Aplicar" limits 300 to SeloX's maximum of 220 and shows 220 in the field; the 12 in
            // SeloY is within range and kept.
            QTest::mouseClick(j->BtnAplica, Qt::LeftButton);
            QCOMPARE(j->SeloX->text(), QStringLiteral("220"));
            j->RG_SlotItens->button(2)->click();
            j->BtnGravar->click();
            Tecla(j, Qt::Key_Escape);
        });
        PosicionaSelo(false, QStringLiteral("XBCD-12345 ABC"));
        QCOMPARE(TConf.PosiSeloLX, 220);
        QCOMPARE(TConf.PosiSeloLY, 12);
        // The page is rebuilt at the limited position, on both axes.
        QCOMPARE(j->MyPrint->Pagina(1)->registros().front().ponto, QPoint(j->MyPrint->PosX(220), j->MyPrint->PosY(12)));
        QCOMPARE(LeValorConfiguracao(QStringLiteral("PRN"), QStringLiteral("PosiSeloX3"), QString()), QStringLiteral("220"));
    }

    void posicaoForaDosLimites()
    {
        // A stored 0 is shown as 1 but the page is drawn at 0 until something replaces it.
        TFrmImpr *j = FrmImpr();
        // 0 is below SeloX's minimum of 1: the field shows 1, the page stays at 0, and the stored
        // value stays 0 after closing because nothing replaced it.
        TConf.PosiSeloCX = 0;
        TConf.PosiSeloCY = 0;
        NaJanela([&] {
            QCOMPARE(j->SeloX->text(), QStringLiteral("1"));
            QCOMPARE(j->MyPrint->Pagina(1)->registros().front().ponto.y(), 0);
            Tecla(j, Qt::Key_Escape);
        });
        ImprimeSelo(true, QStringLiteral("XBCD12345 ABC"));
        QCOMPARE(TConf.PosiSeloCX, 0);
    }

    void slotSemSelecao()
    {
        // The main window with no selection: RG_Slot loses its mark, nothing is loaded, and
        // "Gravar" writes nothing.
        TFrmImpr *j = FrmImpr();
        // -1 means no preset is selected on the main window: the print window's slot shows no
        // selection and the position is not loaded.
        m_estado.cert = -1;
        TConf.PosiSeloCX = 30;
        NaJanela([&] {
            QCOMPARE(j->SlotSelecionado(), -1);
            j->BtnGravar->click();
            Tecla(j, Qt::Key_Escape);
        });
        PosicionaSelo(true, QStringLiteral("XBCD-12345 ABC"));
        QCOMPARE(TConf.PosiSeloCX, 30);
        // Passes if the file was never created, or if it lacks PosiSeloX1; the "none" default
        // shows that the key is missing.
        QVERIFY(!QFile::exists(m_ini)
                || LeValorConfiguracao(QStringLiteral("PRN"), QStringLiteral("PosiSeloX1"), QStringLiteral("none")) == QStringLiteral("none"));
    }

    void gruposDaJanelaPrincipal()
    {
        TConf.PosiSeloCX = 1;
        TConf.PosiSeloCY = 2;
        TConf.PosiSeloLX = 3;
        TConf.PosiSeloLY = 4;
        // Each call changes only its own kind: preset index 2 sets the book to (33, 35) and leaves
        // the certificate at (1, 2).
        AplicaPresetLivro(2);
        QCOMPARE(TConf.PosiSeloLX, 33);
        QCOMPARE(TConf.PosiSeloLY, 35);
        QCOMPARE(TConf.PosiSeloCX, 1);
        QCOMPARE(TConf.PosiSeloCY, 2);
        AplicaPresetCertidao(3);
        QCOMPARE(TConf.PosiSeloCX, 44);
        QCOMPARE(TConf.PosiSeloCY, 45);
        QCOMPARE(TConf.PosiSeloLX, 33);
        // Index -1 and index 4, outside 0 to 3, leave both positions as they were.
        AplicaPresetCertidao(-1);
        AplicaPresetLivro(4);
        QCOMPARE(TConf.PosiSeloCX, 44);
        QCOMPARE(TConf.PosiSeloLX, 33);
    }

private:
    QTemporaryDir m_dir;
    QString m_ini;
    // Its address is passed once in initTestCase, so it must live as long as the test object.
    EstadoFalso m_estado;
    std::shared_ptr<EstadoImpressoraFalsa> m_impressora;
};

QTEST_MAIN(TesteUprn)
#include "tst_uprn.moc"
