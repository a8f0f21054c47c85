#pragma once
// The program's application object: it speaks Portuguese from its creation (Qt's own texts too),
// and an error that no step catches ends in the general error report, which shows the error's own
// text and leaves the windows as they were.
#include <QApplication>

class TAplicacao : public QApplication {
    Q_OBJECT
public:
    TAplicacao(int &argc, char **argv);
    bool notify(QObject *receptor, QEvent *evento) override;
};

// The program's look and names, before any window: its style, the theme of the start ("Iceberg
// Classico"), the windows' face, the application's name (the plain message boxes' title) and
// icon.
void PreparaAparencia(QApplication &app);

// The program's entry after the application object exists: style, title, the main window, then
// the event loop (the print window is built when it is first needed). Returns the loop's exit code.
int ExecutaPrograma(TAplicacao &app);
