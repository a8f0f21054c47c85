#pragma once
// The wait notice shown while the GUI thread does long work.
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

// The notice window: borderless, 307 x 79, above the other windows, centred on its owner.
class TFrmWait : public QWidget {
    Q_OBJECT
public:
    explicit TFrmWait(QWidget *dono);
    // Centres the window on its owner when it is shown, else on the screen.
    void centraliza();

    QFrame *painel = nullptr;
    QLabel *msg = nullptr;
};

// Shows the notice with the text ("A G U A R D E . . ." when empty) and paints it at once.
void MostraEspera(const QString &texto);
// Hides the notice; nothing when it was never shown.
void FechaEspera();

// For tests: the notice's state and how many times it was shown since the last reset.
namespace EsperaTeste {
bool Visivel();
QString Texto();
int VezesMostrada();
void Zera();
// The notice window, or null before the first MostraEspera.
TFrmWait *Janela();
}  // namespace EsperaTeste
