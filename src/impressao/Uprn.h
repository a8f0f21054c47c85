#pragma once
// The print window TFrmImpr: shows the stamp page, prints it, and calibrates the stamp's position
// (current position of each kind, four presets). Created at its first use and reused.
#include <QDialog>
#include <memory>

#include "NxPrint.h"

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class CampoInteiro;

// What a key does in the print window (seen before the focused control).
enum class AcaoTeclaImpr {
    Nenhuma, Confirma, Fecha, PaginaAnterior, ProximaPagina, PrimeiraPagina, UltimaPagina,
    AjustaAltura, AjustaLargura, AumentaZoom, DiminuiZoom, Imprime, ImprimePagina
};
AcaoTeclaImpr AcaoDaTecla(int tecla, Qt::KeyboardModifiers modificadores);

class TFrmImpr : public QDialog {
    Q_OBJECT
public:
    explicit TFrmImpr(QWidget *parent = nullptr, std::unique_ptr<CamadaImpressora> camada = nullptr);
    ~TFrmImpr() override;

    // Entry operations: print mode / calibration mode. True when something was printed while the
    // window was open.
    bool ImprimeSelo(bool cert, const QString &seal);
    bool PosicionaSelo(bool cert, const QString &seal);
    // Composes the stamp page and shows the window modally when it is not open.
    void Carimba(bool cert, const QString &S);

    // Button actions.
    void BtnAplicaClick();
    void BtnGravarClick();
    void BtnImprimeClick();
    void RG_SlotClick();
    void ImprimePaginaAtual();  // key P

    bool TestandoCert = false;
    bool ConfigurandoSelo = false;
    bool CloseOnPrint = false;
    bool Iscert = false;
    bool imprimiu = false;
    QString SeloAtu;
    qint32 NumCopias = 1;

    TNXPrint *MyPrint = nullptr;
    TNXPreview *MyPreview = nullptr;
    QPushButton *IncZoom = nullptr;
    QPushButton *DecZoom = nullptr;
    QPushButton *BtnLargura = nullptr;
    QPushButton *BtnAltura = nullptr;
    QPushButton *BtnImprime = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    CampoInteiro *SeloX = nullptr;
    CampoInteiro *SeloY = nullptr;
    QPushButton *BtnAplica = nullptr;
    QFrame *Bevel1 = nullptr;
    QGroupBox *RG_Slot = nullptr;
    QButtonGroup *RG_SlotItens = nullptr;
    QPushButton *BtnGravar = nullptr;

    int SlotSelecionado() const;            // -1 when none
    void DefineSlot(int i);                 // runs the preset choice when the selection changes

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void FormShow();
    void ExecutaTecla(AcaoTeclaImpr acao);
    bool m_aberta = false;
    int m_slotAnterior = 0;
};

// The program's one print window: created at the first call (the first print or calibration) and kept.
TFrmImpr *FrmImpr();
// Replaces it (tests give a window with their own printer); takes ownership; null releases it.
void DefineFrmImpr(TFrmImpr *janela);

bool ImprimeSelo(bool cert, const QString &seal);
bool PosicionaSelo(bool cert, const QString &seal);

// The main window's position groups (RG_LocalPrnCertClick, RG_LocalPrnLivroClick): selection i
// sets the kind's current position to preset i; i outside 0..3 changes nothing.
void AplicaPresetCertidao(int i);
void AplicaPresetLivro(int i);
