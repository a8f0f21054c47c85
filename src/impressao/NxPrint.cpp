/*
 * Records pages of text as they are drawn and plays them back later, onto a printer, a PDF file or
 * the preview. TNXCanvas::TextOut only measures each text and stores it in the open PaginaGravada,
 * and TNXPrint collects those pages in MetaList between BeginDoc, NewPage and EndDoc. After EndDoc
 * a page is chosen with setPageNumber and either shown through TNXPreview, whose SuperficiePagina
 * calls back into pintaPagina, or sent by imprimePaginas through a CamadaImpressora, by default
 * ImpressoraQt over QPrinter. FStatus gates every stage: previewing and page selection need a
 * finished document, and orientation changes made while a document is open wait for the next page.
 */
#include "NxPrint.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

#include "FilaCups.h"
#include "plataforma/Erro.h"
#include "ui/CaixaMensagem.h"


// Shown as the warning box when printing finds no printer, and raised as Erro when a job is
// started without one.
const QString MsgSemImpressora = QStringLiteral(
    "Não há impressora instalada neste computador.\nNada foi impresso.");

namespace {

// Nearest whole number, halves to the even neighbour.
qint32 Proximo(double v) { return static_cast<qint32>(std::nearbyint(v)); }

// Fills Qt's substitution table once per process: the static flag makes every later call return at
// once.
void GaranteArialInterno()
{
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    // fontconfig already maps Arial to Liberation Sans; this keeps that choice when Qt's own
    // fallback would pick another family.
    // The windows' own fonts (MS Sans Serif, Tahoma) go to the same family where they are
    // missing: close enough in width for their labels to wrap as laid out. A substitute is used
    // only for a family that is not installed, so none is looked up here (listing the installed
    // families would enumerate every font).
    for (const QString &nome : {QStringLiteral("Arial"), QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma")})
        QFont::insertSubstitution(nome, QStringLiteral("Liberation Sans"));
}

// The one font builder for both measuring (TNXCanvas) and playback (reproduz), so a text is drawn
// with the very widths it was measured with. A height of 0 or less becomes a 1-pixel font.
QFont FontePixel(const QString &nome, int pixels, bool negrito)
{
    GaranteArialInterno();
    QFont f(nome);
    f.setPixelSize(qMax(1, pixels));
    f.setBold(negrito);
    // Plain advance widths, as the stamp's centring expects: no hinting, no kerning.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // Set, not left to the painter: a painter fills what a font leaves unset from the application's
    // font, whose windows' text is drawn unshaped, and the stamp must be drawn as it was measured.
    f.setStyleStrategy(QFont::PreferDefault);
    return f;
}

}  // namespace

// Points to pixels, points × ppi / 72 rounded to nearest with halves away from zero, in 64-bit
// integers on twice the product. Example: 7 pt at 600 dpi gives dobro 8400, (8400 + 72) / 144 =
// 58, and 3 pt at 12 dpi gives (72 + 72) / 144 = 1 for the exact 0.5. The negative branch mirrors
// it, so −0.5 gives −1.
int AlturaFontePixels(int pontos, int pixelsPorPolegada)
{
    const qint64 dobro = 2LL * pontos * pixelsPorPolegada;
    if (dobro >= 0)
        return static_cast<int>((dobro + 72) / 144);
    return -static_cast<int>((-dobro + 72) / 144);
}

QFont FonteAlvo(const QString &nome, int pontos, bool negrito, int pixelsPorPolegada)
{
    return FontePixel(nome, AlturaFontePixels(pontos, pixelsPorPolegada), negrito);
}

// ---------------------------------------------------------------------------------------------
// Recorded pages

void PaginaGravada::reproduz(QPainter &p, const QRectF &destino) const
{
    // An empty page size would divide by zero in the scale below, so nothing is drawn.
    if (m_tamanho.width() <= 0 || m_tamanho.height() <= 0)
        return;
    p.save();
    p.translate(destino.topLeft());
    // Recorded coordinates are printer pixels of the page's printable area; the scale maps them
    // onto destino. Example: a 4960-pixel-wide page into a 620-pixel rectangle draws at 0.125.
    p.scale(destino.width() / m_tamanho.width(), destino.height() / m_tamanho.height());
    for (const RegistroTexto &r : m_registros) {
        const QFont f = FontePixel(r.familia, r.tamanhoPixel, r.negrito);
        // An opaque text gets its cell, the width and height measured at record time, filled with
        // the background first, so the text covers what lies below it.
        if (r.opaco)
            p.fillRect(QRect(r.ponto, r.celula), r.corFundo);
        p.setFont(f);
        p.setPen(r.corTexto);
        // ponto is the top of the line as given to TextOut; the baseline lies one ascent below it.
        p.drawText(QPointF(r.ponto.x(), r.ponto.y() + QFontMetrics(f).ascent()), r.texto);
    }
    p.restore();
}

// The font the canvas measures with, built from its current name, height and weight by the same
// FontePixel the playback uses.
QFont TNXCanvas::fonteQt() const { return FontePixel(Font.Name, Font.Height(), Font.Bold); }

// Draws nothing: the text, its font and colours and its measured cell are stored for playback.
void TNXCanvas::TextOut(int x, int y, const QString &texto)
{
    RegistroTexto r;
    r.ponto = QPoint(x, y);
    r.texto = texto;
    r.familia = Font.Name;
    r.tamanhoPixel = Font.Height();
    r.negrito = Font.Bold;
    r.corTexto = Font.Color;
    r.corFundo = BrushColor;
    r.opaco = Background == bgOpaque;
    // The width measured now moves PenPos right by that amount, so a following text written at
    // PenPos continues this one.
    const int largura = TextWidth(texto);
    r.celula = QSize(largura, TextHeight(texto));
    // With no page attached, the text is still measured and the pen still moves, but nothing is
    // kept.
    if (m_pagina)
        m_pagina->adiciona(r);
    PenPos = QPoint(x + largura, y);
}

int TNXCanvas::TextWidth(const QString &texto) const
{
    return QFontMetrics(fonteQt()).horizontalAdvance(texto);
}

// The text is ignored: every line is as high as the font's full line height.
int TNXCanvas::TextHeight(const QString &) const { return QFontMetrics(fonteQt()).height(); }

// ---------------------------------------------------------------------------------------------
// Qt's default printer

namespace {

// The sheet shown while no printer is known: A4 at 600 dpi, no margins.
constexpr int ResolucaoSemImpressora = 600;

// QPrinter behind the printing layer. The printer is looked up only on first need; until then the
// metrics are those of a blank A4 sheet at 600 dpi with no margins. Orientation and copies set
// before then are kept and applied once a printer is found.
class ImpressoraQt : public CamadaImpressora {
public:
    // A PDF file instead of a printer (benchmarks, checks without CUPS).
    ImpressoraQt(const QString &arquivoPdf, int resolucao)
    {
        // Counted as already located, so localizaImpressora never replaces the PDF output with a
        // system printer.
        m_localizada = true;
        m_pdf = true;
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(arquivoPdf);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
        m_printer->setResolution(resolucao);
        m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }

    // The printing system's printer, looked up at the first need.
    ImpressoraQt() = default;

    // Builds a new QPrinter on each call, then applies the stored orientation and copies to it.
    // With no printer it leaves m_printer null, and every metric falls back to the blank sheet.
    void localizaImpressora() override
    {
        m_localizada = true;
        if (m_pdf)
            return;
        m_printer.reset();
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            // Printers installed but none chosen as the default: the only one, or the first.
            const QStringList nomes = QPrinterInfo::availablePrinterNames();
            if (!nomes.isEmpty())
                info = QPrinterInfo::printerInfo(nomes.first());
        }
        if (info.isNull())
            return;  // no printer: the page is still composed and shown on the blank sheet
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        // Qt gives every CUPS queue 1200 dpi; the queue's own resolution is the printer's.
        if (const int r = ResolucaoPadraoCups(info.printerName()); r > 0)
            m_printer->setResolution(r);
        m_printer->setPageOrientation(m_orientacao);
        m_printer->setCopyCount(m_copias);
        // Runs after the orientation is set, so the minimum margins are read from the layout as it
        // then stands.
        AjustaMargens();
    }
    // Only the first call looks the printer up; later calls keep the one found.
    void preparaImpressora() override
    {
        if (!m_localizada)
            localizaImpressora();
    }

    bool temImpressora() const override { return m_printer != nullptr; }
    QString nomeImpressora() const override { return m_printer && !m_pdf ? m_printer->printerName() : QString(); }
    QSize areaImprimivel() const override { return AreaPintura().size(); }
    QSize tamanhoFolha() const override { return Folha().size(); }
    // Offset of the printable area from the sheet's corner, in pixels at the printer's resolution.
    QPoint deslocamento() const override { return AreaPintura().topLeft() - Folha().topLeft(); }
    int dpiX() const override { return Resolucao(); }
    int dpiY() const override { return Resolucao(); }
    TPrinterOrientation orientacao() const override
    {
        return m_printer ? m_printer->pageLayout().orientation() : m_orientacao;
    }
    void defineOrientacao(TPrinterOrientation o) override
    {
        m_orientacao = o;
        if (!m_printer)
            return;
        m_printer->setPageOrientation(o);
        AjustaMargens();
    }
    int copias() const override { return m_printer ? m_printer->copyCount() : m_copias; }
    void defineCopias(int n) override
    {
        // Zero or negative counts become 1.
        m_copias = qMax(1, n);
        if (m_printer)
            m_printer->setCopyCount(m_copias);
    }
    int indiceImpressora() const override
    {
        // Position of the printer's name in the system list, or −1 for PDF output, no printer, or
        // a name absent from the list.
        return m_printer && !m_pdf ? QPrinterInfo::availablePrinterNames().indexOf(m_printer->printerName()) : -1;
    }
    bool trabalhoEmCurso() const override { return m_painter && m_painter->isActive(); }
    void abortaTrabalho() override
    {
        if (!trabalhoEmCurso())
            return;
        // The printer is aborted before the painter ends, so ending the painter does not hand a
        // partial job to the printing system.
        m_printer->abort();
        m_painter->end();
        m_painter.reset();
    }
    QPainter *iniciaTrabalho(const QString &titulo) override
    {
        if (!m_printer)
            throw Erro(MsgSemImpressora);
        if (!m_pdf) {
            // A stopped queue takes the job and keeps it: nothing would come out now, and the stamp
            // would come out later on whatever sheet lies in the printer.
            if (const QString parada = MotivoFilaParadaCups(m_printer->printerName()); !parada.isEmpty())
                throw Erro(parada);
        }
        m_printer->setDocName(titulo);
        m_painter = std::make_unique<QPainter>();
        // On a refused begin the painter is dropped, so trabalhoEmCurso reports no job and the
        // caller has nothing to abort.
        if (!m_painter->begin(m_printer.get())) {
            m_painter.reset();
            throw Erro(QStringLiteral("A impressora \"%1\" não aceitou o trabalho de impressão.")
                           .arg(m_printer->printerName()));
        }
        return m_painter.get();
    }
    void novaFolha() override
    {
        // Needs a job begun by iniciaTrabalho, as between pages in imprimePaginas; m_printer is
        // not checked here.
        if (!m_printer->newPage())
            throw Erro(QStringLiteral("A impressora \"%1\" não aceitou uma nova página.")
                           .arg(m_printer->printerName()));
    }
    void terminaTrabalho() override
    {
        // No painter means no job was begun, or it was already aborted or ended.
        if (!m_painter)
            return;
        // Qt hands the job to the printing system when the painter ends and ignores the answer:
        // CUPS's own last error tells whether the job was taken.
        if (!m_pdf)
            LimpaErroCups();
        const bool ok = m_painter->end();
        // Dropped even when end fails, so the layer never reports a job in progress after this
        // call.
        m_painter.reset();
        if (!ok || m_printer->printerState() == QPrinter::Error)
            throw Erro(QStringLiteral("A impressora \"%1\" não concluiu o trabalho de impressão.")
                           .arg(m_printer->printerName()));
        // Checked only after Qt reports success: Qt's own answer cannot show a job the scheduler
        // refused.
        if (!m_pdf) {
            if (const QString erro = ErroUltimoPedidoCups(); !erro.isEmpty())
                throw Erro(QStringLiteral("A impressora \"%1\" não aceitou o trabalho de impressão.\n%2")
                               .arg(m_printer->printerName(), erro));
        }
    }

private:
    // The printable area is what the printer can reach: the margins are its own minimum ones.
    void AjustaMargens()
    {
        const QPageLayout l = m_printer->pageLayout();
        m_printer->setPageMargins(l.minimumMargins(), l.units());
    }
    QPageLayout Layout() const
    {
        if (m_printer)
            return m_printer->pageLayout();
        // Without a printer the sheet is A4 in the stored orientation, with no margins.
        return QPageLayout(QPageSize(QPageSize::A4), m_orientacao, QMarginsF(0, 0, 0, 0));
    }
    // One figure for both axes: dpiX and dpiY always agree.
    int Resolucao() const { return m_printer ? m_printer->resolution() : ResolucaoSemImpressora; }
    QRect AreaPintura() const { return Layout().paintRectPixels(Resolucao()); }
    QRect Folha() const { return Layout().fullRectPixels(Resolucao()); }

    bool m_localizada = false;
    bool m_pdf = false;
    TPrinterOrientation m_orientacao = QPageLayout::Portrait;
    int m_copias = 1;
    std::unique_ptr<QPrinter> m_printer;  // null: no printer known
    std::unique_ptr<QPainter> m_painter;
};

}  // namespace

std::unique_ptr<CamadaImpressora> CriaCamadaImpressoraPadrao() { return std::make_unique<ImpressoraQt>(); }

std::unique_ptr<CamadaImpressora> CriaCamadaImpressoraPdf(const QString &arquivo, int resolucao)
{
    return std::make_unique<ImpressoraQt>(arquivo, resolucao);
}

// ---------------------------------------------------------------------------------------------
// TNXPrint

TNXPrint::TNXPrint(QObject *AOwner, std::unique_ptr<CamadaImpressora> camada)
    : QObject(AOwner), FCamada(camada ? std::move(camada) : CriaCamadaImpressoraPadrao())
{
    // For the default layer, before any printer is located, this reads the blank A4 sheet at 600
    // dpi.
    ReadPrinterMetrics();
    FVirtualW = FPageWidth;
    FVirtualH = FPageHeight;
    // The 10000 × 15000 virtual grid takes effect only once UseVirtualSize is switched on.
    FVirtualWidth = 10000;
    FVirtualHeight = 15000;
}

TNXPrint::~TNXPrint()
{
    Cleanup();
    // Unlinks the preview so it makes no further calls into this object.
    if (FPreview && FPreview->FPrint == this)
        FPreview->FPrint = nullptr;
}

// Copies the layer's figures into the fields the positions and preview use. FPageWidth and
// FPageHeight are the printable area and FPageSize the whole sheet, all in printer pixels. Called
// again after anything that may change the printer or the orientation.
void TNXPrint::ReadPrinterMetrics()
{
    const QSize area = FCamada->areaImprimivel();
    FPageHeight = area.height();
    FPageWidth = area.width();
    const QSize folha = FCamada->tamanhoFolha();
    FPageSize = QPoint(folha.width(), folha.height());
    FOffSet = FCamada->deslocamento();
    FXDpi = FCamada->dpiX();
    FYDpi = FCamada->dpiY();
}

void TNXPrint::setUnits(TNXUnits u)
{
    FUnits = u;
    // Any unit other than mm divides by 1, so positions are taken in inches.
    FUnitsDiv = u == mm ? 25.4 : 1.0;
}

void TNXPrint::setUseVirtualSize(bool v)
{
    if (v == FUseVirtualSize)
        return;
    FUseVirtualSize = v;
    // Switching back to real units makes the extents the printable area again.
    FVirtualW = v ? FVirtualWidth : FPageWidth;
    FVirtualH = v ? FVirtualHeight : FPageHeight;
}

// In virtual mode the grid size itself, otherwise the printable width converted to units by XPos.
double TNXPrint::VirtualWidth() const { return FUseVirtualSize ? FVirtualW : XPos(FVirtualW); }
double TNXPrint::VirtualHeight() const { return FUseVirtualSize ? FVirtualH : YPos(FVirtualH); }

void TNXPrint::setVirtualWidth(double x)
{
    if (!FUseVirtualSize)
        return;
    // Ignored outside virtual mode; rounded to the nearest whole number, with halves going to the
    // even one.
    FVirtualWidth = FVirtualW = Proximo(x);
}

void TNXPrint::setVirtualHeight(double y)
{
    if (!FUseVirtualSize)
        return;
    FVirtualHeight = FVirtualH = Proximo(y);
}

// Units to printer pixels. In virtual mode the grid is scaled onto the printable width: with 4800
// pixels and a 10000-unit grid, x = 2500 gives 1200. Otherwise with mm at 600 dpi, 25.4 gives 600.
int TNXPrint::PosX(double x) const
{
    if (FUseVirtualSize)
        return Proximo(double(FPageWidth) / FVirtualW * x);
    return Proximo(x / FUnitsDiv * FXDpi);
}

int TNXPrint::PosY(double y) const
{
    if (FUseVirtualSize)
        return Proximo(double(FPageHeight) / FVirtualH * y);
    return Proximo(y / FUnitsDiv * FYDpi);
}

namespace {
// A 32-bit product, wrapping as the machine does.
qint32 Produto32(qint32 a, qint32 b)
{
    // The 64-bit product is cut to its low 32 bits and read as signed again.
    return static_cast<qint32>(static_cast<quint32>(static_cast<qint64>(a) * b));
}
}  // namespace

// Pixels back to units, truncated to two decimals after adding 0.005. Example in mm at 600 dpi:
// 600 gives (600.005 / 23.622) × 100 = 2540.02, truncated to 2540, which is 25.40.
double TNXPrint::XPos(int x) const
{
    if (FUseVirtualSize)
        return double(Produto32(x, FVirtualWidth)) / FPageWidth;
    return std::trunc((x + 0.005) / (FXDpi / FUnitsDiv) * 100) / 100;
}

double TNXPrint::YPos(int y) const
{
    if (FUseVirtualSize)
        return double(Produto32(y, FVirtualHeight)) / FPageHeight;
    return std::trunc((y + 0.005) / (FYDpi / FUnitsDiv) * 100) / 100;
}

int TNXPrint::Copies() const { return FCamada->copias(); }
void TNXPrint::setCopies(int n) { FCamada->defineCopias(n); }
int TNXPrint::PrinterIndex() const { return FCamada->indiceImpressora(); }

void TNXPrint::setPrinterIndex(int i)
{
    // The index is only kept in FIndex and the layer's figures read again; the layer is not told
    // of it.
    FIndex = i;
    ReadPrinterMetrics();
}

TPrinterOrientation TNXPrint::Orientation()
{
    // Read from the layer each time, so it reflects the printer's own layout once one is found.
    FOrientation = FCamada->orientacao();
    return FOrientation;
}

void TNXPrint::setOrientation(TPrinterOrientation v)
{
    FOrientation = v;
    // While a document is open or printing, the change waits for the next BeginDoc or NewPage, so
    // the page being drawn keeps its size.
    if (FStatus == npBusy || FStatus == npPrinting)
        FChangeOrientation = true;
    else
        ApplyOrientation(v);
}

void TNXPrint::ApplyOrientation(TPrinterOrientation v)
{
    FChangeOrientation = false;
    FOrientation = v;
    FCamada->defineOrientacao(v);
    ReadPrinterMetrics();
    // Outside virtual mode the extents follow the printable area, which swaps with the
    // orientation.
    FVirtualW = FUseVirtualSize ? FVirtualWidth : FPageWidth;
    FVirtualH = FUseVirtualSize ? FVirtualHeight : FPageHeight;
    UpdatePreview();
}

void TNXPrint::CreatePage()
{
    // Each page records its own printable size at the current metrics; playback scales from it.
    FPaginaAberta = std::make_unique<PaginaGravada>(QSize(FPageWidth, FPageHeight));
    FPage = FPaginaAberta.get();
    FCanvas = std::make_unique<TNXCanvas>(FPage);
    FCanvas->Font.Name = QStringLiteral("Arial");
    // Font heights on the canvas are computed at the vertical resolution.
    FCanvas->Font.PixelsPerInch = FYDpi;
    FCanvas->Background = FBgMode;
}

void TNXPrint::ClosePage()
{
    // The canvas goes first: it points into the page being moved away.
    FCanvas.reset();
    if (FPaginaAberta) {
        if (!MetaList)
            MetaList = std::make_unique<std::vector<std::unique_ptr<PaginaGravada>>>();
        MetaList->push_back(std::move(FPaginaAberta));
    }
}

void TNXPrint::LocalizaImpressora()
{
    FCamada->localizaImpressora();
    ReadPrinterMetrics();
}

void TNXPrint::BeginDoc()
{
    // Discards any earlier document, its pages and canvas, and returns to npReady.
    Cleanup();
    // The printer is looked up before the metrics are read, so the first page has the real
    // printer's size, not the blank sheet's.
    FCamada->preparaImpressora();
    if (FChangeOrientation)
        ApplyOrientation(FOrientation);
    ReadPrinterMetrics();
    CreatePage();
    // A fresh list: ClosePage creates one only when it is missing.
    MetaList = std::make_unique<std::vector<std::unique_ptr<PaginaGravada>>>();
    FStatus = npBusy;
    FPageNumber = 1;
    FPageCount = 1;
    FCanvas->BrushColor = Qt::white;
    FCanvas->PenPos = QPoint(0, 0);
}

void TNXPrint::NewPage()
{
    // The page count grows with each page opened; FPageNumber stays on the first page until
    // EndDoc.
    ClosePage();
    if (FChangeOrientation)
        ApplyOrientation(FOrientation);
    ReadPrinterMetrics();
    CreatePage();
    ++FPageCount;
    FCanvas->PenPos = QPoint(0, 0);
}

void TNXPrint::EndDoc()
{
    ClosePage();
    FStatus = npFinished;
    // Needs npFinished set just before, or setPageNumber would ignore the call.
    setPageNumber(1);
}

void TNXPrint::Cleanup()
{
    FCanvas.reset();
    FPaginaAberta.reset();
    FPage = nullptr;
    MetaList.reset();
    FStatus = npReady;
}

const PaginaGravada *TNXPrint::Pagina(int n) const
{
    // Pages are numbered from 1; any number outside the list gives null.
    if (!MetaList || n < 1 || n > int(MetaList->size()))
        return nullptr;
    return (*MetaList)[n - 1].get();
}

void TNXPrint::setPageNumber(int v)
{
    // Only a finished document can change its shown page; out-of-range numbers are ignored.
    if (FStatus != npFinished && FStatus != npPreviewing)
        return;
    if (v < 1 || v > FPageCount || !MetaList || v > int(MetaList->size()))
        return;
    FPageNumber = v;
    FPage = (*MetaList)[v - 1].get();
    // The orientation follows the recorded page's shape, landscape when it is wider than tall.
    // With the document finished, setOrientation applies it at once and rereads the metrics.
    setOrientation(FPage->tamanho().width() > FPage->tamanho().height() ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
    if (FPreview) {
        // FFit 1 refits to width and 2 to height; 0, after a manual zoom, keeps the factor.
        if (FPreview->FFit == 1)
            FPreview->FitWidth();
        else if (FPreview->FFit == 2)
            FPreview->FitHeight();
        UpdatePreview();
    }
}

namespace {
// The preview's page surface: its paint goes to the preview.
class SuperficiePagina : public QWidget {
public:
    explicit SuperficiePagina(TNXPreview *preview, QWidget *pai) : QWidget(pai), m_preview(preview)
    {
        setObjectName(QStringLiteral("FPaint"));
        // The surface does not promise to cover every pixel, so Qt draws the parent's background
        // under it.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_preview->PaintBoxPaint(p);
    }

private:
    TNXPreview *m_preview;
};
}  // namespace

void TNXPrint::setPreviewComponent(TNXPreview *p)
{
    if (FPreview == p)
        return;
    FPreview = p;
    if (!p)
        return;
    // The surface is created once, inside the scroll area's viewport, and is then deleted by
    // TNXPreview's destructor.
    if (!p->FPaint) {
        p->FPaint = new SuperficiePagina(p, p->viewport());
        p->FPaint->show();
    }
    p->FPrint = this;
}

void TNXPrint::Preview()
{
    // Shows nothing until EndDoc has finished the document.
    if (!FPreview || FStatus != npFinished)
        return;
    FPreview->show();
    FStatus = npPreviewing;
    // A portrait page fits the preview's height; a landscape page, or none, fits its width.
    if (FPage && FPage->tamanho().height() > FPage->tamanho().width())
        FPreview->FitHeight();
    else
        FPreview->FitWidth();
}

void TNXPrint::UpdatePreview()
{
    if (!FPreview || FStatus != npPreviewing || !FPreview->FPaint)
        return;
    const double f = FPreview->FFator;
    // Sheet pixels divided by the factor. Example: a 4960 × 7016 sheet at factor 8 gives a 620 ×
    // 877 surface.
    const int w = static_cast<int>(std::trunc(FPageSize.x() / f));
    const int h = static_cast<int>(std::trunc(FPageSize.y() / f));
    FPreview->FPaint->resize(w, h);
    FPreview->ajustaRolagem();
    FPreview->horizontalScrollBar()->setValue(0);
    FPreview->verticalScrollBar()->setValue(0);
    const QSize cliente = FPreview->viewport()->size();
    // A surface smaller than the view is centred; a larger one starts at the corner and is reached
    // by scrolling.
    const int esquerda = qMax(0, (cliente.width() - w) / 2);
    const int topo = qMax(0, (cliente.height() - h) / 2);
    FPreview->FPaint->move(esquerda, topo);
    paint();
}

void TNXPrint::paint()
{
    if (FStatus != npPreviewing || !FPreview || !FPreview->FPaint)
        return;
    // Only schedules a repaint; the drawing happens in SuperficiePagina's paintEvent.
    FPreview->FPaint->update();
}

void TNXPrint::pintaPagina(QPainter &p, int W, int H) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // The whole sheet starts white; the printable area is placed inside it at the offset the
    // printer reports.
    p.fillRect(QRect(0, 0, W, H), Qt::white);
    if (FPage && FPageSize.x() > 0 && FPageSize.y() > 0) {
        // Printer-pixel offsets are scaled to the surface. Example: an offset of 100 on a
        // 4960-pixel sheet drawn 620 wide gives L = 12.
        const int L = static_cast<int>(std::trunc(double(FOffSet.x()) / FPageSize.x() * W));
        const int T = static_cast<int>(std::trunc(double(FOffSet.y()) / FPageSize.y() * H));
        const int R = static_cast<int>(std::trunc(double(FPageWidth) / FPageSize.x() * W + L));
        const int B = static_cast<int>(std::trunc(double(FPageHeight) / FPageSize.y() * H + T));
        FPage->reproduz(p, QRectF(L, T, R - L, B - T));
        // Whatever the playback drew below or right of the printable area goes.
        p.fillRect(QRect(L, B, R - L, H - 1 - B), Qt::white);
        p.fillRect(QRect(R, 1, W - 1 - R, H - 2), Qt::white);
    }
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    // A one-pixel border around the sheet, drawn last so it is never painted over.
    p.drawRect(QRect(0, 0, W - 1, H - 1));
    p.restore();
}

bool TNXPrint::imprimePaginas(int primeira, int ultima, bool processaEventos)
{
    // Pages are numbered from 1 and the range is inclusive; a bad range, or no printer after the
    // warning box, returns false. Errors from the layer propagate once the job is aborted and the
    // status restored.
    FCamada->preparaImpressora();
    if (!FCamada->temImpressora()) {
        CaixaMensagem::Mostra(QMessageBox::Warning, QString(), MsgSemImpressora, QMessageBox::Ok, true);
        return false;
    }
    if (!MetaList || primeira < 1 || ultima > int(MetaList->size()) || primeira > ultima)
        return false;
    const TNXPrintStatus anterior = FStatus;
    FStatus = npPrinting;
    try {
        // A job left open by an earlier call is dropped before the new one begins.
        if (FCamada->trabalhoEmCurso())
            FCamada->abortaTrabalho();
        QPainter *p = FCamada->iniciaTrabalho(FTitle);
        for (int n = primeira; n <= ultima; ++n) {
            if (n > primeira)
                FCamada->novaFolha();
            FPage = (*MetaList)[n - 1].get();
            // Each page is replayed onto the current printable area, so a page recorded at another
            // size is stretched to it.
            FPage->reproduz(*p, QRectF(0, 0, FPageWidth, FPageHeight));
            if (processaEventos)
                QCoreApplication::processEvents();
        }
        FCamada->terminaTrabalho();
    } catch (...) {
        if (FCamada->trabalhoEmCurso())
            FCamada->abortaTrabalho();
        FStatus = anterior;
        throw;
    }
    FStatus = anterior;
    return true;
}

bool TNXPrint::print()
{
    if (!imprimePaginas(1, FPageCount, true))
        return false;
    // Printing moved FPage through the pages; this puts back the page being shown.
    setPageNumber(FPageNumber);
    return true;
}

// One page, without processing events between pages.
bool TNXPrint::PrintPage(int page) { return imprimePaginas(page, page, false); }

// ---------------------------------------------------------------------------------------------
// TNXPreview

TNXPreview::TNXPreview(QWidget *AOwner) : QScrollArea(AOwner)
{
    setObjectName(QStringLiteral("MyPreview"));
    setFrameShape(QFrame::NoFrame);
    // The page surface keeps the size UpdatePreview gives it; the scroll area never resizes it.
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Dark);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

TNXPreview::~TNXPreview()
{
    if (FPrint && FPrint->FPreview == this)
        FPrint->FPreview = nullptr;
    // The surface is a child of the viewport but is deleted here explicitly.
    delete FPaint;
    FPaint = nullptr;
}

// The factor is sheet pixels per screen pixel; the larger it is, the larger the step. Example: 30
// steps by 1.0, 2.0 by 0.2.
double TNXPreview::PassoZoom(float f)
{
    if (f > 45.0f)
        return 1.5;
    if (f > 26.0f)
        return 1.0;
    if (double(f) > 3.3)  // the stored 3.3 is just below the exact one
        return 0.5;
    if (f > 1.5f)
        return 0.2;
    return 0.1;
}

float TNXPreview::ZoomMenorFator(float f)
{
    float novo = static_cast<float>(double(f) - PassoZoom(f));
    // Never below 0.5: 0.55 − 0.1 = 0.45 becomes 0.5. A NaN result fails the comparison and also
    // becomes 0.5.
    if (!(novo > 0.5f))
        novo = 0.5f;
    return novo;
}

// No upper bound: the page can be shrunk indefinitely.
float TNXPreview::ZoomMaiorFator(float f) { return static_cast<float>(double(f) + PassoZoom(f)); }

float TNXPreview::FatorLargura(int folhaX, int folhaY, int largura, int altura, int thumb)
{
    // Fits the sheet's width into the view less 8 pixels. If the page is then taller than the
    // view, a vertical scroll bar will take thumb pixels, so the width is fitted again without
    // them. Example: 4960 into 628 gives 8.0, height 877 exceeds 600, so with thumb 17 the factor
    // is 4960 / 603 = 8.23.
    float f = static_cast<float>(double(folhaX) / (largura - 8));
    if (altura < std::trunc(folhaY / double(f)))
        f = static_cast<float>(double(folhaX) / (largura - thumb - 8));
    return f;
}

float TNXPreview::FatorAltura(int folhaX, int folhaY, int largura, int altura, int thumb)
{
    // Mirrors FatorLargura on the height, with a 7-pixel allowance, and drops the horizontal bar's
    // height when the page comes out wider than the view.
    float f = static_cast<float>(double(folhaY) / (altura - 7));
    if (largura < std::trunc(folhaX / double(f)))
        f = static_cast<float>(double(folhaY) / (altura - thumb - 7));
    return f;
}

void TNXPreview::IncZoom()
{
    // A smaller factor draws the page larger. The fit mode goes to 0 so that page changes keep the
    // chosen zoom.
    FFator = ZoomMenorFator(FFator);
    if (FPrint)
        FPrint->UpdatePreview();
    FFit = 0;
}

void TNXPreview::DecZoom()
{
    FFator = ZoomMaiorFator(FFator);
    if (FPrint)
        FPrint->UpdatePreview();
    FFit = 0;
}

void TNXPreview::FitWidth()
{
    // The mode is kept even with no print attached, so setPageNumber refits later.
    FFit = 1;
    if (!FPrint)
        return;
    FFator = FatorLargura(FPrint->TotalPageWidth(), FPrint->TotalPageHeight(), width(), height(), FThumb);
    FPrint->UpdatePreview();
}

void TNXPreview::FitHeight()
{
    FFit = 2;
    if (!FPrint)
        return;
    FFator = FatorAltura(FPrint->TotalPageWidth(), FPrint->TotalPageHeight(), width(), height(), FThumb);
    FPrint->UpdatePreview();
}

void TNXPreview::PaintBoxPaint(QPainter &p)
{
    // The scroll bar width is refreshed on every paint and is used by the next FitWidth or
    // FitHeight.
    FThumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (FPrint && FPrint->Status() == npPreviewing && FPaint)
        FPrint->pintaPagina(p, FPaint->width(), FPaint->height());
}

void TNXPreview::PreviewResize()
{
    if (FPrint)
        FPrint->UpdatePreview();
}

void TNXPreview::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A resize recentres and resizes the page surface for the new view.
    PreviewResize();
}

void TNXPreview::scrollContentsBy(int dx, int dy)
{
    // Moving the surface itself replaces QScrollArea's scrolling of a managed widget, which this
    // view does not use.
    if (FPaint)
        FPaint->move(FPaint->pos() + QPoint(dx, dy));
}

void TNXPreview::ajustaRolagem()
{
    if (!FPaint)
        return;
    // Twice: a scroll bar that appears narrows the view the other one sees.
    for (int i = 0; i < 2; ++i) {
        const QSize v = viewport()->size();
        const QSize s = FPaint->size();
        // The range is how far the surface overflows the view; a surface that fits gives 0.
        horizontalScrollBar()->setRange(0, qMax(0, s.width() - v.width()));
        horizontalScrollBar()->setPageStep(v.width());
        verticalScrollBar()->setRange(0, qMax(0, s.height() - v.height()));
        verticalScrollBar()->setPageStep(v.height());
    }
}
