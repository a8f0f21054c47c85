#pragma once
// The user registry window TFrmCadUsu: the list of USUARIOS with a search, the edit area for a
// new user or for changing the selected one, and deletion after a question. Opened modally by the
// main window, a fresh window each time.
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QToolBar;
class QAction;
class QWidget;

class TFrmCadUsu : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCadUsu(QWidget *parent = nullptr);

    bool incluindo = false;

    QToolBar *Barra = nullptr;
    QAction *BtnIncluir = nullptr;    // hint "Incluir"
    QAction *BtnAlterar = nullptr;    // hint "Alterar"
    QAction *BtnExcluir = nullptr;    // hint "Excluir"
    QLineEdit *ed_Busca = nullptr;    // upper case
    QAction *BtnLocalizar = nullptr;  // "Localizar"
    QTableView *Grade = nullptr;      // columns "Nome" 200, "Login" 86, over DM->SQL_Usuarios
    QWidget *FundoEdit = nullptr;     // the edit area, hidden at first
    QLineEdit *ED_Nome = nullptr;     // at most 30, as typed
    QLineEdit *ED_Login = nullptr;    // at most 10, upper case
    QLineEdit *ED_Psw = nullptr;      // at most 10, upper case, masked
    QPushButton *BtnOk = nullptr;     // default button while the edit area is shown
    QPushButton *BtnCancela = nullptr;
    QPushButton *BtnFechar = nullptr; // Escape, in every state

    void MostraEdicao(bool mostra);
    void BtnIncluirClick();
    void BtnAlterarClick();
    void BtnExcluirClick();
    void BtnLocalizarClick();
    void BtnOkClick();
    void BtnCancelaClick();
    void BtnFecharClick();

    // Fills the list again from SQL_Usuarios (after every reopening).
    void AtualizaLista();
    // The ID and NOME of the selected row; false when no row is selected.
    bool Selecionado(qint64 *id, QString *nome = nullptr) const;

protected:
    void reject() override;  // Escape goes to "Fechar"

private:
    QStandardItemModel *m_modelo = nullptr;
    void Executa(const std::function<void()> &passo);
};
