#pragma once
// The program's swap for the downloaded version, in three launches: the old program starts the
// new file as the copier, the copier puts itself over the old program file and starts it again,
// and the restarted program reports the new version and removes the copier's file.
#include <QString>
#include <QStringList>

// What this run is, by the first command-line argument.
enum class TipoExecucao {
    Normal,
    Copiador,   // an absolute path to a program file: the file to put the new program over
    Atualizado  // "@ASF": the first run after an update
};
// `proprio` is the running program file. A path is taken as the copier's target only when this
// run is the copier the swap made, "Update/@" + name beside that very file: no other program
// file can be overwritten by starting the program with a path.
TipoExecucao TipoDaExecucao(const QStringList &argumentos, const QString &proprio, QString *alvo = nullptr);

// True when "Update" in the working directory holds a program file of the running program's name
// with a higher version key. `programa` is the running program file.
bool TemAtualizacaoBaixada(const QString &programa);

// The old program: moves the new file to "Update/@" + name in the program folder and launches it
// with the program's path. True when the copier was launched and the program is to end; false
// when nothing newer was downloaded or the program folder cannot take the new file (the clerk is
// told, nothing is changed).
bool AplicaAtualizacao(const QString &programa);

// The copier's work between the wait window and the restart: puts `proprio` over `alvo`, the
// second try after 2000 ms included. False when both tries failed; raises Erro when a file cannot
// be opened or created. The old file stays whole and runnable until the new one replaces it in
// one rename, and the new file takes the old file's permissions.
bool CopiaPorCima(const QString &proprio, const QString &alvo);

// The copier run (the new program started with the old program's path).
void ExecutaCopiador(const QString &proprio, const QString &alvo);

// The first run after an update: the message with the new version and the copier's removal.
void ConcluiAtualizacao(const QString &programa);

// Our own text: the program folder does not let the new program in.
extern const QString TextoPastaSemGravacao;
