#pragma once
// The modal message dialog through which every question and warning reaches the clerk.
#include <QChar>
#include <QList>
#include <QString>

// Shows the dialog and returns the character after the first "&" of the pressed button's caption.
// kind 1: OK; 2: "&Sim" "&Não"; 3: "&Sim" "&Não" + a third from `botoes`; other kinds: the
// buttons text grammar "~I&Imprime~C&Cancela". A negative kind locks the buttons for 5 s.
QChar DisplayMsg(const QString &texto, const QString &titulo, int tipo, const QString &botoes, bool erro);
// DisplayMsg(texto, "ATENÇÃO", 1, "", erro).
void Aviso(const QString &texto, bool erro);
// The module-wide last answer (0 before any button was pressed).
QChar UltimaResposta();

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
}  // namespace DispMsgTeste
