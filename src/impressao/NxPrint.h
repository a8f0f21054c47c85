#pragma once
// The page composer TNXPrint and its preview TNXPreview. Pages are recorded in the printer's own
// pixels as a small list of drawing records and replayed scaled into the printer's printable area
// or into the preview. (QPicture is not used: it lays text out again at screen resolution on replay.)
#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class TNXPreview;

enum TNXPrintStatus { npReady, npBusy, npFinished, npPrinting, npPreviewing };
enum TNXUnits { mm, Inches };
enum TNXBgMode { bgOpaque, bgTransparent };
using TPrinterOrientation = QPageLayout::Orientation;

// Pixel height of a font size on a target: points × pixels per inch ÷ 72, nearest, halves up.
int AlturaFontePixels(int pontos, int pixelsPorPolegada);
// The font for a size and style on a target of the given resolution, measured and drawn by
// pixel size. "Arial" is resolved to its metric-compatible substitute where it is missing.
QFont FonteAlvo(const QString &nome, int pontos, bool negrito, int pixelsPorPolegada);

// One drawing record of a page: a text with its font at a point (the cell's top-left corner).
struct RegistroTexto {
    QPoint ponto;
    QString texto;
    QString familia;
    int tamanhoPixel = 0;
    bool negrito = false;
    QColor corTexto = Qt::black;
    QColor corFundo = Qt::white;  // fills the cell when opaco
    bool opaco = true;
    QSize celula;                 // advance width × line height, in page pixels
};

// A recorded page: its size in printer pixels and its texts in order.
class PaginaGravada {
public:
    explicit PaginaGravada(const QSize &tamanho) : m_tamanho(tamanho) {}
    QSize tamanho() const { return m_tamanho; }
    const std::vector<RegistroTexto> &registros() const { return m_registros; }
    void adiciona(const RegistroTexto &r) { m_registros.push_back(r); }
    // Plays the page scaled so that its full size covers the destination rectangle.
    void reproduz(QPainter &p, const QRectF &destino) const;

private:
    QSize m_tamanho;
    std::vector<RegistroTexto> m_registros;
};

// The drawing surface of the page being recorded (fonts sized by their own pixels per inch).
class TNXCanvas {
public:
    struct TFont {
        QString Name = QStringLiteral("Arial");
        int Size = 8;                 // points
        bool Bold = false;
        int PixelsPerInch = 96;
        QColor Color = Qt::black;
        int Height() const { return AlturaFontePixels(Size, PixelsPerInch); }
    };
    TFont Font;
    QColor BrushColor = Qt::white;
    QPoint PenPos;
    TNXBgMode Background = bgOpaque;

    explicit TNXCanvas(PaginaGravada *pagina) : m_pagina(pagina) {}
    void TextOut(int x, int y, const QString &texto);
    int TextWidth(const QString &texto) const;
    // Ascent plus descent of the current font; the same for any text.
    int TextHeight(const QString &texto) const;
    QFont fonteQt() const;

private:
    PaginaGravada *m_pagina;
};

// The printing system as the composer sees it. The program uses Qt's default printer; tests give
// their own device.
class CamadaImpressora {
public:
    virtual ~CamadaImpressora() = default;
    // Looks the printer up again (the system's default one, else the first installed), now.
    virtual void localizaImpressora() {}
    // Looks it up when that was never done; what follows reads the printer found.
    virtual void preparaImpressora() {}
    virtual bool temImpressora() const = 0;       // false: no printer installed, nothing can print
    virtual QString nomeImpressora() const = 0;
    virtual QSize areaImprimivel() const = 0;     // printable width and height, printer pixels
    virtual QSize tamanhoFolha() const = 0;       // physical sheet, printer pixels
    virtual QPoint deslocamento() const = 0;      // printable area's corner from the sheet's corner
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    virtual TPrinterOrientation orientacao() const = 0;
    virtual void defineOrientacao(TPrinterOrientation o) = 0;
    virtual int copias() const = 0;
    virtual void defineCopias(int n) = 0;
    virtual int indiceImpressora() const = 0;
    virtual bool trabalhoEmCurso() const = 0;
    virtual void abortaTrabalho() = 0;
    // Begins a job; the painter's origin is the printable area's corner, one unit one printer
    // pixel. Raises Erro when the printing system refuses.
    virtual QPainter *iniciaTrabalho(const QString &titulo) = 0;
    virtual void novaFolha() = 0;
    virtual void terminaTrabalho() = 0;
};
// Qt's printer (through CUPS on Linux): the system's default one, else the only or first one
// installed. Nothing is asked of the printing system until the first page is composed or printed.
std::unique_ptr<CamadaImpressora> CriaCamadaImpressoraPadrao();
// A PDF file on A4 without margins at the given resolution, in place of a printer.
std::unique_ptr<CamadaImpressora> CriaCamadaImpressoraPdf(const QString &arquivo, int resolucao);

// The message the clerk sees when a print is asked for and no printer is installed.
extern const QString MsgSemImpressora;

class TNXPrint : public QObject {
    Q_OBJECT
public:
    // Without a layer the composer uses Qt's default printer.
    explicit TNXPrint(QObject *AOwner = nullptr, std::unique_ptr<CamadaImpressora> camada = nullptr);
    ~TNXPrint() override;

    TNXCanvas *Canvas() const { return FCanvas.get(); }
    int PageHeight() const { return FPageHeight; }
    int PageWidth() const { return FPageWidth; }
    int PageNumber() const { return FPageNumber; }
    void setPageNumber(int v);
    int PageCount() const { return FPageCount; }
    QString Title() const { return FTitle; }
    void setTitle(const QString &t) { FTitle = t; }
    TNXPrintStatus Status() const { return FStatus; }
    int TotalPageWidth() const { return FPageSize.x(); }
    int TotalPageHeight() const { return FPageSize.y(); }
    QPoint OffSet() const { return FOffSet; }
    int XDpi() const { return FXDpi; }
    int YDpi() const { return FYDpi; }
    TNXPreview *PreviewComponent() const { return FPreview; }
    void setPreviewComponent(TNXPreview *p);
    TPrinterOrientation Orientation();
    void setOrientation(TPrinterOrientation v);
    bool OrientacaoPendente() const { return FChangeOrientation; }
    TNXUnits Units() const { return FUnits; }
    void setUnits(TNXUnits u);
    TNXBgMode Background() const { return FBgMode; }
    void setBackground(TNXBgMode b) { FBgMode = b; }
    bool UseVirtualSize() const { return FUseVirtualSize; }
    void setUseVirtualSize(bool v);
    double VirtualWidth() const;
    void setVirtualWidth(double x);
    double VirtualHeight() const;
    void setVirtualHeight(double y);
    double LeftMargin() const { return FLeftMargin; }
    int Copies() const;
    void setCopies(int n);
    int PrinterIndex() const;
    void setPrinterIndex(int i);
    // Looks the printer up again (it may have been installed, removed or changed since) and reads
    // its metrics.
    void LocalizaImpressora();

    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Cleanup();
    void Preview();
    void UpdatePreview();
    // Asks the preview's page surface to repaint; the drawing itself is pintaPagina.
    void paint();
    // Draws the selected page as a sheet of W × H screen pixels (called by the preview's paint).
    void pintaPagina(QPainter &p, int W, int H) const;
    // Print all pages / one page on the current printer. False when nothing was printed because no
    // printer is installed (the clerk has been told). A printing system error raises Erro.
    bool print();
    bool PrintPage(int page);

    int PosX(double x) const;
    int PosY(double y) const;
    double XPos(int x) const;
    double YPos(int y) const;

    // The finished pages, from 1 (tests read them directly); null outside 1..PageCount.
    const PaginaGravada *Pagina(int n) const;
    const PaginaGravada *PaginaAtual() const { return FPage; }
    CamadaImpressora &Camada() { return *FCamada; }

private:
    friend class TNXPreview;
    void ReadPrinterMetrics();
    void ApplyOrientation(TPrinterOrientation v);
    void CreatePage();
    void ClosePage();
    bool imprimePaginas(int primeira, int ultima, bool processaEventos);

    std::unique_ptr<CamadaImpressora> FCamada;
    std::unique_ptr<TNXCanvas> FCanvas;
    PaginaGravada *FPage = nullptr;
    std::unique_ptr<PaginaGravada> FPaginaAberta;  // the page being recorded until ClosePage
    int FPageHeight = 0;
    int FPageWidth = 0;
    int FIndex = -1;
    std::unique_ptr<std::vector<std::unique_ptr<PaginaGravada>>> MetaList;
    int FPageNumber = 0;
    int FPageCount = 0;
    int FXDpi = 0;
    int FYDpi = 0;
    QString FTitle;
    TNXPrintStatus FStatus = npReady;
    QPoint FPageSize;
    QPoint FOffSet;
    TNXPreview *FPreview = nullptr;
    TPrinterOrientation FOrientation = QPageLayout::Portrait;
    TNXUnits FUnits = mm;
    double FUnitsDiv = 25.4;
    TNXBgMode FBgMode = bgOpaque;
    bool FChangeOrientation = false;
    bool FUseVirtualSize = false;
    qint32 FVirtualWidth = 10000;
    qint32 FVirtualHeight = 15000;
    qint32 FVirtualW = 0;
    qint32 FVirtualH = 0;
    double FLeftMargin = 0;
};

class TNXPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit TNXPreview(QWidget *AOwner = nullptr);
    ~TNXPreview() override;

    float ZoomFator() const { return FFator; }
    void setZoomFator(float f) { FFator = f; }
    int Fit() const { return FFit; }           // 0 none, 1 width, 2 height
    int Thumb() const { return FThumb; }
    QWidget *PaintBox() const { return FPaint; }
    TNXPrint *Print() const { return FPrint; }

    void IncZoom();
    void DecZoom();
    void FitWidth();
    void FitHeight();

    // The zoom arithmetic, without a window.
    static double PassoZoom(float f);
    static float ZoomMenorFator(float f);  // IncZoom's new factor
    static float ZoomMaiorFator(float f);  // DecZoom's new factor
    static float FatorLargura(int folhaX, int folhaY, int largura, int altura, int thumb);
    static float FatorAltura(int folhaX, int folhaY, int largura, int altura, int thumb);

    void PaintBoxPaint(QPainter &p);
    void PreviewResize();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TNXPrint;
    void ajustaRolagem();
    QWidget *FPaint = nullptr;
    float FFator = 10;
    TNXPrint *FPrint = nullptr;
    int FThumb = 0;
    int FFit = 0;
};
