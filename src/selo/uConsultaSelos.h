#pragma once
// The seal history window "Consulta de selos": the recorded acts found by seal, book, page, user
// and days, newest first; the chosen act's seal put on the clipboard again (text or picture) or
// printed again, through the main window's own delivery. Modal, created for one use.
#include "dados/ConsultaRastro.h"
#include "selo/ReusoSelo.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFrmConsultaSelos : public QDialog {
    Q_OBJECT
public:
    // `atos`: the act list's descriptions in its order (a row's ATO is an index into it).
    TFrmConsultaSelos(JanelaSelo &janela, const QStringList &atos, QWidget *parent = nullptr);

    // The rows shown at most; the window says when more matched.
    static constexpr int Limite = 200;

    QLineEdit *ED_Selo = nullptr;
    QLineEdit *ED_Livro = nullptr;
    QLineEdit *ED_Folha = nullptr;
    QComboBox *CB_Usuario = nullptr;  // editable: the registered users, or any name typed
    QCheckBox *CK_De = nullptr;
    QDateEdit *DT_De = nullptr;
    QCheckBox *CK_Ate = nullptr;
    QDateEdit *DT_Ate = nullptr;
    QPushButton *BtnBusca = nullptr;  // the default button
    QTableWidget *GradeAtos = nullptr;
    QLabel *lblResultado = nullptr;
    QPushButton *BtnCopiaTexto = nullptr;
    QPushButton *BtnCopiaImagem = nullptr;
    QPushButton *BtnImprimeLivro = nullptr;
    QPushButton *BtnImprimeCert = nullptr;
    QPushButton *BtnFechar = nullptr;

    // The filter as the fields give it.
    FiltroRastro Filtro() const;
    // Runs the search and fills the grid; a database failure is shown to the clerk.
    void BtnBuscaClick();
    // The chosen row's act, or null.
    const AtoRegistrado *AtoSelecionado() const;
    // Uses the chosen row's seal again (asks first).
    void Reusa(ReusoSelo modo);

    const QList<AtoRegistrado> &Atos() const { return m_atos; }

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Preenche(const ResultadoConsulta &r);
    void AtualizaBotoes();
    QString DescricaoAto(int indice) const;

    JanelaSelo &m_janela;
    QStringList m_listaAtos;
    QList<AtoRegistrado> m_atos;
    bool m_buscou = false;
};

namespace TextosConsulta {
inline const QString Nenhum = QStringLiteral("Nenhum ato encontrado.");
// "%1 atos encontrados." / "1 ato encontrado."
QString Encontrados(int n);
// More matched than the window shows.
QString HaMais(int mostrados);
}  // namespace TextosConsulta
