#pragma once
// The modal message dialog through which every question and warning reaches the clerk.
#include <QChar>
#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

// The dialog window. Created for one call and destroyed when the call returns.
class TDisplayMsgFrm : public QDialog {
    Q_OBJECT
public:
    // What a button does besides answering: decides its icon and whether Escape reaches it.
    enum class Papel { Nenhum, OK, Sim, Nao, Cancela, Todos, Repete, Ajuda };

    explicit TDisplayMsgFrm(QWidget *dono = nullptr);

    // Lays the buttons out for the kind (its absolute value) and the buttons text.
    void preparaBotoes(int tipo, const QString &botoes);
    // Puts the text in, wrapped, with the vertical scroll bar only when it is needed.
    void defineTexto(const QString &texto);
    // The role given to a button by the kind, and whether Escape presses it.
    Papel papel(const QPushButton *botao) const;
    // The button Escape presses, or null.
    QPushButton *botaoEscape() const;
    // This dialog's answer: the pressed button's character; a window closed any other way (its
    // frame, Alt+F4, the end of the program) answers as Escape would, 0 where Escape presses nothing.
    QChar Resposta() const;
    // Closes the dialog as a close that is no button press (the program is ending).
    void fechaSemBotao();

    QLabel *imgAtencao = nullptr;
    QLabel *imgErro = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QLabel *MsgLbl = nullptr;
    QFrame *painelBotoes = nullptr;
    QPushButton *BotaoSim = nullptr;
    QPushButton *BotaoOk = nullptr;
    QPushButton *BotaoNao = nullptr;
    // The button icons: 0 confirm, 1 no, 2 cancel, 3 all, 4 retry, 5 help.
    QList<QPixmap> Imagens;
    bool UsaDelay = false;

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void changeEvent(QEvent *evento) override;

private:
    void BotaoClick(QPushButton *botao);
    void defineBotao(QPushButton *botao, const QString &legenda, Papel papel, int icone, bool escape);
    void bloqueiaBotoes();
    void trava(int tentativas);
    QPushButton *primeiroVisivel() const;
    QPushButton *botaoDaLetra(QChar letra) const;
    void restaura();

    struct Funcao {
        Papel papel = Papel::Nenhum;
        bool escape = false;
    };
    Funcao m_funcao[3];
    bool m_respondida = false;
    QChar m_resposta;
};

// The answer a caption gives: the character after its first "&", else its first character.
QChar RespostaDaLegenda(const QString &legenda);

// Shows the dialog and returns the character after the first "&" of the pressed button's caption.
// kind 1: OK; 2: "&Sim" "&Não"; 3: "&Sim" "&Não" + a third from `botoes`; other kinds: the
// buttons text grammar "~I&Imprime~C&Cancela". A negative kind locks the buttons for 5 s.
QChar DisplayMsg(const QString &texto, const QString &titulo, int tipo, const QString &botoes, bool erro);
// DisplayMsg(texto, "ATENÇÃO", 1, "", erro).
void Aviso(const QString &texto, bool erro);
// The module-wide last answer (0 before any button was pressed).
QChar UltimaResposta();
// Closes every open question as a close that is no button press (each answers as Escape would),
// and makes every later DisplayMsg answer so at once, without a window: the program is ending.
void EncerraPerguntas();
// True once EncerraPerguntas has run.
bool PerguntasEncerradas();

// Test seam: while active, DisplayMsg shows no window; it records every question and returns the
// queued answers in order (the last answer when the queue is empty).
namespace DispMsgTeste {
struct Pergunta {
    QString texto;
    QString titulo;
    int tipo = 0;
    QString botoes;
    bool erro = false;
};
void Ativa();
void Desativa();
bool Ativo();
void Enfileira(QChar resposta);
void Enfileira(const QString &respostas);  // one answer per character
QList<Pergunta> Perguntas();
void LimpaPerguntas();
// Drops the answers still queued.
void LimpaFila();
// Undoes EncerraPerguntas, so that one test program can check the end and go on.
void ReabrePerguntas();
}  // namespace DispMsgTeste
