#pragma once
// The login: the dialog TFrmSenha and the logged-in user's name.
//
// The caller creates the dialog, runs exec(), reads ComSenha and destroys it. On success the
// dialog has set UsuarioLogado.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The logged-in user's name (the first 30 characters of USUARIOS.NOME); empty at program start.
// Only a successful login changes it.
extern QString UsuarioLogado;

// The login check without the window. Looks up the rows of USUARIOS whose login equals `login`
// (bound parameter) and verifies `senha` against each row's stored password in order; the first
// that matches gives its NOME in *nome. A row still holding a plain password is accepted when it
// is equal and is rewritten as a hash. Raises Erro on a database error.
bool ConfereLogin(const QString &login, const QString &senha, QString *nome);

class TFrmSenha : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSenha(QWidget *parent = nullptr);

    bool ComSenha = false;

    QLabel *LblTit = nullptr;
    QLineEdit *ED_Usuario = nullptr;  // at most 30, upper case
    QLineEdit *ED_Senha = nullptr;    // at most 15, upper case, masked
    QPushButton *BtnOk = nullptr;     // default button
    QPushButton *BtnSair = nullptr;   // Escape

    void FormShow();
    void BtnOkClick();
    void BtnSairClick();

protected:
    void showEvent(QShowEvent *evento) override;
    void reject() override;  // Escape and closing go to "Sair"
};
