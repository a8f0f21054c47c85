#pragma once
// The workstation's log: one line for every seal event and every message shown to the clerk, so
// the office can tell what happened without relying on what the clerk remembers. Each line is
// "dd/MM/yyyy hh:mm:ss | workstation | user | event".
//
// Writing the log never stops the program: a log that cannot be written is skipped silently.
#include <QString>
#include <QtGlobal>

#include <functional>

namespace Diario {

// The log file; empty (the start) writes nothing. The program puts it beside its settings file.
void DefineArquivo(const QString &caminho);
QString Arquivo();
// The name of the log file beside the settings file.
inline const QString NomeArquivo = QStringLiteral("Tavolin.log");

// Where each line takes the logged-in user's name from (empty: "-").
void DefineFonteUsuario(std::function<QString()> fonte);

// When the file has reached `bytes` it becomes "<file>.1" (".1" becomes ".2", and so on), keeping
// `copias` old files; the oldest is dropped. The default: 1 MB and 5 copies.
void DefineLimite(qint64 bytes, int copias);

// Appends one line (one write, not synced). Line breaks in the text become " / ".
void Escreve(const QString &evento);

// A message the program showed: "erro" or "aviso", its title and text. Anything that looks like a
// password hash is blanked out first.
void Mensagem(bool erro, const QString &titulo, const QString &texto);

}  // namespace Diario
