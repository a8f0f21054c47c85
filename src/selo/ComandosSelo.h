#pragma once
// The two seal commands (a seal for a book page, a seal for a certificate) and the recording of
// the act. They read and change the main window only through JanelaSelo, so they run the same
// with the real window and with a test double.
#include <QString>

// What the seal commands need of the main window.
class JanelaSelo {
public:
    virtual ~JanelaSelo() = default;

    // Delivery mode: BtnClip down means clipboard, otherwise printer.
    virtual bool usaAreaTransferencia() const = 0;

    // True when a clerk is logged in. Otherwise the window asks for a login (as its activation
    // would) and the command does not run: a seal is drawn only for a logged-in clerk.
    virtual bool confereLogin() = 0;

    // lblTraslado and img.
    virtual void escondeTraslado() = 0;
    virtual void defineTextoTraslado(const QString &texto) = 0;

    // Act fields: the act list's selected index (-1 when none) and text, RG_Cobranca's chosen button,
    // and the texts of ED_Livro, ED_Folha, ED_Termo as the clerk sees them.
    virtual int atoSelecionado() const = 0;
    virtual QString descricaoAto() const = 0;  // the selected act's text, empty when none
    virtual int cobrancaSelecionada() const = 0;
    virtual QString textoLivro() const = 0;
    virtual QString textoFolha() const = 0;
    virtual QString textoTermo() const = 0;
    virtual void defineTextoTermo(const QString &texto) = 0;

    // Delivery: the stamp picture on the clipboard and in img (may raise), and the printed stamp.
    virtual void GeraImagemSelo(const QString &S) = 0;
    virtual bool ImprimeSelo(bool cert, const QString &selo) = 0;

    // The handlers of the two "Local da Impressão" groups, run after every command.
    virtual void RG_LocalPrnLivroClick() = 0;
    virtual void RG_LocalPrnCertClick() = 0;
};

// Texts of the commands, shared with the tests.
namespace TextosSelo {
inline const QString NomeSistema = QStringLiteral("TAVOLIN");
inline const QString PrefixoAreaTransferencia = QStringLiteral("Selo Eletrônico Número: ");
inline const QString BibliotecaAusente =
    QStringLiteral("A biblioteca de selos não foi carregada. Não é possível gerar selos.");
}  // namespace TextosSelo

// The seal's text as a clipboard delivery puts it: "Selo Eletrônico Número: " and the display
// form of the raw seal text.
void PoeTextoSeloNaAreaTransferencia(const QString &SeloAtual);

// What is wrong with the act's fields for the database (a character it cannot hold, a text longer
// than its column), as the clerk is told it; empty when the act can be recorded.
QString ConfereCamposAto(const JanelaSelo &janela);

// BtnSelaLivroClick: a seal for a book page. SeloAtual receives the seal taken from the stock.
void SelaLivro(JanelaSelo &janela, QString &SeloAtual);
// BtnSelaCertClick: a seal for a certificate.
void SelaCertidao(JanelaSelo &janela, QString &SeloAtual);

// Writes the act's row into RASTRO and confirms the seal in the stock; true when the stock
// confirmed it. An empty term field becomes "0".
bool RegistraAto(JanelaSelo &janela, const QString &SeloAtual);
