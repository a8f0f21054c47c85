// The main window as owner of the program's small windows.
#include "ui/JanelaPrincipal.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> &janela()
{
    static QPointer<QWidget> valor;
    return valor;
}
}  // namespace

void DefineJanelaPrincipal(QWidget *j)
{
    janela() = j;
}

QWidget *JanelaPrincipal()
{
    return janela().data();
}
