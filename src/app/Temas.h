#pragma once
// The program's visual themes: Qt style sheets carried as resources, one per theme name.
#include <QString>
#include <QStringList>

namespace Temas {

// The name that stands for the system's own look (no style sheet).
inline const QString Windows = QStringLiteral("Windows");

// The six themes carried by the program.
QStringList Disponiveis();

// Sets the theme of that name for every window of the program at once. A name the program does
// not carry leaves the look unchanged and shows the error box "Style '<name>' not found" with a
// Close button; false then.
bool DefineTema(const QString &nome);

// Registers the program's resources (themes and pictures); done before the first use.
void IniciaRecursos();

// The style sheet of the system's own look: it styles only the few controls that must stand out
// in every look (the logged-in user, the stamp's caption, the chosen delivery mode).
QString FolhaAspectoSimples();

// The theme in use ("Windows" for the system's own look).
QString Atual();

}  // namespace Temas
