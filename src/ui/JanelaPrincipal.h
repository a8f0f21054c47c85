#pragma once
// The main window as owner of the program's small windows (wait notice, dialogs).
class QWidget;

void DefineJanelaPrincipal(QWidget *janela);
QWidget *JanelaPrincipal();
