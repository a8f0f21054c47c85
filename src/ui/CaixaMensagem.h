#pragma once
// The plain system message boxes (not the program's own dialog): the empty stock warning, the
// library load failure, the theme error, the second copy notice, unhandled errors.
#include <QList>
#include <QMessageBox>
#include <QString>

namespace CaixaMensagem {

// Shows a modal message box with the given icon, title and buttons and returns the button pressed.
// An empty title gives the application's title. primeiroPlano brings the box to the foreground.
QMessageBox::StandardButton Mostra(QMessageBox::Icon icone, const QString &titulo, const QString &texto,
                                   QMessageBox::StandardButtons botoes = QMessageBox::Ok,
                                   bool primeiroPlano = false);

}  // namespace CaixaMensagem

// Test seam: while active no box is shown; each call is recorded and answered from the queue
// (the first of its buttons when the queue is empty).
namespace CaixaMensagemTeste {
struct Registro {
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QString titulo;  // the caption shown: the application's title when the call gave none
    QString texto;
    QMessageBox::StandardButtons botoes;
};
void Ativa();
void Desativa();
bool Ativo();
void Enfileira(QMessageBox::StandardButton resposta);
QList<Registro> Registros();
void Limpa();
}  // namespace CaixaMensagemTeste
