#pragma once
// The server dialog: the clerk picks the office server from the machines of the network and the
// server drive that holds the database.
#include "plataforma/EnumeracaoRede.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QPushButton;
class QShowEvent;

class TfrmCaminhoServer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCaminhoServer(QWidget *owner = nullptr);

    QComboBox *cbServidor = nullptr;
    QComboBox *cbDrive = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancela = nullptr;

    // Before showing: the server to preselect, with two leading backslashes.
    QString server;

    // Fills the server list from the network walk, preselects `server`, closes the wait window.
    void CarregaServidores();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool m_carregado = false;
};

// The server's name in a text of the server list, chosen or typed: without the two leading
// backslashes, at most 100 characters, in upper case. Empty when there is none, or when the text
// cannot be a server's name (blanks, a path, a drive, a port).
QString NomeServidor(const QString &texto);

// Depth-first walk from `pai` (the root when null): every resource whose display type matches
// the filter (any, without one) is appended to `lista` by its remote name, and every container is
// walked before the next entry. A level that cannot be read adds nothing.
void VarreRede(QStringList &lista, std::optional<quint32> filtro, const plataforma::RecursoRede *pai);

// The server choice: wait window, dialog with the server of `preselecao` (text before its first
// colon) preselected, settings written on OK. True when the dialog closed with OK.
bool EscolheServidor(const QString &preselecao);

// The main window's "Especificar servidor": the choice, then the settings written when a location
// is set. Nothing is reconnected; the value is used from the next start.
void EspecificaServidor();
