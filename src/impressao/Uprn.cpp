/*
 * Shows the seal on a one-page document in a modal viewer, where it can be printed or moved.
 * Carimba records the page through the TNXPrint composer, with the seal drawn at the stored
 * position for a certidão or a livro. On the first call it runs the dialog modally. Later calls
 * made from inside the dialog record the page again and refresh the preview. ImprimeSelo prints,
 * and a full print closes the window. PosicionaSelo is for calibration: it keeps the window open
 * and lets "Gravar" store the position in one of four preset slots. While the window is shown, an
 * application-wide event filter maps keys through AcaoDaTecla to ExecutaTecla. One shared window
 * is created on demand through a guarded pointer.
 */
#include "Uprn.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "CampoInteiro.h"
#include "Carimbo.h"
#include "config/Configuracao.h"
#include "selo/texto/SeloTexto.h"
#include "ui/CaixaMensagem.h"
#include "ui/ErroGeral.h"

// Letters act whatever the modifiers, but *, /, + and - count only from the numeric keypad. For
// example, Key_Plus with KeypadModifier gives AumentaZoom, while the same key from the main
// keyboard gives Nenhuma.
AcaoTeclaImpr AcaoDaTecla(int tecla, Qt::KeyboardModifiers modificadores)
{
    const bool teclado = modificadores.testFlag(Qt::KeypadModifier);
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return AcaoTeclaImpr::Confirma;
    case Qt::Key_Escape:
        return AcaoTeclaImpr::Fecha;
    case Qt::Key_PageUp:
        return AcaoTeclaImpr::PaginaAnterior;
    case Qt::Key_PageDown:
        return AcaoTeclaImpr::ProximaPagina;
    case Qt::Key_Home:
        return AcaoTeclaImpr::PrimeiraPagina;
    case Qt::Key_End:
        return AcaoTeclaImpr::UltimaPagina;
    case Qt::Key_A:
        return AcaoTeclaImpr::AjustaAltura;
    case Qt::Key_L:
        return AcaoTeclaImpr::AjustaLargura;
    case Qt::Key_I:
        return AcaoTeclaImpr::Imprime;
    case Qt::Key_P:
        return AcaoTeclaImpr::ImprimePagina;
    case Qt::Key_Asterisk:
        return teclado ? AcaoTeclaImpr::AjustaAltura : AcaoTeclaImpr::Nenhuma;
    case Qt::Key_Slash:
        return teclado ? AcaoTeclaImpr::AjustaLargura : AcaoTeclaImpr::Nenhuma;
    case Qt::Key_Plus:
        return teclado ? AcaoTeclaImpr::AumentaZoom : AcaoTeclaImpr::Nenhuma;
    case Qt::Key_Minus:
        return teclado ? AcaoTeclaImpr::DiminuiZoom : AcaoTeclaImpr::Nenhuma;
    default:
        return AcaoTeclaImpr::Nenhuma;
    }
}

namespace {

// The parent owns the button, which is placed at a fixed geometry; a tooltip is set only when one
// is given.
QPushButton *Botao(QWidget *pai, const char *nome, const QString &texto, const QRect &geometria,
                   const QString &dica = QString())
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setGeometry(geometria);
    if (!dica.isEmpty())
        b->setToolTip(dica);
    return b;
}

// The label is placed at a point and then sized to fit its text.
QLabel *Rotulo(QWidget *pai, const char *nome, const QString &texto, const QPoint &pos)
{
    auto *l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    l->move(pos);
    l->adjustSize();
    return l;
}

}  // namespace

// The toolbar and the left panel use fixed pixel geometries, and the preview takes the remaining
// width. A null layer is handed on to TNXPrint, which then uses Qt's default printer.
TFrmImpr::TFrmImpr(QWidget *parent, std::unique_ptr<CamadaImpressora> camada) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmImpr"));
    GaranteFonteArial();  // and the window's own font where it is missing
    setWindowTitle(QStringLiteral("Visualizador de Impressão"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(true);
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setPixelSize(13);
    setFont(fonte);

    auto *geral = new QVBoxLayout(this);
    geral->setContentsMargins(0, 0, 0, 0);
    geral->setSpacing(0);

    auto *barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("ToolBar1"));
    barra->setFixedHeight(33);
    geral->addWidget(barra);
    IncZoom = Botao(barra, "IncZoom", QStringLiteral("+"), QRect(4, 5, 25, 23), QStringLiteral("Incrementa Zoom ( + )"));
    DecZoom = Botao(barra, "DecZoom", QStringLiteral("-"), QRect(29, 5, 25, 23), QStringLiteral("Decrementa Zoom ( - )"));
    QFont grande = IncZoom->font();
    grande.setPixelSize(19);
    IncZoom->setFont(grande);
    DecZoom->setFont(grande);
    BtnLargura = Botao(barra, "BtnLargura", QStringLiteral("Largura"), QRect(63, 5, 62, 23),
                       QStringLiteral("Ajusta para a largura da página ( / ou L )"));
    BtnAltura = Botao(barra, "BtnAltura", QStringLiteral("Altura"), QRect(125, 5, 57, 23),
                      QStringLiteral("Ajusta para a altura da página ( * ou A )"));
    BtnImprime = Botao(barra, "BtnImprime", QStringLiteral("Imprime"), QRect(192, 5, 69, 23),
                       QStringLiteral("Imprime o documento (ENTER)"));
    BtnImprime->setDefault(true);

    auto *corpo = new QHBoxLayout();
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    geral->addLayout(corpo, 1);

    auto *painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("Panel1"));
    painel->setFixedWidth(130);
    corpo->addWidget(painel);
    Label1 = Rotulo(painel, "Label1", QStringLiteral("Posição do Selo"), QPoint(15, 10));
    Label3 = Rotulo(painel, "Label3", QStringLiteral("Selo (X)"), QPoint(8, 34));
    SeloX = new CampoInteiro(1, 220, painel);
    SeloX->setObjectName(QStringLiteral("SeloX"));
    SeloX->setGeometry(8, 52, 110, 26);
    Label4 = Rotulo(painel, "Label4", QStringLiteral("Selo (Y)"), QPoint(8, 88));
    SeloY = new CampoInteiro(1, 350, painel);
    SeloY->setObjectName(QStringLiteral("SeloY"));
    SeloY->setGeometry(8, 106, 110, 26);
    BtnAplica = Botao(painel, "BtnAplica", QStringLiteral("Aplicar"), QRect(23, 152, 84, 32));
    Bevel1 = new QFrame(painel);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(5, 196, 120, 2);
    QFont pequena = font();
    pequena.setPixelSize(11);
    Label2 = new QLabel(QStringLiteral("Gravar as configurações numa das posições abaixo"), painel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 208, 110, 43);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setWordWrap(true);
    Label2->setFont(pequena);
    RG_Slot = new QGroupBox(painel);
    RG_Slot->setObjectName(QStringLiteral("RG_Slot"));
    RG_Slot->setGeometry(10, 253, 109, 89);
    RG_Slot->setFont(pequena);
    // The group is owned by the dialog, not by the box. Button ids 0 to 3 are the preset indices
    // into TConf.SeloX and TConf.SeloY.
    RG_SlotItens = new QButtonGroup(this);
    RG_SlotItens->setExclusive(true);
    auto *itens = new QVBoxLayout(RG_Slot);
    itens->setContentsMargins(8, 4, 4, 4);
    itens->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QStringLiteral("Posição &%1").arg(i + 1), RG_Slot);
        r->setObjectName(QStringLiteral("RG_Slot_%1").arg(i));
        itens->addWidget(r);
        RG_SlotItens->addButton(r, i);
    }
    // This check happens before the idToggled connection below, so building the window applies no
    // preset.
    RG_SlotItens->button(0)->setChecked(true);
    BtnGravar = Botao(painel, "BtnGravar", QStringLiteral("Gravar"), QRect(23, 353, 84, 32));

    MyPreview = new TNXPreview(this);
    MyPreview->setObjectName(QStringLiteral("MyPreview"));
    corpo->addWidget(MyPreview, 1);
    MyPrint = new TNXPrint(this, std::move(camada));
    MyPrint->setObjectName(QStringLiteral("MyPrint"));
    MyPrint->setOrientation(QPageLayout::Portrait);
    MyPrint->setPreviewComponent(MyPreview);
    MyPrint->setCopies(1);
    MyPrint->setPrinterIndex(3);
    MyPreview->setZoomFator(10);

    connect(IncZoom, &QPushButton::clicked, MyPreview, &TNXPreview::IncZoom);
    connect(DecZoom, &QPushButton::clicked, MyPreview, &TNXPreview::DecZoom);
    connect(BtnLargura, &QPushButton::clicked, MyPreview, &TNXPreview::FitWidth);
    connect(BtnAltura, &QPushButton::clicked, MyPreview, &TNXPreview::FitHeight);
    connect(BtnImprime, &QPushButton::clicked, this, &TFrmImpr::BtnImprimeClick);
    connect(BtnAplica, &QPushButton::clicked, this, &TFrmImpr::BtnAplicaClick);
    connect(BtnGravar, &QPushButton::clicked, this, &TFrmImpr::BtnGravarClick);
    // idToggled also fires with false for the button that loses its mark; only the newly checked
    // one runs RG_SlotClick.
    connect(RG_SlotItens, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            RG_SlotClick();
    });

    // Client area 764 wide, at the work area's top-left corner with its full height.
    resize(764, 575);
    // Without a primary screen the window keeps 764 × 575; a work area with no height falls back
    // to 575.
    if (const QScreen *tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        setGeometry(QRect(area.topLeft(), QSize(764, area.height() > 0 ? area.height() : 575)));
    }
}

TFrmImpr::~TFrmImpr()
{
    // hideEvent normally removes the filter; this covers a window destroyed while still shown.
    qApp->removeEventFilter(this);
}

// Returns -1 when no slot is checked.
int TFrmImpr::SlotSelecionado() const { return RG_SlotItens->checkedId(); }

// Returns early when i is already checked, so the preset is not applied a second time. An
// exclusive group will not let its checked button be unchecked, so exclusivity is lifted while
// every mark is cleared.
void TFrmImpr::DefineSlot(int i)
{
    if (i == SlotSelecionado())
        return;
    if (i < 0 || i > 3) {
        // No selection: nothing to choose, only the marks go.
        RG_SlotItens->setExclusive(false);
        for (QAbstractButton *b : RG_SlotItens->buttons())
            b->setChecked(false);
        RG_SlotItens->setExclusive(true);
        return;
    }
    RG_SlotItens->button(i)->setChecked(true);  // the group's toggle runs the preset choice
}

// The fields start from the stored position for the kind of seal. Because Carimba blocks in exec
// on opening, imprimiu is read after the window has closed. It is true only if at least one copy
// reached the printer.
bool TFrmImpr::ImprimeSelo(bool cert, const QString &seal)
{
    SeloX->defineValor(cert ? TConf.PosiSeloCX : TConf.PosiSeloLX);
    SeloY->defineValor(cert ? TConf.PosiSeloCY : TConf.PosiSeloLY);
    ConfigurandoSelo = false;
    CloseOnPrint = true;
    Carimba(cert, FormataSelo(seal));
    return imprimiu;
}

// The same as ImprimeSelo, but printing does not close the window. Picking a slot only chooses
// where "Gravar" writes; it does not move the seal.
bool TFrmImpr::PosicionaSelo(bool cert, const QString &seal)
{
    SeloX->defineValor(cert ? TConf.PosiSeloCX : TConf.PosiSeloLX);
    SeloY->defineValor(cert ? TConf.PosiSeloCY : TConf.PosiSeloLY);
    ConfigurandoSelo = true;
    CloseOnPrint = false;
    Carimba(cert, FormataSelo(seal));
    return imprimiu;
}

// Both flags take the kind of seal, so BtnAplicaClick can record the same seal again later.
void TFrmImpr::Carimba(bool cert, const QString &S)
{
    TestandoCert = cert;
    Iscert = cert;
    SeloAtu = S;

    // The window counts as opening only when it is neither inside Carimba's exec nor visible. A
    // call from inside the dialog, such as BtnAplicaClick, records the page again without starting
    // a nested modal loop.
    const bool abrindo = !m_aberta && !isVisible();
    // The printer is looked up at each opening: one installed, removed or made the default since
    // the last opening is the one used now.
    if (abrindo)
        MyPrint->LocalizaImpressora();
    MyPrint->setOrientation(QPageLayout::Portrait);
    MyPrint->setUseVirtualSize(false);
    MyPrint->BeginDoc();
    TNXCanvas *c = MyPrint->Canvas();
    // Font sizes are turned into printer pixels at the printer's vertical resolution. For example,
    // 7 points at 600 dpi gives 7 × 600 ÷ 72 = 58.3, so 58 pixels.
    c->Font.PixelsPerInch = MyPrint->YDpi();
    MyPrint->setTitle(QStringLiteral("Selo Eletrônico"));
    c->Font.Name = QStringLiteral("Arial");
    c->Font.Size = 7;
    c->Font.Bold = false;
    if (cert)
        DesenhaCarimboCompleto(*MyPrint, S, TConf.PosiSeloCX, TConf.PosiSeloCY, EnderecoValidacao());
    else
        DesenhaCarimboLivro(*MyPrint, S, TConf.PosiSeloLX, TConf.PosiSeloLY);
    MyPrint->EndDoc();

    if (abrindo) {
        m_aberta = true;
        // Blocks until the dialog closes. FormShow runs from showEvent during this call.
        exec();
        m_aberta = false;
    }

    // This runs after the modal loop ends and on every new recording while the window is open,
    // fitting the preview to the page width.
    MyPrint->Preview();
    MyPreview->FitWidth();
    MyPreview->PaintBox()->update();
}

void TFrmImpr::FormShow()
{
    // Resets the result at each real opening. A copy count of zero is treated as one.
    imprimiu = false;
    if (NumCopias == 0)
        NumCopias = 1;
    MyPrint->Preview();
    MyPreview->FitHeight();
    MyPreview->PaintBox()->update();
    BtnGravar->setEnabled(ConfigurandoSelo);
    if (EstadoJanela *estado = EstadoJanelaAtual())
        DefineSlot(Iscert ? estado->presetCertidao() : estado->presetLivro());
    BtnImprime->setFocus();
}

// In print mode, picking a slot loads its coordinates and applies them at once, which moves the
// seal and records the page again.
void TFrmImpr::RG_SlotClick()
{
    if (ConfigurandoSelo)
        return;  // in calibration the selection only names the slot "Gravar" writes
    const int i = SlotSelecionado();
    if (i < 0 || i > 3)
        return;
    SeloX->defineValor(TConf.SeloX[i]);
    SeloY->defineValor(TConf.SeloY[i]);
    BtnAplicaClick();
}

void TFrmImpr::BtnAplicaClick()
{
    // The values read are clamped and written back, so the fields show what is actually used. Only
    // the stored position for the current kind of seal changes.
    const int x = SeloX->valorLimitado();
    const int y = SeloY->valorLimitado();
    SeloX->defineValor(x);
    SeloY->defineValor(y);
    if (Iscert) {
        TConf.PosiSeloCX = x;
        TConf.PosiSeloCY = y;
    } else {
        TConf.PosiSeloLX = x;
        TConf.PosiSeloLY = y;
    }
    Carimba(TestandoCert, SeloAtu);
}

void TFrmImpr::BtnGravarClick()
{
    const int i = SlotSelecionado();
    // Called with whatever is selected, including -1. Only indices 0 to 3 also update the preset
    // in memory.
    GravaPosicaoPredefinida(Iscert, i);
    if (i < 0 || i > 3)
        return;
    // The preset in memory too: the main window's position groups read it after every seal.
    TConf.SeloX[i] = Iscert ? TConf.PosiSeloCX : TConf.PosiSeloLX;
    TConf.SeloY[i] = Iscert ? TConf.PosiSeloCY : TConf.PosiSeloLY;
}

void TFrmImpr::BtnImprimeClick()
{
    if (NumCopias == 0)
        NumCopias = 1;
    // The loop stops at the first copy that finds no printer. The window closes only when no error
    // was reported, every copy printed, and the window is in print mode.
    bool todas = true;
    const bool semErro = ExecutaComRelatorio([&] {
        for (int copia = 1; copia <= NumCopias; ++copia) {
            if (copia > 1)
                // In front of this window, which stays above the others.
                CaixaMensagem::Mostra(QMessageBox::Information, QStringLiteral("2ª Cópia"),
                                      QStringLiteral("Pressione OK para imprimir a segunda cópia"),
                                      QMessageBox::Ok, true);
            if (!MyPrint->print()) {
                todas = false;  // no printer: the clerk has been told
                return;
            }
            imprimiu = true;  // a copy on paper counts even if a later one fails
        }
    });
    if (semErro && todas && CloseOnPrint)
        accept();
}

// Prints only the page on show and never closes the window.
void TFrmImpr::ImprimePaginaAtual()
{
    ExecutaComRelatorio([&] {
        if (MyPrint->PrintPage(MyPrint->PageNumber()))
            imprimiu = true;
    });
}

void TFrmImpr::ExecutaTecla(AcaoTeclaImpr acao)
{
    switch (acao) {
    // Enter clicks the focused, enabled button of this window, so Enter on "Aplicar" applies
    // instead of printing. With no such button in focus, it prints.
    case AcaoTeclaImpr::Confirma: {
        auto *botao = qobject_cast<QPushButton *>(QApplication::focusWidget());
        if (botao && botao->window() == this && botao->isEnabled())
            botao->click();
        else
            BtnImprime->click();
        break;
    }
    case AcaoTeclaImpr::Fecha:
        reject();
        break;
    case AcaoTeclaImpr::PaginaAnterior:
        MyPrint->setPageNumber(MyPrint->PageNumber() - 1);
        break;
    case AcaoTeclaImpr::ProximaPagina:
        MyPrint->setPageNumber(MyPrint->PageNumber() + 1);
        break;
    case AcaoTeclaImpr::PrimeiraPagina:
        MyPrint->setPageNumber(1);
        break;
    case AcaoTeclaImpr::UltimaPagina:
        MyPrint->setPageNumber(MyPrint->PageCount());
        break;
    case AcaoTeclaImpr::AjustaAltura:
        MyPreview->FitHeight();
        break;
    case AcaoTeclaImpr::AjustaLargura:
        MyPreview->FitWidth();
        break;
    case AcaoTeclaImpr::AumentaZoom:
        MyPreview->IncZoom();
        break;
    case AcaoTeclaImpr::DiminuiZoom:
        MyPreview->DecZoom();
        break;
    case AcaoTeclaImpr::Imprime:
        BtnImprimeClick();
        break;
    case AcaoTeclaImpr::ImprimePagina:
        ImprimePaginaAtual();
        break;
    case AcaoTeclaImpr::Nenhuma:
        break;
    }
}

// The filter is installed only while the window is visible, so its keys work whichever control has
// the focus.
void TFrmImpr::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    qApp->installEventFilter(this);
    // A window restored from the task bar (a spontaneous show) is not opened again: what was
    // printed still counts and the position stays.
    if (!e->spontaneous())
        FormShow();
}

// Removing the filter before the base hide stops keys from reaching ExecutaTecla once the window
// is going away.
void TFrmImpr::hideEvent(QHideEvent *e)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(e);
}

// The filter sees key events for every window of the application. Events for other windows, and
// non-key events, are passed on untouched.
bool TFrmImpr::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(obj, e);
    auto *w = qobject_cast<QWidget *>(obj);
    // The event is only intercepted here, not consumed, so the target widget still receives it.
    if (!w || w->window() != this)
        return false;
    // The key is seen once, where it first arrives: at the focused control, or at the window.
    QWidget *foco = QApplication::focusWidget();
    if (w != (foco && foco->window() == this ? foco : static_cast<QWidget *>(this)))
        return false;
    // Returning true consumes the key. Actions other than the four listed also reach the focused
    // control as usual.
    auto *tecla = static_cast<QKeyEvent *>(e);
    const AcaoTeclaImpr acao = AcaoDaTecla(tecla->key(), tecla->modifiers());
    if (acao == AcaoTeclaImpr::Nenhuma)
        return false;
    ExecutaTecla(acao);
    // Enter and Escape are the window's own; page keys would also step a position field.
    return acao == AcaoTeclaImpr::Confirma || acao == AcaoTeclaImpr::Fecha
        || acao == AcaoTeclaImpr::PaginaAnterior || acao == AcaoTeclaImpr::ProximaPagina;
}

// ---------------------------------------------------------------------------------------------

namespace {
// A function-local QPointer becomes null when the window is deleted, and the next FrmImpr then
// builds a new window.
QPointer<TFrmImpr> &Janela()
{
    static QPointer<TFrmImpr> janela;
    return janela;
}
}  // namespace

TFrmImpr *FrmImpr()
{
    if (!Janela())
        Janela() = new TFrmImpr();
    return Janela();
}

// Deletes the current window unless it is the one given. Passing null deletes it and leaves
// FrmImpr to create a fresh one.
void DefineFrmImpr(TFrmImpr *janela)
{
    if (Janela() && Janela() != janela)
        delete Janela().data();
    Janela() = janela;
}

// Both entry points go through the shared window, creating it on first use.
bool ImprimeSelo(bool cert, const QString &seal) { return FrmImpr()->ImprimeSelo(cert, seal); }
bool PosicionaSelo(bool cert, const QString &seal) { return FrmImpr()->PosicionaSelo(cert, seal); }

// Copies preset i into the certidão position; an index outside 0 to 3 changes nothing.
void AplicaPresetCertidao(int i)
{
    if (i < 0 || i > 3)
        return;
    TConf.PosiSeloCX = TConf.SeloX[i];
    TConf.PosiSeloCY = TConf.SeloY[i];
}

// Copies preset i into the livro position; an index outside 0 to 3 changes nothing.
void AplicaPresetLivro(int i)
{
    if (i < 0 || i > 3)
        return;
    TConf.PosiSeloLX = TConf.SeloX[i];
    TConf.PosiSeloLY = TConf.SeloY[i];
}
