#pragma once
// The wait notice shown while the GUI thread does long work.
#include <QString>

class QWidget;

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
}  // namespace EsperaTeste
